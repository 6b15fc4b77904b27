#pragma once

#include <QString>

namespace ortivue {

class Sheet;

// The files a report keeps in the data folder: its one title and the saved forms.
namespace ReportFiles {

// "capture_report.ini": the title of all four forms.
QString titlePath(const QString& dataDir);
// The trimmed first line, or empty when the file is absent or unreadable.
QString readTitle(const QString& dataDir);
// Replaces the file with the title as its one CRLF-ended line, atomically. Answers
// why it failed, or empty.
QString writeTitle(const QString& dataDir, const QString& title);

// "CapReport0.sheet" to "CapReport3.sheet": form k saved with its data.
QString formPath(const QString& dataDir, int form);

// Takes a saved form as the layout of a fresh report: its sizes, look and headings
// stay, while the cells the report fills get back the template's texts and lose
// their pictures, so no earlier patient's data reaches the new report.
void clearFilledCells(Sheet& saved, int form);

} // namespace ReportFiles

} // namespace ortivue

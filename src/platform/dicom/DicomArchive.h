#pragma once

#include <QString>

namespace ortivue {

// A DICOM archive as the settings name it.
struct DicomArchive {
    QString calledAeTitle;
    QString host;
    int port = 104;
    QString callingAeTitle = QStringLiteral("ORTIVUE");
    // How long one answer of the archive may take; past it the association ends.
    int timeoutSeconds = kDefaultAnswerSeconds;
    static constexpr int kDefaultAnswerSeconds = 10;

    // Why the archive cannot be called (AE titles of 1 to 16 characters, a host, a port), or empty.
    QString problem() const;
    QString text() const { return calledAeTitle + u'@' + host + u':' + QString::number(port); }
};

// Reads "AE@HOST:PORT"; false when the text has not that form.
bool parseDicomArchive(const QString& text, DicomArchive& archive);

} // namespace ortivue

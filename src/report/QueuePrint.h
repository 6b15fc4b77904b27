#pragma once

class QPrinter;
class QWidget;

namespace ortivue {

class Asker;
class Sheet;

// Prints a sheet on the CUPS queue the printer names (else the default queue): the pages
// go to the queue as one PDF job, and the answer is true only once the queue has printed
// it. Qt's own CUPS path cannot tell a job that never printed, so it is not used. A job
// that did not print is told in Korean through `asker`. While the queue works, a progress
// dialog keeps the window alive and offers to cancel.
bool printOnQueue(const Sheet& sheet, QPrinter& printer, int currentPage, Asker& asker, QWidget* parent);

// How long a queue may take to print one job before the user is told it has not.
inline constexpr int kQueueDeadlineMs = 120000;

} // namespace ortivue

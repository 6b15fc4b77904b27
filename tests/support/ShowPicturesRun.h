#pragma once

#include <QString>
#include <QStringList>

namespace ortivue::test {

// One run of the real program on picture files: `ortivue --data-dir DATA --show-pictures
// FILES... --screenshot OUT` under the offscreen platform, the way a user opens them.
struct ShowPicturesRun {
    bool hung = false;    // still running at the deadline, then killed
    int signal = 0;       // the signal that ended it (a crash), or 0
    int exitCode = -1;
    qint64 peakKb = 0;    // the largest resident size it reached
    qint64 milliseconds = 0;

    bool crashed() const { return signal != 0 && !hung; }
};

ShowPicturesRun runShowPictures(const QString& program, const QString& dataDir, const QStringList& files,
                                const QString& screenshot, int deadlineMs);

// What a fuzz round of many damaged files saw, run eight files to a program run. A run that
// hung, crashed or passed the memory bound is run again file by file, and each file that
// does so alone is copied to the faults folder.
struct FuzzTally {
    int files = 0;
    int runs = 0;
    int runsShowingPictures = 0; // ended normally with at least one picture shown
    int hung = 0;
    int crashed = 0;
    int overMemory = 0;
    qint64 worstMs = 0;
    qint64 worstPeakKb = 0;
    QStringList faults; // copies of the files that failed alone

    bool clean() const { return hung == 0 && crashed == 0 && overMemory == 0; }
    QString summary() const;
};

struct FuzzBounds {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' shadow memory and slower code stand on top of what is measured.
    int deadlineMs = 30000;
    qint64 peakKb = 1536 * 1024;
#else
    int deadlineMs = 10000;
    qint64 peakKb = 600 * 1024;
#endif
};

// Runs `files` (already written) in batches of eight through runShowPictures.
FuzzTally fuzzShowPictures(const QString& program, const QString& dataDir, const QStringList& files,
                           const QString& faultsFolder, const FuzzBounds& bounds = {});

} // namespace ortivue::test

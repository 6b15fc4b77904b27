#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ortivue {

class DbEngine;

struct VerifyRequest {
    QString registerLocation;
    QString pictureFolder;
    // Hash every file and version; otherwise a file whose size and time of writing match the
    // register is trusted.
    bool full = false;
    // Called now and then while files are hashed.
    std::function<void(qint64 done, qint64 total)> progress;
};

struct VerifyReport {
    bool ran = false;
    QString error;        // why it could not run
    QStringList findings; // one line each, sorted
    int registered = 0;   // files filed before their content was recorded, recorded now
};

// The register against the picture folder: rows whose file is missing, files that no row
// names, files whose size or hash differ from the register, and kept versions whose bytes no
// longer match their name. Files of register rows that have no content identity yet get it.
VerifyReport verifyPictures(DbEngine& engine, const VerifyRequest& request);

} // namespace ortivue

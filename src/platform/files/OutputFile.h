#pragma once

#include <QString>

#include <cstdio>

namespace ortivue {

// Patient data (pictures, PDFs, DICOM objects) is readable by the clinic's group and no
// one else, wherever the user sends it; a stricter umask makes it stricter still.
inline constexpr unsigned kPatientFileMode = 0640;
inline constexpr unsigned kPatientFolderMode = 0750;

// Whether the workstation may write a file at `path`, a place a user or a script named:
// only over nothing or a regular file. A symbolic link (its target would be written), a
// FIFO, a device node, a socket or a folder is refused. Answers empty, or why not in
// Korean, naming the path.
QString refuseUnsafeOutput(const QString& path);

// Makes `path` and its missing parents, each new folder with kPatientFolderMode. Answers
// empty, or why not in Korean, naming the folder.
QString makePatientFolder(const QString& path);

// A file written beside its target under a new name and renamed over it once whole, so
// the target is never half written and a crash leaves no half file in its place. The
// target must pass refuseUnsafeOutput() both when the file is opened and when it is
// renamed. A new file gets kPatientFileMode; a regular file it replaces keeps its rights.
// Not renamed by then, the pending file is removed when the object goes.
class OutputFile {
public:
    explicit OutputFile(const QString& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Null when the file could not be made; error() says why.
    std::FILE* stream() const { return stream_; }
    const QString& error() const { return error_; }
    // The pending file's name, for writers that open a file by name themselves; they
    // must have finished writing and closed it before commit().
    QString pendingPath() const;

    // Flushes, syncs and renames over the target; false leaves the target as it was and
    // sets error().
    bool commit();

private:
    void syncFolder() const;

    QByteArray target_;
    QByteArray name_;
    int descriptor_ = -1;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
    QString error_;
};

} // namespace ortivue

#pragma once

#include "history/PictureHistory.h"

#include <QList>
#include <QString>

#include <memory>

namespace ortivue {

class Asker;
class CaptureSlotAccess;
class DbConnection;
class DbEngine;
class Picture;
class Workstation;
struct CaptureState;
struct DbError;

// Where filed pictures go: the register, the patient table, the picture folder, and the
// JPEG quality factor (2 best .. 255 smallest).
struct FilingPlaces {
    QString registerLocation;
    QString personLocation;
    QString pictureFolder;
    int qualityFactor = 2;

    static FilingPlaces of(Workstation& workstation);
};

// What the save dialog holds when the user files.
struct FilingInput {
    QString chartNo;
    QString name;
    QString ymd; // YYYYMMDD
    QString largeTitle;
    QString smallTitle;
};

struct SlotFiling {
    int slot = 0;
    bool filed = false;
    QString pictureName;
    int number = 0;
    QString problem; // why it was not filed, as the user reads it
};

struct FilingOutcome {
    enum class Status {
        NoChartNo,           // told; nothing written, the dialog stays open
        ChartNoRefused,      // told; nothing written
        RegisterUnavailable, // told; nothing numbered, nothing written
        Filed,               // every slot with a picture was tried; see `slotResults`
    };
    Status status = Status::NoChartNo;
    QList<SlotFiling> slotResults;

    bool everySlotFiled() const;
};

// Files the pictures of capture slots 1 to 8 as JPEG files in the picture folder and rows in
// the register, and adds a new patient to the patient table.
//
// A new picture takes the lowest number above the visit's highest that is free both in the
// register and in the folder. Its JPEG is written under a private temporary name first;
// then, inside one register transaction, its number is chosen, the file is renamed to its
// final name without ever replacing an existing file, and its rows are written. Another
// workstation filing the same patient and date at once therefore finds the name taken and
// moves on, and never replaces this one's rows or files. A picture whose file cannot be
// written gets no row, and its slot keeps the picture.
//
// A picture filed again in place first keeps its earlier file as a version; one that was
// called back and not changed is written as the bytes it was loaded from. Each file's
// content identity and an audit line go into the transaction that writes its rows.
class PictureFiler {
public:
    static constexpr int kHighestNumber = 99;
    static constexpr int kCaptureSlots = 8;

    PictureFiler(DbEngine& engine, Asker& asker, CaptureState& state, CaptureSlotAccess& captureSlots, FilingPlaces places);

    FilingOutcome file(const FilingInput& input);

private:
    struct SlotRows;
    struct PreparedSlot;
    void prepareFile(PreparedSlot& entry, const Picture& picture);
    void recordRows(std::unique_ptr<DbConnection>& connection, QList<PreparedSlot>& prepared);
    void markFiled(QList<PreparedSlot>& prepared);
    void giveUp(QList<PreparedSlot>& prepared, const QString& problem);
    // Gives up on rows that may or may not have been committed.
    void keepUnconfirmed(QList<PreparedSlot>& prepared, const QString& reason);
    enum class CommitCheck { Committed, NotCommitted, Unknown };
    // After a COMMIT that failed: whether the rows are in the register, asked on a fresh connection.
    CommitCheck checkCommitted(const QList<PreparedSlot>& prepared);
    // Chooses the number of a new picture and gives its file that name. False only for a
    // register failure; a slot that cannot be numbered or named is marked with its problem.
    bool claimNumber(DbConnection& connection, PreparedSlot& entry, DbError& error);
    bool writeRows(DbConnection& connection, const SlotRows& rows, bool replace, DbError& error);
    bool recordHistory(DbConnection& connection, const PreparedSlot& entry, const QString& path, DbError& error);
    bool fileDeviceCalibration(DbConnection& connection, const SlotRows& rows, const QString& key,
                               DbError& error) const;
    bool askRetry(const DbError& error);
    void addPatientWhenMissing(const QString& chartNo, const QString& name);

    DbEngine& engine_;
    Asker& asker_;
    CaptureState& state_;
    CaptureSlotAccess& slots_;
    FilingPlaces places_;
    PictureHistory history_;
};

} // namespace ortivue

#pragma once

#include <QList>
#include <QString>

namespace ortivue {

class PictureHistory;

// One state of a picture's bytes: the present file or a kept earlier version.
struct PictureVersionItem {
    QString sha256;
    qint64 size = 0;
    QString keptUtc; // when it was kept; empty for the present file
    QString host;    // the workstation and user whose change kept it (or wrote the present)
    QString osUser;
    QString action; // that change's audit action
    QString path;   // where its bytes are: the picture itself or its version file
    bool present = false;
};

// A deleted picture waiting in the recycle area.
struct RecycledItem {
    QString recycledFile;
    QString file;
    QString ymd;
    QString deletedUtc;
    QString sha256;
};

struct AuditItem {
    QString atUtc;
    QString host;
    QString osUser;
    QString action;
    QString pictureKey;
    QString hashBefore;
    QString hashAfter;
    QString detail;
};

// What the history window shows, read from the register's history tables. Each call opens
// the register read-only; false with `problem` when it cannot be read.
namespace HistoryQueries {

// The present file of `path` first (when there is one), then the versions kept of it, newest
// first.
bool versionsOf(PictureHistory& history, const QString& path, QList<PictureVersionItem>& items, QString& problem);
// The patient's pictures in the recycle area, newest delete first.
bool recycledOf(PictureHistory& history, const QString& chartNo, QList<RecycledItem>& items, QString& problem);
// The patient's audit lines in date order. Lines written without a chart number count when
// their picture is one of the patient's files ("<chart number>.<name>").
bool auditOf(PictureHistory& history, const QString& chartNo, QList<AuditItem>& items, QString& problem);

} // namespace HistoryQueries

} // namespace ortivue

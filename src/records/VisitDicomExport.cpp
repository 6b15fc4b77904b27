/*
 * Turns a visit's register rows into DICOM objects and sends them to a destination, recording an
 * outcome per picture. exportPictures first fingerprints each picture file. It then gets study,
 * series and instance UIDs from DicomInstanceRegister, keyed by register key and fingerprint,
 * adding requests for adjusted looks. Next it opens the destination, builds and puts each object
 * from its JPEG file, and finally closes the destination. The report keeps one outcome per given
 * picture in the same order; failedPictures and failureLines read it for a retry or a message.
 */
#include "records/VisitDicomExport.h"

#include "platform/db/DbEngine.h"
#include "platform/db/DbErrorMessage.h"
#include "platform/dicom/DicomDestination.h"
#include "platform/dicom/DicomObject.h"
#include "records/AdjustedRendering.h"
#include "records/DicomInstanceRegister.h"
#include "records/DicomPictureTeeth.h"
#include "records/PictureFileName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace ortivue {

namespace {

constexpr qint64 kFingerprintSpan = 64 * 1024;
constexpr int kAllPictures = 32767;
// Derived series are numbered apart from the pictures' own series.
constexpr int kDerivedSeriesOffset = 1000;

// Built from the picture's own date, not the export's ymd, with the trimmed chart number and the
// picture number; the same key finds both the picture's UIDs and its teeth.
QString registerKey(const QString& chartNo, const VisitPicture& picture)
{
    return picture.ymd + u'^' + chartNo.trimmed() + u'^' + QString::number(picture.number);
}

} // namespace

int DicomExportReport::sentCount() const
{
    return int(std::count_if(pictures.cbegin(), pictures.cend(), [](const auto& p) { return p.sent(); }));
}

QList<VisitPicture> DicomExportReport::failedPictures() const
{
    QList<VisitPicture> failed;
    for (const DicomPictureOutcome& outcome : pictures) {
        if (!outcome.sent())
            failed.append(outcome.picture);
    }
    return failed;
}

QStringList DicomExportReport::failureLines() const
{
    QStringList lines;
    for (const DicomPictureOutcome& outcome : pictures) {
        if (!outcome.sent())
            lines << outcome.picture.fileName + QStringLiteral(": ") + outcome.error;
    }
    return lines;
}

VisitDicomExport::VisitDicomExport(DbEngine& engine, DicomExportPlaces places)
    : engine_(engine)
    , places_(std::move(places))
{
}

bool VisitDicomExport::visitPictures(const QString& chartNo, const QString& ymd, QList<VisitPicture>& pictures,
                                     QString& error)
{
    DbError dbError;
    VisitRegister visits(engine_, places_.registerLocation);
    if (!visits.visitPictures(chartNo, ymd, kAllPictures, pictures, dbError)) {
        error = dbErrorMessage(dbError);
        return false;
    }
    return true;
}

QString VisitDicomExport::fileFingerprint(const QString& path)
{
    QFile file(path);
    // An empty result marks the file unreadable; an empty file still gives a non-empty
    // fingerprint.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(file.read(kFingerprintSpan));
    // Example: a 100 KiB file hashes its first 64 KiB, then seeks to max(64, 36) KiB and reads the
    // remaining 36 KiB; a 1 MiB file hashes only its first and last 64 KiB. The size prefix
    // separates files that share both ends.
    if (size > kFingerprintSpan) {
        file.seek(std::max(kFingerprintSpan, size - kFingerprintSpan));
        digest.addData(file.readAll());
    }
    return QString::number(size) + u':' + QString::fromLatin1(digest.result().toHex());
}

void VisitDicomExport::sendDerived(const QString& path, DicomPictureFields fields, const DicomInstanceUids& ids,
                                   const QString& adjustment, DicomDestination& destination, QString& error)
{
    QString why;
    const QByteArray jpeg = adjusted_->render(path, why);
    // `fields` arrives by value holding the original's values; the derived object points back to
    // the original's SOP UID and takes its own series and instance UIDs.
    fields.sourceSopUid = fields.sopUid;
    fields.seriesUid = ids.series;
    fields.sopUid = ids.sop;
    // Example: original series 3 becomes derived series 1003.
    fields.seriesNumber += kDerivedSeriesOffset;
    fields.derivation = QStringLiteral("Adjusted view of the original (") + adjustment + u')';
    DicomObject object;
    // The error lands in the original picture's outcome, so a failed derived object lists the
    // picture among the failures although the original was put.
    if (jpeg.isEmpty() || !DicomObject::fromJpeg(jpeg, fields, object, why) || !destination.put(object, why))
        error = QStringLiteral("조정한 그림을 보내지 못했습니다: ") +
                (why.isEmpty() ? QStringLiteral("보낼 수 없습니다.") : why);
}

QString VisitDicomExport::patientName(const QString& chartNo)
{
    DbError error;
    auto connection = engine_.open(places_.personLocation, DbAccess::ReadOnly, DbTables::None, error);
    if (!connection)
        return {};
    QSqlQuery query;
    // Any failure gives an empty name, and the export goes on without it.
    if (!connection->exec(query, QStringLiteral("select nm from person where code = ?"), {chartNo.trimmed()}, error) ||
        !query.next())
        return {};
    return query.value(0).toString().trimmed();
}

DicomExportReport VisitDicomExport::exportPictures(const QString& chartNo, const QString& ymd,
                                                   const QList<VisitPicture>& pictures, DicomDestination& destination,
                                                   const Progress& progress)
{
    DicomExportReport report;
    QList<DicomInstanceRequest> requests;
    QStringList paths;
    for (const VisitPicture& picture : pictures) {
        const QString path = pictureFilePath(places_.pictureFolder, picture.fileName);
        // Unreadable files are marked failed at once and get no UID request.
        const QString fingerprint = path.isEmpty() ? QString() : fileFingerprint(path);
        report.pictures.append(
            {picture, fingerprint.isEmpty() ? QStringLiteral("그림 파일을 읽을 수 없습니다.") : QString()});
        paths << path;
        requests.append({registerKey(chartNo, picture), fingerprint});
    }
    // Used when the UIDs or the destination fail: every picture not yet failed takes the same
    // message.
    auto failAll = [&report](const QString& why) {
        for (DicomPictureOutcome& outcome : report.pictures) {
            if (outcome.sent())
                outcome.error = why;
        }
    };

    QList<DicomInstanceRequest> readable;
    for (int i = 0; i < requests.size(); ++i) {
        if (report.pictures[i].sent())
            readable.append(requests[i]);
    }
    // With no readable picture, the destination is never opened.
    if (readable.isEmpty())
        return report;
    // The derived object of an adjusted picture has identities of its own, kept like the
    // original's: sent again with the same file and adjustment it keeps them, a changed
    // adjustment makes a new instance.
    const QHash<QString, QString> adjustments =
        places_.sendAdjusted && adjusted_ ? adjusted_->adjustments(paths) : QHash<QString, QString>();
    QHash<int, qsizetype> derivedUid; // picture index -> place in `uids`
    for (int i = 0; i < requests.size(); ++i) {
        if (!report.pictures[i].sent() || !adjustments.contains(paths[i]))
            continue;
        // Example: three pictures, the second unreadable and the third adjusted: readable holds
        // the first, the third, then the third's adjusted request, and derivedUid maps 2 to 2.
        derivedUid.insert(i, readable.size());
        readable.append({requests[i].key + QStringLiteral("^adjusted"),
                         requests[i].fingerprint + u'|' + adjustments.value(paths[i])});
    }
    QList<DicomInstanceUids> uids;
    DbError dbError;
    // The loop below takes uids in the order of `readable`: `next` walks the originals, and
    // derivedUid finds the adjusted ones after them.
    if (!DicomInstanceRegister(engine_, places_.registerLocation)
             .assign(chartNo, ymd, readable, places_.uidRoot, uids, dbError)) {
        failAll(QStringLiteral("UID를 기록할 수 없습니다: %1").arg(dbErrorMessage(dbError)));
        return report;
    }

    QString error;
    if (!destination.begin(error)) {
        failAll(error);
        return report;
    }
    const QString name = patientName(chartNo);
    QStringList keys;
    for (const DicomInstanceRequest& request : std::as_const(requests))
        keys << request.key;
    const QHash<QString, QList<int>> teeth = registeredTeeth(engine_, places_.registerLocation, keys);
    // A visit has a date only; its study time is when its first exported picture was filed.
    QDateTime firstFiled;
    for (int i = 0; i < paths.size(); ++i) {
        const QDateTime filed = QFileInfo(paths[i]).lastModified();
        if (report.pictures[i].sent() && (!firstFiled.isValid() || filed < firstFiled))
            firstFiled = filed;
    }
    const int total = int(report.pictures.size());
    int next = 0;
    for (int i = 0; i < total; ++i) {
        DicomPictureOutcome& outcome = report.pictures[i];
        if (!outcome.sent())
            continue;
        // Advances only for readable pictures, in the order they were put into `readable`.
        const DicomInstanceUids& ids = uids.at(next++);
        DicomPictureFields fields;
        fields.patientId = chartNo.trimmed();
        fields.patientName = name;
        fields.studyDate = ymd;
        // Every picture of the visit gets the same study time, taken from the earliest readable
        // file.
        fields.studyTime = firstFiled.toString(QStringLiteral("HHmmss"));
        fields.studyUid = ids.study;
        fields.seriesUid = ids.series;
        fields.sopUid = ids.sop;
        // The picture number is both series and instance number, so each picture forms its own
        // series.
        fields.seriesNumber = outcome.picture.number;
        fields.instanceNumber = outcome.picture.number;
        fields.title = outcome.picture.largeTitle;
        fields.memo = outcome.picture.memo;
        fields.teeth = teeth.value(requests.at(i).key);
        fields.institution = places_.institution;
        fields.contentTime = QFileInfo(paths[i]).lastModified();
        DicomObject object;
        if (!DicomObject::fromJpegFile(paths[i], fields, object, outcome.error) ||
            !destination.put(object, outcome.error)) {
            // A failure that gave no reason still gets one.
            if (outcome.error.isEmpty())
                outcome.error = QStringLiteral("보낼 수 없습니다.");
        } else if (derivedUid.contains(i)) {
            sendDerived(paths[i], fields, uids.at(derivedUid.value(i)), adjustments.value(paths[i]), destination,
                        outcome.error);
        }
        // The count includes unreadable pictures, so it reaches total at the last one. Pictures
        // not yet reached are marked cancelled, and the current one keeps its outcome.
        if (progress && !progress(i + 1, total)) {
            for (int rest = i + 1; rest < total; ++rest) {
                if (report.pictures[rest].sent())
                    report.pictures[rest].error = QStringLiteral("취소되었습니다.");
            }
            break;
        }
    }
    // Runs even after a cancel; if it fails, pictures already put are reported as failed too.
    if (!destination.finish(error))
        failAll(error);
    return report;
}

} // namespace ortivue

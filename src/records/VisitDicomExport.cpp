#include "records/VisitDicomExport.h"

#include "platform/db/DbErrorMessage.h"
#include "platform/db/DbEngine.h"
#include "platform/dicom/DicomDestination.h"
#include "platform/dicom/DicomObject.h"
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
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(file.read(kFingerprintSpan));
    if (size > kFingerprintSpan) {
        file.seek(std::max(kFingerprintSpan, size - kFingerprintSpan));
        digest.addData(file.readAll());
    }
    return QString::number(size) + u':' + QString::fromLatin1(digest.result().toHex());
}

QString VisitDicomExport::patientName(const QString& chartNo)
{
    DbError error;
    auto connection = engine_.open(places_.personLocation, DbAccess::ReadOnly, DbTables::None, error);
    if (!connection)
        return {};
    QSqlQuery query;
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
        const QString fingerprint = path.isEmpty() ? QString() : fileFingerprint(path);
        report.pictures.append(
            {picture, fingerprint.isEmpty() ? QStringLiteral("그림 파일을 읽을 수 없습니다.") : QString()});
        paths << path;
        requests.append({registerKey(chartNo, picture), fingerprint});
    }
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
    if (readable.isEmpty())
        return report;
    QList<DicomInstanceUids> uids;
    DbError dbError;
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
        const DicomInstanceUids& ids = uids.at(next++);
        DicomPictureFields fields;
        fields.patientId = chartNo.trimmed();
        fields.patientName = name;
        fields.studyDate = ymd;
        fields.studyTime = firstFiled.toString(QStringLiteral("HHmmss"));
        fields.studyUid = ids.study;
        fields.seriesUid = ids.series;
        fields.sopUid = ids.sop;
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
            if (outcome.error.isEmpty())
                outcome.error = QStringLiteral("보낼 수 없습니다.");
        }
        if (progress && !progress(i + 1, total)) {
            for (int rest = i + 1; rest < total; ++rest) {
                if (report.pictures[rest].sent())
                    report.pictures[rest].error = QStringLiteral("취소되었습니다.");
            }
            break;
        }
    }
    if (!destination.finish(error))
        failAll(error);
    return report;
}

} // namespace ortivue

/*
 * Keeps archive studies in one folder per chart number and study UID under a root. fetch returns
 * the cached .dcm files when the study's folder holds some. Otherwise it clears that folder and
 * hands retrieval to retrieveStudy.
 */
#include "records/PriorStudyCache.h"

#include "records/PictureFileName.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFileInfo>

namespace ortivue {

PriorStudyCache::PriorStudyCache(QString root)
    : root_(std::move(root))
{
}

QString PriorStudyCache::rootOf(const Workstation& workstation)
{
    return QDir(workstation.dataDir()).filePath(QStringLiteral("cache/studies"));
}

QString PriorStudyCache::studyFolder(const QString& chartNo, const QString& studyUid) const
{
    // Both come from outside (the typed chart number, the archive's answer) and become paths.
    if (chartNo.trimmed().isEmpty() || !isSafeFileComponent(chartNo.trimmed()) || !isDicomUid(studyUid))
        return {};
    // Example: chart " 123 " and UID 1.2.3 give <root>/123/1.2.3.
    return QDir(root_).filePath(chartNo.trimmed() + u'/' + studyUid);
}

bool PriorStudyCache::fetch(const DicomArchive& archive, const QString& chartNo, const QString& studyUid,
                            QStringList& files, QString& error, const StudyRetrieval& how) const
{
    files.clear();
    const QString folder = studyFolder(chartNo, studyUid);
    if (folder.isEmpty()) {
        error = QStringLiteral("검사를 둘 폴더 이름으로 쓸 수 없는 챠트번호나 UID입니다: %1 / %2").arg(chartNo, studyUid);
        return false;
    }
    // A study folder exists only once it came whole.
    if (QFileInfo(folder).isDir()) {
        // Files are listed sorted by name.
        for (const QFileInfo& entry : QDir(folder).entryInfoList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
            files << entry.filePath();
        if (!files.isEmpty())
            return true;
        // A folder without .dcm files is removed so the new retrieval starts empty.
        QDir(folder).removeRecursively();
    }
    // Only the chart number's folder is made; the study folder is left to retrieveStudy.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath())) {
        error = QStringLiteral("검사 캐시 폴더를 만들 수 없습니다: %1").arg(QFileInfo(folder).absolutePath());
        return false;
    }
    return retrieveStudy(archive, studyUid, folder, files, error, how);
}

} // namespace ortivue

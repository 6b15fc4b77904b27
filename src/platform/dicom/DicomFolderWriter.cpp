#include "platform/dicom/DicomFolderWriter.h"

#include "platform/dicom/DicomLibrary.h"
#include "platform/dicom/DicomObject.h"
#include "platform/files/OutputFile.h"

#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ortivue {

namespace {

const QString kFileSetFolder = QStringLiteral("DICOM");

// File set names allow eight characters of A-Z, 0-9 and "_" per component.
QString fileSetComponent(QChar lead, const QString& uid)
{
    const QByteArray digest = QCryptographicHash::hash(uid.toLatin1(), QCryptographicHash::Sha1).toHex().toUpper();
    return lead + QString::fromLatin1(digest.left(7));
}

} // namespace

DicomFolderWriter::DicomFolderWriter(QString folder)
    : folder_(std::move(folder))
{
}

QString DicomFolderWriter::relativeFileName(const QString& studyUid, const QString& sopUid)
{
    return kFileSetFolder + u'/' + fileSetComponent(u'S', studyUid) + u'/' + fileSetComponent(u'I', sopUid);
}

bool DicomFolderWriter::begin(QString& error)
{
    prepareDicomLibrary();
    // Patient data: new folders 0750, files 0640, whatever the umask would allow.
    error = makePatientFolder(QDir(folder_).filePath(kFileSetFolder));
    return error.isEmpty();
}

bool DicomFolderWriter::put(DicomObject& object, QString& error)
{
    OFString studyUid;
    object.file().getDataset()->findAndGetOFString(DCM_StudyInstanceUID, studyUid);
    const QString relative = relativeFileName(QString::fromLatin1(studyUid.c_str()), object.sopInstanceUid());
    const QString path = QDir(folder_).filePath(relative);
    if (error = makePatientFolder(QFileInfo(path).path()); !error.isEmpty())
        return false;
    // Written beside and renamed, so a broken write never leaves half an object in the set;
    // a link, FIFO or device in the object's place is refused, never written through.
    OutputFile output(path);
    if (!output.stream()) {
        error = output.error();
        return false;
    }
    const OFCondition written =
        object.file().saveFile(QFile::encodeName(output.pendingPath()).constData(), EXS_JPEGProcess1);
    if (written.bad()) {
        error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(path, QString::fromLatin1(written.text()));
        return false;
    }
    if (!output.commit()) {
        error = output.error();
        return false;
    }
    return true;
}

bool DicomFolderWriter::finish(QString& error)
{
    // The DICOMDIR is made anew from every file of the set, so objects written before stay
    // listed once and a replaced file is not listed twice.
    const QDir root(folder_);
    QStringList files;
    QDirIterator it(root.filePath(kFileSetFolder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QStringLiteral(".part")))
            files << root.relativeFilePath(file);
    }
    files.sort();

    const QString partial = root.filePath(QStringLiteral("DICOMDIR.part"));
    const QString target = root.filePath(QStringLiteral("DICOMDIR"));
    for (const QString& place : {partial, target}) {
        if (error = refuseUnsafeOutput(place); !error.isEmpty())
            return false;
    }
    QFile::remove(partial); // left by a broken export
    DicomDirInterface dicomDir;
    OFCondition status = dicomDir.createNewDicomDir(DicomDirInterface::AP_GeneralPurposeDVDJPEG,
                                                    QFile::encodeName(partial).constData(), "ORTIVUE");
    for (const QString& file : std::as_const(files)) {
        if (status.bad())
            break;
        status = dicomDir.addDicomFile(QFile::encodeName(file).constData(), QFile::encodeName(folder_).constData());
    }
    if (status.good())
        status = dicomDir.writeDicomDir();
    if (status.good())
        QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    if (status.bad() || (QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        error = QStringLiteral("DICOMDIR을 만들 수 없습니다: %1 (%2)")
                    .arg(folder_, status.bad() ? QString::fromLatin1(status.text()) : QStringLiteral("rename"));
        return false;
    }
    return true;
}

} // namespace ortivue

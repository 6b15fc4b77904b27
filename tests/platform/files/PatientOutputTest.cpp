// Files written where a user or a script names them: never through a link or over a
// FIFO or device, and patient files readable by the clinic's group only.
#include "platform/dicom/DicomFolderWriter.h"
#include "platform/dicom/DicomObject.h"
#include "platform/files/OutputFile.h"
#include "platform/picture/PictureFile.h"
#include "platform/sheet/SheetPrinting.h"
#include "report/SampleSheet.h"
#include "support/PdfProbe.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace ortivue;
using ortivue::test::TempFolder;

namespace {

// Kinds of non-regular entry that the test puts at the output path before writing; the writer must
// refuse each one and leave it as it was.
enum class Place { Fifo, Link, Folder, Device };

// Uses lstat, so a symbolic link reports its own mode rather than its target's. A missing path
// gives 0, so comparing against an earlier result also catches an entry that was removed or
// replaced.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Makes the special file; false when this system does not let us (a device node needs
// the right to make one).
bool makePlace(Place place, const QString& path, const QString& linkTarget)
{
    // The POSIX calls below need the path in the local 8-bit file-name encoding rather than a
    // QString.
    const QByteArray name = QFile::encodeName(path);
    switch (place) {
    case Place::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Place::Link:
        // The link points at an existing file holding "kept", so any write that follows the link
        // would change that file.
        return QFile::link(linkTarget, path);
    case Place::Folder:
        return QDir().mkdir(path);
    case Place::Device:
        // Making a device node needs a privilege most test runs lack; the false result turns into
        // a skip, not a failure.
        return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    // Reached only when the int from the data row does not match an enum value.
    return false;
}

// Sets the umask for one test and puts the old one back.
class Umask {
public:
    // umask returns the mask it replaces, which is kept so the destructor can restore it. The mask
    // is process-wide, so it governs every file created while the object lives.
    explicit Umask(mode_t mask)
        : old_(::umask(mask))
    {
    }
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

} // namespace

class PatientOutputTest : public QObject {
    Q_OBJECT

private slots:
    // The why column holds text the error message must contain; the FIFO and device rows expect
    // the same text.
    void specialPlacesAreNeverWrittenOver_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("why");
        QTest::newRow("FIFO") << int(Place::Fifo) << QStringLiteral("일반 파일이 아닙니다");
        QTest::newRow("symbolic link") << int(Place::Link) << QStringLiteral("심볼릭 링크");
        QTest::newRow("folder") << int(Place::Folder) << QStringLiteral("폴더");
        QTest::newRow("device node") << int(Place::Device) << QStringLiteral("일반 파일이 아닙니다");
    }

    void specialPlacesAreNeverWrittenOver()
    {
        QFETCH(int, place);
        QFETCH(QString, why);
        TempFolder folder;
        // This file is the link's target and must keep its contents through both write attempts.
        const QString target = folder.file("elsewhere.txt");
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        const QString out = folder.file("out.pdf");
        if (!makePlace(Place(place), out, target))
            QSKIP("this system does not let the test make that kind of file");
        // Taken with lstat, so the later comparisons check that both the entry's type and its
        // permission bits are unchanged.
        const mode_t before = modeOf(out);

        const QString error = writeSheetPdf(sampleReportSheet({}), out);
        // The message must name the path and give the reason, or the test prints it.
        QVERIFY2(error.contains(out) && error.contains(why), qPrintable(error));
        QCOMPARE(modeOf(out), before); // still the same kind of file
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        // QDir::System also lists FIFOs, device nodes and links, so each of those places counts
        // with elsewhere.txt as 2. A folder is not listed, which gives 1. Any temporary file the
        // writer left would raise the count.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 Place(place) == Place::Folder ? 1 : 2); // no pending file left behind

        // The JPEG saver must also refuse the same entry with a nonzero result and leave its mode
        // unchanged.
        Picture picture(QImage(8, 8, QImage::Format_RGB888));
        QVERIFY(savePictureJpeg(picture, out, 2) != 0);
        QCOMPARE(modeOf(out), before);
    }

    void aNewPdfIsAPatientFileAndAReplacedOneKeepsItsRights()
    {
        // With umask 022 a plain create would give 0644, so 0640 shows the writer removes the
        // others' bits itself.
        const Umask umask(022);
        TempFolder folder;
        const QString fresh = folder.file("fresh.pdf");
        QCOMPARE(writeSheetPdf(sampleReportSheet({}), fresh), QString());
        QCOMPARE(modeOf(fresh) & 0777, mode_t(0640));
        QVERIFY(test::PdfProbe::text(fresh).contains(QStringLiteral("Patient Name")));

        const QString old = folder.file("old.pdf");
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An existing 0600 file stays 0600 after writeSheetPdf replaces it. So the rights are
        // kept, not reset to 0640, and S_ISREG shows it is still a regular file.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(writeSheetPdf(sampleReportSheet({}), old), QString());
        QCOMPARE(modeOf(old) & 0777, mode_t(0600));
        QVERIFY(S_ISREG(modeOf(old)));
    }

    void savedPicturesAndFoldersArePatientFiles()
    {
        // Umask 002 would leave group write on, so the 0750 and 0640 checked below show the code
        // removes group write as well.
        const Umask umask(002);
        TempFolder folder;
        // None of the three levels exists yet, so makePatientFolder must create each one and give
        // each 0750.
        const QString nested = folder.file("outside/data/pictures");
        QCOMPARE(makePatientFolder(nested), QString());
        for (const QString& made : {folder.file("outside"), folder.file("outside/data"), nested})
            QCOMPARE(modeOf(made) & 0777, mode_t(0750));
        QImage image(16, 16, QImage::Format_RGB888);
        image.fill(Qt::darkRed);
        const QString saved = QDir(nested).filePath("10023.20260312001.jpg");
        QCOMPARE(savePictureJpeg(Picture(image), saved, 2), 0);
        QCOMPARE(modeOf(saved) & 0777, mode_t(0640));
    }

    void dicomExportFoldersArePatientFiles()
    {
        const Umask umask(022);
        TempFolder folder;
        DicomPictureFields fields;
        fields.patientId = QStringLiteral("10023");
        fields.patientName = QStringLiteral("홍길동");
        fields.studyDate = QStringLiteral("20260312");
        fields.studyTime = QStringLiteral("101500");
        fields.contentTime = QDateTime(QDate(2026, 3, 12), QTime(10, 15));
        fields.title = QStringLiteral("상악 정면");
        fields.studyUid = QStringLiteral("1.2.826.0.1.3680043.10.1");
        fields.seriesUid = QStringLiteral("1.2.826.0.1.3680043.10.1.1");
        fields.sopUid = QStringLiteral("1.2.826.0.1.3680043.10.1.1.1");
        DicomObject object;
        QString error;
        QVERIFY2(DicomObject::fromJpegFile(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"), fields, object, error),
                 qPrintable(error));
        const QString exportFolder = folder.file("usb/export");
        DicomFolderWriter writer(exportFolder);
        // begin, put and finish must run in this order. The && stops at the first failure, leaving
        // that step's message in error.
        QVERIFY2(writer.begin(error) && writer.put(object, error) && writer.finish(error), qPrintable(error));

        // Builds the path from the same study and SOP UIDs through relativeFileName, so it names
        // the file the writer made.
        const QString file =
            QDir(exportFolder).filePath(DicomFolderWriter::relativeFileName(fields.studyUid, fields.sopUid));
        QCOMPARE(modeOf(file) & 0777, mode_t(0640));
        QCOMPARE(modeOf(QDir(exportFolder).filePath("DICOMDIR")) & 0777, mode_t(0640));
        // Walks up from the file's folder while the path still starts with the usb folder. This
        // checks every folder the writer created, usb itself included, but not the temporary
        // folder above it.
        for (QString made = QFileInfo(file).path(); made.startsWith(folder.file("usb")); made = QFileInfo(made).path())
            QCOMPARE(modeOf(made) & 0777, mode_t(0750));
    }

    void aDicomObjectIsNotWrittenThroughALink()
    {
        TempFolder folder;
        TempFolder elsewhere;
        DicomPictureFields fields;
        fields.patientId = QStringLiteral("10023");
        fields.studyUid = QStringLiteral("1.2.826.0.1.3680043.10.2");
        fields.seriesUid = QStringLiteral("1.2.826.0.1.3680043.10.2.1");
        fields.sopUid = QStringLiteral("1.2.826.0.1.3680043.10.2.1.1");
        DicomObject object;
        QString error;
        QVERIFY(DicomObject::fromJpegFile(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"), fields, object, error));
        const QString file =
            QDir(folder.path()).filePath(DicomFolderWriter::relativeFileName(fields.studyUid, fields.sopUid));
        // Creates the folders the writer would make and puts a symbolic link at the exact object
        // path. The link points at a file that does not exist in another temporary folder.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(QFile::link(elsewhere.file("victim"), file));
        DicomFolderWriter writer(folder.path());
        QVERIFY(writer.begin(error));
        QVERIFY(!writer.put(object, error));
        QVERIFY2(error.contains(QStringLiteral("심볼릭 링크")), qPrintable(error));
        // The link target still does not exist, so put created nothing through the link.
        QVERIFY(!QFile::exists(elsewhere.file("victim")));
    }
};

QTEST_MAIN(PatientOutputTest)
#include "PatientOutputTest.moc"

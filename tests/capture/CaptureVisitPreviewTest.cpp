#include "CaptureWindowStation.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"
#include "support/DetailedPicture.h"
#include "support/UnwritableFolder.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace ortivue;
using namespace ortivue::test;

namespace {

const QSize kFull(1600, 1200);

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A visit called back into the capture window shows its stored previews, and never one
// that belongs to an earlier content of its file.
class CaptureVisitPreviewTest : public QObject {
    Q_OBJECT

    static void recall(frmCaptureOnly& window, const QMap<int, QString>& visit)
    {
        window.Form_Clear();
        auto* loads = window.findChild<PictureBatchLoad*>();
        QSignalSpy finished(loads, &PictureBatchLoad::finished);
        window.loadSlotPictures(visit);
        QVERIFY(finished.wait());
        loads->waitForBackground();
    }

    // Messages that name `folder` as unable to take previews.
    static int toldUnwritable(const Station& station)
    {
        int told = 0;
        for (const Question& question : station.asker.questions())
            told += question.text.startsWith(QStringLiteral("미리보기 그림을 저장할 수 없습니다")) &&
                    question.text.contains(QDir::toNativeSeparators(previewFolderOf(station.folder.file("x"))));
        return told;
    }

    static QColor shownIn(PictureBox* box) { return meanColour(box->grab().toImage()); }

private slots:
    void aPictureReplacedByAnotherProgramShowsItsNewPixelsAtTheNextRecall()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        const QString first = station.folder.file(QStringLiteral("1001.202403151"));
        const QString second = station.folder.file(QStringLiteral("1001.202403152"));
        const QString replacement = station.folder.file(QStringLiteral("elsewhere.jpg"));
        const QColor red(200, 50, 40), green(40, 180, 60), blue(40, 70, 210);
        QVERIFY(writeNoisyJpeg(first, red, kFull));
        QVERIFY(writeNoisyJpeg(second, green, kFull));
        QVERIFY(writeNoisyJpeg(replacement, blue, kFull));
        const QMap<int, QString> visit{{1, first}, {2, second}};

        recall(window, visit); // makes the previews
        QVERIFY(!readPreview(first, stampOfFile(first), kFull).isNull());
        recall(window, visit);
        QVERIFY(nearColour(shownIn(window.Capture_Lead(1)), red));

        // Another program copies a different picture over the filed one.
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {replacement, first}), 0);
        recall(window, visit);
        QVERIFY(nearColour(shownIn(window.Capture_Lead(1)), blue));
        QVERIFY(nearColour(shownIn(window.Capture_Lead(2)), green));
        // What is written from the slot is the file as it is now, byte for byte.
        const QString exported = station.folder.file(QStringLiteral("exported.jpg"));
        QCOMPARE(savePictureKeepingBytes(window.slotPicture(1), exported, 10), 0);
        QCOMPARE(bytesOf(exported), bytesOf(replacement));
        // And the new picture's own preview is shown from the next recall on.
        QVERIFY(!readPreview(first, stampOfFile(first), kFull).isNull());
        recall(window, visit);
        QVERIFY(nearColour(shownIn(window.Capture_Lead(1)), blue));
    }

    // A preview folder that cannot be written: the visit shows as before, the user is told
    // once in a message (not once per picture, not once per recall), and no preview appears.
    void aPreviewFolderThatCannotBeWrittenIsToldOnceAndTheVisitStillShows()
    {
        Station station(false);
        frmCaptureOnly& window = station.open();
        const QString first = station.folder.file(QStringLiteral("1001.202403151"));
        const QString second = station.folder.file(QStringLiteral("1001.202403152"));
        const QColor red(200, 50, 40), green(40, 180, 60);
        QVERIFY(writeNoisyJpeg(first, red, kFull));
        QVERIFY(writeNoisyJpeg(second, green, kFull));
        const QString previews = previewFolderOf(first);
        QVERIFY(QDir().mkpath(previews));
        if (!makeUnwritable(previews))
            QSKIP("this file system cannot make a folder unwritable for this user");
        const QMap<int, QString> visit{{1, first}, {2, second}};

        recall(window, visit);
        makeWritable(previews);
        QCoreApplication::processEvents(); // the folder's report is queued to the window
        QVERIFY(nearColour(shownIn(window.Capture_Lead(1)), red));
        QVERIFY(nearColour(shownIn(window.Capture_Lead(2)), green));
        QCOMPARE(toldUnwritable(station), 1);
        QVERIFY(QDir(previews).entryList(QDir::Files | QDir::Hidden).isEmpty());

        QVERIFY(makeUnwritable(previews));
        recall(window, visit);
        makeWritable(previews);
        QCoreApplication::processEvents();
        QVERIFY(nearColour(shownIn(window.Capture_Lead(1)), red));
        QCOMPARE(toldUnwritable(station), 1);
    }
};

QTEST_MAIN(CaptureVisitPreviewTest)
#include "CaptureVisitPreviewTest.moc"

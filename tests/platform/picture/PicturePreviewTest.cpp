/*
 * Tests list loading through stored previews. loadPictureForList uses a small stored preview when
 * it matches the file's stamp, and otherwise decodes the file and sets previewWanted, so the
 * caller can store one with writePreview and that stamp. A picture loaded from a preview reports
 * the full size and serves views from the preview, while image() and saving still go to the file.
 * The tests replace files behind the list, damage previews, block the preview folder and race
 * writers, checking each time that the colours shown belong to the file on disk; the batch tests
 * run the same path through PictureBatchLoad and its signals.
 */
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"
#include "support/DetailedPicture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <functional>

using namespace ortivue;

namespace {

const QSize kFull(1600, 1200);
const QSize kSlot(200, 150);

bool writeNoisyJpeg(const QString& path, QColor colour, QSize size = kFull)
{
    return test::writeNoisyJpeg(path, colour, size);
}

QColor meanColour(const QImage& image)
{
    return test::meanColour(image);
}

bool near(QColor a, QColor b)
{
    return test::nearColour(a, b);
}

// Result of one list load; error starts at -1 so a result never filled in cannot pass as success
// (0).
struct ListLoad {
    int error = -1;
    Picture picture;
    ListLoadNote note;
};

ListLoad loadForList(const QString& path, QSize slot = kSlot)
{
    ListLoad load;
    QString problem;
    // The holder callback ignores the picture size it is given and always answers slot; the
    // problem text is not checked.
    load.error = loadPictureForList(
        path, load.picture, [slot](QSize) { return slot; }, problem, kDefaultPictureMemoryLimit, load.note);
    return load;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Loads `path` for a list once, so that its preview is made, and waits for it.
bool loadAndMakePreview(const QString& path)
{
    const ListLoad load = loadForList(path);
    // All three must hold, so a file that already has a matching preview returns false here.
    return load.error == 0 && load.note.previewWanted
           && writePreview(path, load.note.stamp, load.picture) == PreviewWrite::Written;
}

bool runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 seconds; a timeout, a crash or a non-zero exit code counts as failure.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class PicturePreviewTest : public QObject {
    Q_OBJECT
private slots:
    void aListShowsTheStoredPreviewAndStillHoldsTheWholePicture()
    {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("detail.jpg"));
        QVERIFY(test::writeDetailedJpeg(path, kFull));

        const ListLoad first = loadForList(path);
        QCOMPARE(first.error, 0);
        QVERIFY(!first.note.fromPreview);
        QVERIFY(first.note.previewWanted);
        // The stamp from the first load ties the preview to the file as it was read.
        QCOMPARE(writePreview(path, first.note.stamp, first.picture), PreviewWrite::Written);
        const QImage stored = readPreview(path, stampOfFile(path), kFull);
        // The stored preview's long side lies between three quarters of kPreviewLongSide and
        // kPreviewLongSide itself.
        QVERIFY(std::max(stored.width(), stored.height()) <= kPreviewLongSide);
        QVERIFY(std::max(stored.width(), stored.height()) >= kPreviewLongSide * 3 / 4);

        const ListLoad second = loadForList(path);
        QCOMPARE(second.error, 0);
        QVERIFY(second.note.fromPreview);
        QVERIFY(!second.note.previewWanted);
        // From the preview the picture still reports the file's 1600 x 1200, while its slot view
        // is the stored preview and no full pixels are held.
        QCOMPARE(second.picture.size(), kFull);
        QCOMPARE(second.picture.viewImage(kSlot).size(), stored.size());
        QVERIFY(!second.picture.fullPixelsHeld());

        // Whatever is written, printed or sent from it is the whole picture, never the preview.
        QVERIFY(test::keepsFullDetail(second.picture.image()));
        const QString exported = folder.file(QStringLiteral("exported.jpg"));
        // Saving with savePictureKeepingBytes must give a byte-for-byte copy of the file, so
        // nothing of the preview reaches it.
        QCOMPARE(savePictureKeepingBytes(second.picture, exported, 10), 0);
        QCOMPARE(readAll(exported), readAll(path));
        // A holder larger than the preview gets a decode of the picture, not the preview enlarged.
        QCOMPARE(second.picture.viewImage(QSize(800, 600)).size(), QSize(800, 600));
    }

    void aPreviewDecodedOnlyAsLargeAsItsHolderShowsLargerHoldersFromThePreviewStill()
    {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("board.jpg"));
        const QColor colour(70, 160, 210);
        QVERIFY(writeNoisyJpeg(path, colour));
        QVERIFY(loadAndMakePreview(path));
        const QImage whole = readPreview(path, stampOfFile(path), kFull);

        ListLoad load;
        QString problem;
        load.error = loadPictureForList(
            path, load.picture, [](QSize) { return kSlot; }, problem, kDefaultPictureMemoryLimit, load.note,
            PreviewDecode::ToHolder);
        QCOMPARE(load.error, 0);
        QVERIFY(load.note.fromPreview);
        const QImage slot = load.picture.viewImage(kSlot);
        // With ToHolder the slot view is the preview read for the slot: at least as wide as the
        // slot and narrower than the whole preview.
        QCOMPARE(slot.size(), readPreview(path, stampOfFile(path), kFull, kSlot).size());
        QVERIFY(slot.width() >= kSlot.width() && slot.width() < whole.width());
        QVERIFY(near(meanColour(slot), colour));

        // A larger holder, still within the preview, is shown more of the preview: the file
        // (gone now) is not read for it.
        QVERIFY(QFile::remove(path));
        const QImage larger = load.picture.viewImage(QSize(400, 300));
        // The 400 x 300 view has the whole preview's size and the right colour although the file
        // is gone, so it came from the preview.
        QCOMPARE(larger.size(), whole.size());
        QVERIFY(near(meanColour(larger), colour));
    }

    // A list reads a file's header and its stored preview once, whatever the header carries
    // (camera notes may run past the first part read), and decodes the preview whole or, for
    // holders that keep their size, only as large as the holder.
    void aListTakesTheStoredPreviewWholeOrAsLargeAsItsHolder_data()
    {
        QTest::addColumn<int>("noteBytes");
        QTest::addColumn<PreviewDecode>("decode");
        QTest::addColumn<QSize>("view");
        QTest::newRow("whole") << 0 << PreviewDecode::Whole << QSize(512, 384);
        QTest::newRow("to the holder") << 0 << PreviewDecode::ToHolder << QSize(256, 192);
        QTest::newRow("long camera notes, whole") << 150'000 << PreviewDecode::Whole << QSize(512, 384);
        QTest::newRow("long camera notes, to the holder") << 150'000 << PreviewDecode::ToHolder << QSize(256, 192);
    }
    void aListTakesTheStoredPreviewWholeOrAsLargeAsItsHolder()
    {
        QFETCH(int, noteBytes);
        QFETCH(PreviewDecode, decode);
        QFETCH(QSize, view);
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("noted.jpg"));
        QVERIFY(writeNoisyJpeg(path, Qt::red));
        QByteArray bytes = readAll(path);
        // Inserts comment segments (FF FE) after the start marker at offset 2, each holding up to
        // 60,000 bytes; the length counts its own two bytes, so 150,000 bytes become segments of
        // length 60,002, 60,002 and 30,002.
        for (int left = noteBytes; left > 0; left -= 60'000) {
            const int length = std::min(left, 60'000) + 2;
            bytes.insert(2, QByteArray("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF)
                                + QByteArray(length - 2, 'n'));
        }
        QVERIFY(writeAll(path, bytes));
        QVERIFY(loadAndMakePreview(path));

        ListLoad load;
        QString problem;
        load.error = loadPictureForList(
            path, load.picture, [](QSize) { return kSlot; }, problem, kDefaultPictureMemoryLimit, load.note, decode);
        QCOMPARE(load.error, 0);
        QVERIFY(load.note.fromPreview);
        QCOMPARE(load.picture.size(), kFull);
        // Whole, the preview gives 512 x 384 here; decoded to the holder it gives 256 x 192, still
        // at least the slot's 200 x 150.
        QCOMPARE(load.picture.viewImage(kSlot).size(), view);
        QVERIFY(near(meanColour(load.picture.viewImage(kSlot)), Qt::red));
    }

    void aListedPictureWhoseFileWentAwayOrChangedShapeWritesNothing_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("file removed") << true;
        QTest::newRow("replaced by a picture of another size") << false;
    }
    void aListedPictureWhoseFileWentAwayOrChangedShapeWritesNothing()
    {
        QFETCH(bool, removed);
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("p.jpg"));
        QVERIFY(writeNoisyJpeg(path, QColor(100, 100, 100)));
        QVERIFY(loadAndMakePreview(path));
        const ListLoad listed = loadForList(path);
        QVERIFY(listed.note.fromPreview);
        if (removed)
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(QFile::remove(path) && writeNoisyJpeg(path, QColor(10, 10, 10), QSize(1200, 1600)));
        // The preview stays on screen; no file is ever written from it.
        QVERIFY(!listed.picture.viewImage(kSlot).isNull());
        // Without the matching file there is no full image, and the save fails without creating
        // the copy.
        QVERIFY(listed.picture.image().isNull());
        const QString copy = folder.file(QStringLiteral("copy.jpg"));
        QVERIFY(savePictureKeepingBytes(listed.picture, copy, 10) != 0);
        QVERIFY(!QFile::exists(copy));
    }

    void holdersLargerThanThePreviewAndSmallPicturesDecodeAsBefore_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("holder");
        QTest::addColumn<QSize>("view");
        QTest::newRow("large view") << kFull << QSize(640, 480) << QSize(800, 600);
        QTest::newRow("small picture") << QSize(800, 600) << QSize(200, 150) << QSize(200, 150);
    }
    void holdersLargerThanThePreviewAndSmallPicturesDecodeAsBefore()
    {
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, holder);
        QFETCH(QSize, view);
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("p.jpg"));
        QVERIFY(writeNoisyJpeg(path, QColor(40, 160, 90), pictureSize));
        // Two rounds show that neither load stores or uses a preview; the check after the loop
        // confirms no preview file exists.
        for (int round = 0; round < 2; ++round) {
            const ListLoad load = loadForList(path, holder);
            QCOMPARE(load.error, 0);
            QVERIFY(!load.note.fromPreview);
            QVERIFY(!load.note.previewWanted);
            QCOMPARE(load.picture.viewImage(holder).size(), view);
        }
        QVERIFY(!QFile::exists(previewPathOf(path)));
    }

    void aPictureReplacedBehindTheWorkstationsBackIsNeverShownAsItsOldPreview_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // %new and %old stand for the replacing picture and the filed one.
        QTest::newRow("copied over") << QStringLiteral("cp") << QStringList{QStringLiteral("%new"), QStringLiteral("%old")};
        QTest::newRow("renamed over") << QStringLiteral("mv") << QStringList{QStringLiteral("%new"), QStringLiteral("%old")};
        QTest::newRow("same size, written again")
            << QStringLiteral("dd")
            << QStringList{QStringLiteral("if=%new"), QStringLiteral("of=%old"), QStringLiteral("conv=notrunc"),
                           QStringLiteral("status=none")};
    }
    void aPictureReplacedBehindTheWorkstationsBackIsNeverShownAsItsOldPreview()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        test::TempFolder folder;
        const QString filed = folder.file(QStringLiteral("filed.jpg"));
        const QString replacement = folder.file(QStringLiteral("replacement.jpg"));
        const QColor oldColour(200, 60, 50);
        const QColor newColour(50, 90, 210);
        QVERIFY(writeNoisyJpeg(filed, oldColour));
        QVERIFY(writeNoisyJpeg(replacement, newColour));
        if (program == u"dd") {
            // The same length as the filed file: only the time of writing tells them apart.
            QByteArray bytes = readAll(replacement);
            const qint64 length = QFileInfo(filed).size();
            QVERIFY(bytes.size() <= length);
            // Pads the replacement with zero bytes to exactly the filed file's length; the check
            // above requires that it is not longer.
            bytes.append(QByteArray(int(length - bytes.size()), '\0'));
            QVERIFY(writeAll(replacement, bytes));
        }
        QVERIFY(loadAndMakePreview(filed));
        const ListLoad before = loadForList(filed);
        QVERIFY(before.note.fromPreview);
        QVERIFY(near(meanColour(before.picture.viewImage(kSlot)), oldColour));

        for (QString& argument : arguments)
            argument.replace(QStringLiteral("%new"), replacement).replace(QStringLiteral("%old"), filed);
        QVERIFY(runProgram(program, arguments));

        const ListLoad after = loadForList(filed);
        QCOMPARE(after.error, 0);
        // The old preview must be ignored: the new file is decoded and a fresh preview asked for
        // under its new stamp.
        QVERIFY(!after.note.fromPreview);
        QVERIFY(after.note.previewWanted);
        QVERIFY(near(meanColour(after.picture.viewImage(kSlot)), newColour));
        // Its own preview is made and shown next time.
        QCOMPARE(writePreview(filed, after.note.stamp, after.picture), PreviewWrite::Written);
        const ListLoad next = loadForList(filed);
        QVERIFY(next.note.fromPreview);
        QVERIFY(near(meanColour(next.picture.viewImage(kSlot)), newColour));
    }

    void damagedOrForeignPreviewsAreIgnoredAndMadeAgain_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("empty file") << 0;
        QTest::newRow("cut in half") << 1;
        QTest::newRow("not a picture") << 2;
        QTest::newRow("a plain JPEG of the right size") << 3;
        QTest::newRow("another picture's preview") << 4;
        QTest::newRow("tag of this file, pixels of another shape") << 5;
        QTest::newRow("a folder in its place") << 6;
    }
    void damagedOrForeignPreviewsAreIgnoredAndMadeAgain()
    {
        QFETCH(int, damage);
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("p.jpg"));
        const QString other = folder.file(QStringLiteral("other.jpg"));
        const QColor colour(180, 150, 40);
        QVERIFY(writeNoisyJpeg(path, colour));
        QVERIFY(writeNoisyJpeg(other, QColor(20, 20, 200)));
        QVERIFY(loadAndMakePreview(path));
        QVERIFY(loadAndMakePreview(other));
        const QString preview = previewPathOf(path);
        const QByteArray good = readAll(preview);
        // Each case spoils the stored preview of path after a good one was made; in every case the
        // load must ignore it, decode the file and want a new preview.
        switch (damage) {
        case 0: QVERIFY(writeAll(preview, {})); break;
        case 1: QVERIFY(writeAll(preview, good.left(good.size() / 2))); break;
        case 2: QVERIFY(writeAll(preview, QByteArray(good.size(), 'x'))); break;
        case 3: {
            QVERIFY(QFile::remove(preview));
            QVERIFY(writeNoisyJpeg(preview, QColor(0, 255, 0), QSize(512, 384)));
            break;
        }
        case 4: QVERIFY(writeAll(preview, readAll(previewPathOf(other)))); break;
        case 5: {
            // Our tag kept, the picture after it replaced by a square one.
            const int tagEnd = 4 + ((quint8(good[4]) << 8) | quint8(good[5]));
            const QString square = folder.file(QStringLiteral("square.jpg"));
            QVERIFY(writeNoisyJpeg(square, colour, QSize(300, 300)));
            // mid(2) drops the square picture's own start marker, since the kept bytes already
            // begin with one.
            QVERIFY(writeAll(preview, good.left(tagEnd) + readAll(square).mid(2)));
            break;
        }
        case 6: QVERIFY(QFile::remove(preview) && QDir().mkdir(preview)); break;
        }

        const ListLoad load = loadForList(path);
        QCOMPARE(load.error, 0);
        QVERIFY(!load.note.fromPreview);
        QCOMPARE(load.note.previewWanted, true);
        QVERIFY(near(meanColour(load.picture.viewImage(kSlot)), colour));
        if (damage == 6) {
            // Nothing replaces a folder; the picture shows all the same.
            QVERIFY(writePreview(path, load.note.stamp, load.picture) != PreviewWrite::Written);
            return;
        }
        QCOMPARE(writePreview(path, load.note.stamp, load.picture), PreviewWrite::Written);
        QVERIFY(loadForList(path).note.fromPreview);
    }

    void aPreviewFolderThatCannotBeWrittenLeavesListsWorkingAndSaysSoOnce()
    {
        test::TempFolder folder;
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << folder.file(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(writeNoisyJpeg(paths.last(), QColor(60 * i, 100, 150)));
        }
        // A file where the folder should be: no preview can ever be stored here.
        QVERIFY(writeAll(previewFolderOf(paths.first()), "in the way"));

        PictureBatchLoad batch;
        QSignalSpy loaded(&batch, &PictureBatchLoad::loaded);
        QSignalSpy finished(&batch, &PictureBatchLoad::finished);
        QSignalSpy told(&batch, &PictureBatchLoad::previewsUnavailable);
        // Two rounds over three files give six loaded signals, but previewsUnavailable must come
        // only once across both rounds.
        for (int round = 0; round < 2; ++round) {
            batch.start(paths, kSlot);
            QTRY_COMPARE(finished.count(), round + 1);
            // QTRY_COMPARE runs the event loop until the count matches or times out;
            // waitForBackground then waits for the batch's background work before the next round.
            batch.waitForBackground();
            QTRY_COMPARE(told.count(), 1);
        }
        QCOMPARE(loaded.count(), 6);
        for (const QList<QVariant>& arguments : std::as_const(loaded)) {
            // Each loaded signal carries the path's index and a LoadedPicture; the index gives the
            // colour that file was written with.
            const auto result = arguments.at(1).value<LoadedPicture>();
            QCOMPARE(result.error, 0);
            const int index = arguments.at(0).toInt();
            QVERIFY(near(meanColour(result.picture.viewImage(kSlot)), QColor(60 * index, 100, 150)));
        }
        QCOMPARE(told.first().at(0).toString(), previewFolderOf(paths.first()));
    }

    void aBatchMakesMissingPreviewsAndTheNextBatchShowsThem()
    {
        test::TempFolder folder;
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << folder.file(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(writeNoisyJpeg(paths.last(), QColor(50 * i, 200 - 40 * i, 90)));
        }
        PictureBatchLoad batch;
        QSignalSpy finished(&batch, &PictureBatchLoad::finished);
        batch.start(paths, kSlot);
        // finished.wait() runs the event loop until the signal comes; previews are made in the
        // background, so waitForBackground must return before they are read.
        QVERIFY(finished.wait());
        batch.waitForBackground();
        for (const QString& path : std::as_const(paths))
            QVERIFY(!readPreview(path, stampOfFile(path), kFull).isNull());

        // loadAll runs synchronously and asks the callback for each index's holder size, here
        // always the slot.
        const QList<LoadedPicture> again = PictureBatchLoad::loadAll(paths, kDefaultPictureMemoryLimit,
                                                                     [](int, QSize) { return kSlot; });
        for (int i = 0; i < again.size(); ++i) {
            QCOMPARE(again[i].error, 0);
            QVERIFY(again[i].picture.viewImage(kSlot).width() > kSlot.width() * 2); // the preview, not a decode
            QVERIFY(near(meanColour(again[i].picture.viewImage(kSlot)), QColor(50 * i, 200 - 40 * i, 90)));
        }
    }

    void workstationsMakingOnePreviewAtOnceLeaveAWholeOne()
    {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("shared.jpg"));
        const QColor colour(90, 200, 120);
        QVERIFY(writeNoisyJpeg(path, colour));
        const ListLoad load = loadForList(path);
        QThreadPool writers;
        writers.setMaxThreadCount(8);
        QAtomicInt written;
        // Sixteen writes of one preview on up to eight threads; they capture load and written by
        // reference, and both outlive the tasks because waitForDone returns only after all have
        // run.
        for (int i = 0; i < 16; ++i)
            writers.start([&] {
                if (writePreview(path, load.note.stamp, load.picture) == PreviewWrite::Written)
                    written.fetchAndAddRelaxed(1);
            });
        writers.waitForDone();
        // Every concurrent write must report Written, not just one of them.
        QCOMPARE(written.loadRelaxed(), 16);
        const ListLoad next = loadForList(path);
        QVERIFY(next.note.fromPreview);
        QVERIFY(near(meanColour(next.picture.viewImage(kSlot)), colour));
        // No half-written preview is left lying about.
        QCOMPARE(QDir(previewFolderOf(path)).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("shared.jpg")});
    }

    void aPaintAsksWithoutWaitingAndGetsThePreviewUntilTheSharpViewIsReady()
    {
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("p.jpg"));
        QVERIFY(writeNoisyJpeg(path, QColor(120, 80, 200)));
        QVERIFY(loadAndMakePreview(path));
        const Picture picture = loadForList(path).picture;
        bool sharp = true;
        // readyViewImage does not wait: with no sharp view yet it returns the preview and sets
        // sharp to false.
        const QImage meanwhile = picture.readyViewImage(QSize(800, 600), sharp);
        QVERIFY(!sharp);
        QCOMPARE(meanwhile.size(), readPreview(path, stampOfFile(path), kFull).size());
        // viewImage makes the sharp 800 x 600 view, after which readyViewImage returns it and sets
        // sharp.
        picture.viewImage(QSize(800, 600));
        QCOMPARE(picture.readyViewImage(QSize(800, 600), sharp).size(), QSize(800, 600));
        QVERIFY(sharp);
        // A holder that the preview already covers counts as sharp.
        QVERIFY(picture.readyViewImage(kSlot, sharp).width() >= kSlot.width());
        QVERIFY(sharp);
    }
};

QTEST_GUILESS_MAIN(PicturePreviewTest)
#include "PicturePreviewTest.moc"

#include "capture/BookmarkPictureCache.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/PreviewMaker.h"
#include "support/DetailedPicture.h"
#include "support/TempFolder.h"
#include "support/UnwritableFolder.h"
#include "viewer/BoardSlots.h"
#include "viewer/TitlePreview.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/PreviewFolderNotice.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QTest>

using namespace ortivue;
using namespace ortivue::test;

// The board, a bookmark page and a title window's preview box show pictures whose folder
// cannot take their stored previews: the pictures show, decoded from their files, and the
// user is told once in a message, not once per picture or per load.
class UnwritablePreviewFolderTest : public QObject {
    Q_OBJECT

    enum List { Board, BookmarkPage, TitlePreviewBox };

    // Messages that name `folder` as unable to take previews.
    static int toldUnwritable(const ScriptedAsker& asker, const QString& folder)
    {
        int told = 0;
        for (const Question& question : asker.questions())
            told += question.text.startsWith(QStringLiteral("미리보기 그림을 저장할 수 없습니다")) &&
                    question.text.contains(QDir::toNativeSeparators(folder));
        return told;
    }

private slots:
    void toldOnceAndThePicturesStillShow_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("board") << int(Board);
        QTest::newRow("bookmark page") << int(BookmarkPage);
        QTest::newRow("title preview box") << int(TitlePreviewBox);
    }
    void toldOnceAndThePicturesStillShow()
    {
        QFETCH(int, list);
        TempFolder data;
        TempFolder pictures;
        ScriptedAsker asker;
        Workstation workstation(data.path(), asker);
        workstation.globals.Title_Path = pictures.path();
        const QColor red(200, 50, 40), green(40, 180, 60);
        const QStringList names{QStringLiteral("1001.202403151"), QStringLiteral("1001.202403152")};
        QVERIFY(writeNoisyJpeg(pictures.file(names[0]), red, {1600, 1200}));
        QVERIFY(writeNoisyJpeg(pictures.file(names[1]), green, {1600, 1200}));
        const QString previews = previewFolderOf(pictures.file(names[0]));
        QVERIFY(QDir().mkpath(previews));
        if (!makeUnwritable(previews))
            QSKIP("this file system cannot make a folder unwritable for this user");

        frmOrtivue board(workstation, frmOrtivue::Links{});
        BookmarkPictureCache bookmarks(QSize(160, 120), workstation.pictureMemoryLimit());
        tellWhenPreviewsUnavailable(workstation, bookmarks.previews());
        PictureBox box;
        box.resize(160, 120);
        PreviewMaker titlePreviews;
        tellWhenPreviewsUnavailable(workstation, titlePreviews);
        if (list == Board) {
            board.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board));
        }

        // Shown twice, as a user pages back and forth: each load asks for the previews again.
        QList<QColor> shown;
        for (int load = 0; load < 2; ++load) {
            shown.clear();
            if (list == Board) {
                board.rules().emptyBoard();
                QCOMPARE(board.rules().placeInEmptySlots(names).size(), 2);
                board.rules().previews().waitForDone();
                for (int slot : {1, 2})
                    shown << meanColour(board.Capture_Lead(slot)->picture().viewImage(QSize(160, 120)));
            } else if (list == BookmarkPage) {
                bookmarks.clear();
                const QList<Picture> page = bookmarks.pictures({pictures.file(names[0]), pictures.file(names[1])});
                bookmarks.previews().waitForDone();
                for (const Picture& picture : page)
                    shown << meanColour(picture.viewImage(QSize(160, 120)));
            } else {
                for (const QString& name : names) {
                    previewTitleFile(&box, pictures.path(), name, titlePreviews);
                    titlePreviews.waitForDone();
                    shown << meanColour(box.picture().viewImage(QSize(160, 120)));
                }
            }
            QCoreApplication::processEvents(); // the folder's report is queued to the window's thread
        }
        makeWritable(previews);
        QCOMPARE(shown.size(), 2);
        QVERIFY(nearColour(shown[0], red));
        QVERIFY(nearColour(shown[1], green));
        QCOMPARE(toldUnwritable(asker, previews), 1);
        QVERIFY(QDir(previews).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(UnwritablePreviewFolderTest)
#include "UnwritablePreviewFolderTest.moc"

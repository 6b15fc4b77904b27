/*
 * Tests the frmPicShow picture viewer: the layout of one to eight handed-over pictures, enlarging
 * a box and restoring it, freehand strokes, saving under another name, closing by key or mouse,
 * the slideshow, and showPicturesCommand. Fixture builds a workstation in a temporary folder with
 * a setup store and a scripted asker. openLayout hands pictures over as the capture window does,
 * filling TempLead and counting PicShow_Count, then calls Iq_Pic_In to copy them and Show_Setting
 * to lay them out before showing the window. Expected box geometry comes from PicShowLayout,
 * converted between pixels and twips, and every message to the user is read back from the asker's
 * recorded questions.
 */
#include "workstation/Workstation.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "support/DetailedPicture.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"
#include "viewer/PicShowLayout.h"
#include "viewer/ShowPicturesCommand.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

using namespace ortivue;

namespace {

// A plain-coloured picture, 400 × 300 unless a size is given, so that a pixel's colour tells which
// picture a box shows.
Picture solid(QColor colour, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

// Eight colours, one per possible box, so box k can be recognised by kColours[k].
const QList<QColor> kColours{Qt::darkBlue, Qt::darkGreen, Qt::darkCyan, Qt::darkMagenta,
                             Qt::darkYellow, Qt::gray, Qt::darkGray, Qt::darkRed};

// A workstation in a private folder whose setup store holds `quality` as code 497.
struct Fixture {
    // The members are built in declaration order, folder, then asker, then workstation, so both
    // already exist when the workstation's initializer uses them.
    explicit Fixture(const QString& quality = QStringLiteral("10"))
        : workstation(folder.path(), asker)
    {
        // The setup database is written before Setup_Init reads it, so the quality under code 497
        // is in force.
        test::writeSetupDatabase(workstation.db(), folder.file(QStringLiteral("setup.mdb")), {{497, quality}});
        workstation.Setup_Init();
        // Title_Path points into the private folder, so the save panel starts there and saved
        // files land inside it.
        workstation.globals.Title_Path = folder.path();
        // Clearing the asker means that questions asked during setup are not counted by the tests.
        asker.clear();
    }

    // Hands `count` pictures over the way the capture window does, lays them out, shows.
    std::unique_ptr<frmPicShow> openLayout(int count, QSize size = QSize(400, 300))
    {
        // PicShow_Count is counted up one picture at a time, and each copy goes in at index count
        // − 1.
        workstation.globals.PicShow_Count = 0;
        auto viewer = std::make_unique<frmPicShow>(workstation);
        for (int k = 0; k < count; ++k) {
            ++workstation.globals.PicShow_Count;
            viewer->TempLead().insertCopy(workstation.globals.PicShow_Count - 1, solid(kColours[k % 8], size));
        }
        viewer->Iq_Pic_In();
        viewer->Show_Setting();
        viewer->show();
        // A window that never gets exposed gives nullptr, which each caller rejects with QVERIFY.
        if (!QTest::qWaitForWindowExposed(viewer.get()))
            return nullptr;
        return viewer;
    }

    test::TempFolder folder;
    ScriptedAsker asker;
    Workstation workstation;
};

QPoint centreOf(QWidget* widget) { return widget->rect().center(); }

} // namespace

class PicShowWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutPlacesTheBoxesOfOneToEightPictures_data()
    {
        QTest::addColumn<int>("count");
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("%d", n) << n;
    }
    void layoutPlacesTheBoxesOfOneToEightPictures()
    {
        QFETCH(int, count);
        Fixture fixture;
        auto viewer = fixture.openLayout(count);
        QVERIFY(viewer);
        // The expected layout uses the viewer's actual size in twips, so the check holds for any
        // window size.
        const PicShowLayout layout(QSizeF(pixelsToTwips(viewer->width()), pixelsToTwips(viewer->height())));
        for (int k = 0; k < 8; ++k) {
            PictureBox* box = viewer->Leadshow(k);
            QCOMPARE(box->isVisible(), k < count);
            if (k < count) {
                // The box's pixel geometry must equal the layout box converted back from twips,
                // and the centre pixel must show that box's own colour.
                QCOMPARE(box->geometry(), twipsRect(layout.boxRect(count, k, QSize(400, 300)).toRect()));
                QCOMPARE(box->grab().toImage().pixelColor(centreOf(box)), kColours[k]);
            }
        }
        // The info panel shows only when there is a single picture.
        QCOMPARE(viewer->Pan_W_Inf()->isVisible(), count == 1);
        QVERIFY(viewer->interactionOn());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("확대"));
        // The viewer shows copies: the caller's pictures are not shared with its boxes.
        QVERIFY(!viewer->Leadshow(0)->picture().samePictureAs(solid(kColours[0])));
    }

    void handOverIsCopiedOnceAndAnEmptyHandOverClosesTheViewer()
    {
        Fixture fixture;
        auto viewer = fixture.openLayout(2);
        QVERIFY(viewer);
        // The hand-over is replaced with a white picture and Iq_Pic_In is called again. Box 0
        // keeps the first colour, so a second hand-over does not copy again.
        viewer->TempLead().deleteRun(0, 2);
        viewer->TempLead().insertCopy(0, solid(Qt::white));
        viewer->Iq_Pic_In();
        QCOMPARE(viewer->Leadshow(0)->picture().image().pixelColor(0, 0), kColours[0]);

        fixture.workstation.globals.PicShow_Count = 0;
        // With PicShow_Count at 0, Iq_Pic_In hides a window that is showing.
        frmPicShow empty(fixture.workstation);
        empty.show();
        empty.Iq_Pic_In();
        QVERIFY(!empty.isVisible());

        // More than eight: the layout places nothing.
        fixture.workstation.globals.PicShow_Count = 9;
        // Nine pictures go beyond the layout's range, so every one of the eight boxes stays
        // hidden.
        frmPicShow crowded(fixture.workstation);
        for (int k = 0; k < 9; ++k)
            crowded.TempLead().insertCopy(k, solid(Qt::white));
        crowded.Iq_Pic_In();
        crowded.Show_Setting();
        for (int k = 0; k < 8; ++k)
            QVERIFY(crowded.Leadshow(k)->isHidden());
    }

    void enlargingAndRestoringKeepTheStroke()
    {
        Fixture fixture;
        auto viewer = fixture.openLayout(6);
        QVERIFY(viewer);
        PictureBox* third = viewer->Leadshow(2);
        const QRect placed = third->geometry();

        // A left click on a box enlarges it: only that box stays visible and the info panel
        // appears.
        QTest::mouseClick(third, Qt::LeftButton, {}, centreOf(third));
        QVERIFY(viewer->isEnlarged());
        QCOMPARE(viewer->enlargedIndex(), 2);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(viewer->Leadshow(k)->isVisible(), k == 2);
        QVERIFY(viewer->Pan_W_Inf()->isVisible());
        // The enlarged height uses the one-picture rule, two thirds of the window height in twips
        // less 200, converted back to pixels.
        QCOMPARE(third->height(), twipsToPixels(qRound(2.0 * pixelsToTwips(viewer->height()) / 3 - 200)));
        QVERIFY(third->height() > placed.height());

        const QPoint from(third->width() / 4, third->height() / 2);
        // A drag across the middle of the enlarged box draws a stroke whose red reaches the
        // picture's centre.
        QTest::mousePress(third, Qt::LeftButton, {}, from);
        QTest::mouseMove(third, from + QPoint(third->width() / 2, 0));
        QTest::mouseRelease(third, Qt::LeftButton, {}, from + QPoint(third->width() / 2, 0));
        const QImage drawn = third->picture().image();
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::red));

        // A right click restores the box's layout geometry and brings back every box. The stroke
        // stays in the picture, and the viewer stays open.
        QTest::mouseClick(third, Qt::RightButton, {}, centreOf(third));
        QVERIFY(!viewer->isEnlarged());
        QCOMPARE(third->geometry(), placed);
        for (int k = 0; k < 6; ++k)
            QVERIFY(viewer->Leadshow(k)->isVisible());
        QVERIFY(!viewer->Pan_W_Inf()->isVisible());
        QCOMPARE(third->picture().image().pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::red));
        QVERIFY(viewer->isVisible());
    }

    void freehandStrokeTurnsThePicturesPixelsRedAlongItsPath()
    {
        Fixture fixture;
        // An 800 × 600 picture is larger than its box, so box points must be mapped to picture
        // points before pixels are checked.
        auto viewer = fixture.openLayout(1, QSize(800, 600));
        QVERIFY(viewer);
        PictureBox* box = viewer->Leadshow(0);
        const Picture before = box->picture();
        // An L-shaped stroke: right along the upper quarter, then down the right quarter.
        const QPoint a(box->width() / 4, box->height() / 4);
        // The stroke goes a → b along the upper quarter, then b → c down the right quarter.
        const QPoint b(3 * box->width() / 4, box->height() / 4);
        const QPoint c(3 * box->width() / 4, 3 * box->height() / 4);
        QTest::mousePress(box, Qt::LeftButton, {}, a);
        // The cursor is a cross while drawing and returns to an arrow on release.
        QCOMPARE(box->cursor().shape(), Qt::CrossCursor);
        QTest::mouseMove(box, b);
        QTest::mouseMove(box, c);
        QTest::mouseRelease(box, Qt::LeftButton, {}, c);
        QCOMPARE(box->cursor().shape(), Qt::ArrowCursor);

        const QImage after = box->picture().image();
        const ViewMapping view = box->viewMapping();
        // viewMapping turns a point in the box into the picture pixel under it.
        const auto onPicture = [&](QPointF boxPoint) { return view.boxToPicture(boxPoint).toPoint(); };
        for (const QPointF& onPath : {QPointF(a + b) / 2, QPointF(3 * b + a) / 4, QPointF(b + c) / 2, QPointF(3 * c + b) / 4})
            QCOMPARE(after.pixelColor(onPicture(onPath)), QColor(Qt::red));
        // Points off the stroke keep the original colour: the middle of the a–c diagonal, the
        // corner across from b, and a point near the top left.
        for (const QPointF& offPath : {QPointF(a + c) / 2, QPointF(a.x(), c.y()), QPointF(10, 10)})
            QCOMPARE(after.pixelColor(onPicture(offPath)), QColor(kColours[0]));
        // The Picture taken before the stroke still has the original colour at its centre, so
        // drawing does not alter that earlier value.
        QCOMPARE(before.image().pixelColor(400, 150), QColor(kColours[0]));
        // And the box shows it.
        const QColor shown = box->grab().toImage().pixelColor((a + b) / 2);
        // The grab is checked loosely, because showing the picture scaled down blends the red line
        // with its surroundings.
        QVERIFY2(shown.red() > 200 && shown.blue() < 80, qPrintable(shown.name()));
    }

    void saveUnderAnotherNameWritesAJpegThatLoadsBack()
    {
        // The quality is set to "300" through setup code 497.
        Fixture fixture(QStringLiteral("300"));
        auto viewer = fixture.openLayout(4);
        QVERIFY(viewer);
        // A background click shows the panel; box 0 is the first visible one.
        QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, QPoint(2, viewer->height() - 2));
        // A click on the window background shows the info panel, and the path box starts at
        // Title_Path.
        QVERIFY(viewer->Pan_W_Inf()->isVisible());
        QCOMPARE(viewer->Com_W_Path()->text(), fixture.folder.path());

        // Leading and trailing spaces are trimmed, so the file becomes "upper jaw.jpg".
        QTest::keyClicks(viewer->Text_W_File(), QStringLiteral("  upper jaw "));
        QTest::mouseClick(viewer->Com_W_Save(), Qt::LeftButton);
        const QString path = fixture.folder.path() + QStringLiteral("/upper jaw.jpg");
        QCOMPARE(fixture.asker.questions().size(), 1);
        // A successful save reports the full path in a single message.
        QCOMPARE(fixture.asker.questions()[0].text, QStringLiteral("화일 '%1'로 저장완료").arg(path));
        Picture loaded;
        QCOMPARE(loadPictureFile(path, loaded), 0);
        QCOMPARE(loaded.image().size(), QSize(400, 300));
        const QColor centre = loaded.image().pixelColor(200, 150);
        // JPEG is lossy, so the colour only has to fall within 12 of the original, while the size
        // must match exactly.
        QVERIFY(qAbs(centre.blue() - QColor(kColours[0]).blue()) < 12);
        QVERIFY(qAbs(centre.green() - QColor(kColours[0]).green()) < 12);
    }

    // A link or FIFO under the typed name is never written through or replaced.
    void saveUnderAnotherNameRefusesALinkOrAFifo()
    {
        Fixture fixture(QStringLiteral("300"));
        auto viewer = fixture.openLayout(1);
        QVERIFY(viewer);
        QVERIFY(viewer->Pan_W_Inf()->isVisible());
        QTemporaryDir elsewhere;
        const QString link = fixture.folder.path() + QStringLiteral("/linked.jpg");
        // The link points to a file that does not exist in another folder, so a write through the
        // link would create it.
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("victim.jpg")), link));
        const QString fifo = fixture.folder.path() + QStringLiteral("/pipe.jpg");
        // A named pipe stands where the saved file would go; a write to it would block or be lost.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString& name : {QStringLiteral("linked"), QStringLiteral("pipe")}) {
            fixture.asker.clear();
            viewer->Text_W_File()->clear();
            QTest::keyClicks(viewer->Text_W_File(), name);
            QTest::mouseClick(viewer->Com_W_Save(), Qt::LeftButton);
            // Each refused save gives exactly one message, which names the file and is not the
            // success text.
            QCOMPARE(fixture.asker.questions().size(), 1);
            const QString told = fixture.asker.questions()[0].text;
            QVERIFY2(told.contains(name + QStringLiteral(".jpg")) && !told.contains(QStringLiteral("저장완료")),
                     qPrintable(told));
        }
        // The link is still a link, its target was never created, and the pipe was not replaced by
        // a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("victim.jpg"))));
        QVERIFY(!QFileInfo(fifo).isFile());
    }

    void infoPanelIsReadableOnTheBlackWindow()
    {
        Fixture fixture;
        auto viewer = fixture.openLayout(1);
        QVERIFY(viewer);
        QVERIFY(viewer->Pan_W_Inf()->isVisible());
        QLabel* label = nullptr;
        for (QLabel* candidate : viewer->Pan_W_Inf()->findChildren<QLabel*>())
            if (candidate->text() == QStringLiteral("FileName"))
                label = candidate;
        QVERIFY(label);
        // Only the area of the "FileName" label is grabbed. Its background must be light on the
        // black window, and more than ten pixels must differ from it in lightness by over 100.
        const QImage shown = viewer->Pan_W_Inf()->grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = shown.pixelColor(1, 1);
        QVERIFY2(background.lightness() > 100, qPrintable(background.name()));
        // The caption's letters stand out from the panel.
        int contrasting = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                contrasting += qAbs(shown.pixelColor(x, y).lightness() - background.lightness()) > 100;
        QVERIFY(contrasting > 10);
    }

    void saveWritesTheFullPictureOfAFileShownSmall()
    {
        // A detailed 1600 × 1200 JPEG is loaded for viewing at 200 × 150, so the Picture holds
        // only reduced pixels.
        Fixture fixture(QStringLiteral("2"));
        const QSize full(1600, 1200);
        const QString source = fixture.folder.file(QStringLiteral("detail.jpg"));
        QVERIFY(test::writeDetailedJpeg(source, full));
        Picture loaded;
        QCOMPARE(loadPictureForView(source, loaded, QSize(200, 150)), 0);

        auto viewer = fixture.openLayout(3);
        QVERIFY(viewer);
        viewer->Leadshow(0)->setPicture(loaded);
        // The test waits until the box has built its view and painted it, then confirms that the
        // full pixels are still not held.
        QTRY_VERIFY(viewer->Leadshow(0)->viewBuilds() > 0);
        viewer->Leadshow(0)->grab(); // painted at box size
        QVERIFY(!loaded.fullPixelsHeld());
        QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, QPoint(2, viewer->height() - 2));
        QTest::keyClicks(viewer->Text_W_File(), QStringLiteral("detail copy"));
        // The save must write the full-size picture with its detail, not the reduced pixels shown
        // in the box.
        QTest::mouseClick(viewer->Com_W_Save(), Qt::LeftButton);

        Picture written;
        QCOMPARE(loadPictureFile(fixture.folder.file(QStringLiteral("detail copy.jpg")), written), 0);
        QCOMPARE(written.size(), full);
        QVERIFY(test::keepsFullDetail(written.image()));
    }

    void saveAsksForABlankNameAndReportsAFailedWrite()
    {
        Fixture fixture;
        auto viewer = fixture.openLayout(1);
        QVERIFY(viewer);
        // A name of spaces only is blank after trimming: one message mentions the missing name,
        // and no file is written.
        viewer->Text_W_File()->setText(QStringLiteral("   "));
        QTest::mouseClick(viewer->Com_W_Save(), Qt::LeftButton);
        // Nothing is written, and the user is told what is missing.
        QCOMPARE(fixture.asker.questions().size(), 1);
        QVERIFY(fixture.asker.questions()[0].text.contains(QStringLiteral("이름")));
        QCOMPARE(QDir(fixture.folder.path()).entryList({QStringLiteral("*.jpg")}).size(), 0);
        QVERIFY(viewer->isVisible());
        fixture.asker.clear();

        // A folder that does not exist makes the write fail. The message is not the success text,
        // and the viewer stays open.
        viewer->Com_W_Path()->setText(fixture.folder.file(QStringLiteral("missing folder")));
        viewer->Text_W_File()->setText(QStringLiteral("x"));
        QTest::mouseClick(viewer->Com_W_Save(), Qt::LeftButton);
        QCOMPARE(fixture.asker.questions().size(), 1);
        QVERIFY(!fixture.asker.questions()[0].text.isEmpty());
        QVERIFY(!fixture.asker.questions()[0].text.contains(QStringLiteral("저장완료")));
        QVERIFY(viewer->isVisible());

        viewer->Com_W_Path()->setText(fixture.folder.path());
        // The asker was not cleared after the failed write, so this refusal becomes question 2 and
        // carries the InvalidFilename text; nothing lands outside the folder.
        viewer->Text_W_File()->setText(QStringLiteral("../outside"));
        QTest::mouseClick(viewer->Com_W_Save(), Qt::LeftButton);
        QCOMPARE(fixture.asker.questions().size(), 2);
        QCOMPARE(fixture.asker.questions()[1].text, DecodeError(PictureError::InvalidFilename));
        QVERIFY(!QFile::exists(fixture.folder.file(QStringLiteral("../outside.jpg"))));
    }

    void saveFolderHoldsForThisOpeningOnly()
    {
        Fixture fixture;
        auto viewer = fixture.openLayout(1);
        QVERIFY(viewer);
        const QString titleFolder = fixture.workstation.globals.Title_Path;
        // The path button is disabled until a folder dialog is set.
        QVERIFY(!viewer->Com_W_Path()->isEnabled()); // no folder dialog linked yet
        QString seenByDialog;
        fixture.workstation.program.Call_Mode = 9;
        // While the dialog runs, Title_Path holds the path box's text and Call_Mode is 0. The
        // dialog's choice in Title_Path then goes into the path box.
        viewer->setFolderDialog([&] {
            seenByDialog = fixture.workstation.globals.Title_Path;
            QCOMPARE(fixture.workstation.program.Call_Mode, qint16(0));
            fixture.workstation.globals.Title_Path = QStringLiteral("/picked");
        });
        QVERIFY(viewer->Com_W_Path()->isEnabled());
        viewer->Com_W_Path()->setText(QStringLiteral("/before"));
        QTest::mouseClick(viewer->Com_W_Path(), Qt::LeftButton);
        QCOMPARE(seenByDialog, QStringLiteral("/before"));
        QCOMPARE(viewer->Com_W_Path()->text(), QStringLiteral("/picked"));
        // Afterwards Title_Path is back to its value from before the click, so the chosen folder
        // lasts only for this opening.
        QCOMPARE(fixture.workstation.globals.Title_Path, titleFolder);
    }

    void slideshowShowsTheSequenceWithCaptions()
    {
        Fixture fixture;
        fixture.workstation.globals.PicShow_Count = 3;
        frmPicShow viewer(fixture.workstation);
        for (int k = 0; k < 3; ++k)
            viewer.TempLead().insertCopy(k, solid(kColours[k], QSize(300 + 100 * k, 300)));
        viewer.Pic_Show();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Pic_Show starts Timer1 at 5000 ms. With more than one picture the panel stays hidden,
        // box 0 fills the window as the background, and ShowTemp starts on entry 0.
        QVERIFY(viewer.Timer1()->isActive());
        QCOMPARE(viewer.Timer1()->interval(), 5000);
        QVERIFY(!viewer.Pan_W_Inf()->isVisible());
        QCOMPARE(viewer.Leadshow(0)->geometry(), viewer.rect());
        QVERIFY(viewer.ShowTemp()->picture().samePictureAs(viewer.TempLead().at(0)));

        // These are the same centre and background walks that PicShowSequence gives for three
        // entries.
        const QList<int> centres{1, 2, 0, 1};
        const QList<int> backgrounds{0, 1, 0, 0};
        for (int tick = 0; tick < centres.size(); ++tick) {
            viewer.Timer1_Timer();
            QCOMPARE(viewer.windowTitle(), QString::number(centres[tick]));
            QVERIFY(viewer.ShowTemp()->picture().samePictureAs(viewer.TempLead().at(centres[tick])));
            QVERIFY(viewer.Leadshow(0)->picture().samePictureAs(viewer.TempLead().at(backgrounds[tick])));
            // The centre keeps the picture's proportions and stays centred.
            const QRect centre = viewer.ShowTemp()->geometry();
            // The centre stays within a pixel of the window's middle, and its width keeps the
            // entry's aspect within two pixels.
            QVERIFY(qAbs(centre.center().x() - viewer.rect().center().x()) <= 1);
            const double aspect = (300.0 + 100 * centres[tick]) / 300.0;
            QVERIFY(qAbs(centre.width() - centre.height() * aspect) <= 2);
        }
        // The test waits until the transition has finished before grabbing; the last tick put
        // entry 1 in the centre.
        QTRY_VERIFY(!viewer.ShowTemp()->isTransitionRunning());
        QCOMPARE(viewer.ShowTemp()->grab().toImage().pixelColor(centreOf(viewer.ShowTemp())), kColours[1]);

        // Mouse handling stays off: a right click does not close the slideshow.
        QTest::mouseClick(&viewer, Qt::RightButton, {}, QPoint(3, 3));
        // Mouse handling is off during the slideshow, so the right click leaves the window open.
        QVERIFY(viewer.isVisible());
    }

    void slideshowOfOneShowsThePanel()
    {
        Fixture fixture;
        fixture.workstation.globals.PicShow_Count = 1;
        frmPicShow viewer(fixture.workstation);
        viewer.TempLead().insertCopy(0, solid(Qt::gray));
        viewer.Pic_Show();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // With one picture the slideshow shows the panel, and a tick keeps the caption at entry 0.
        QVERIFY(viewer.Pan_W_Inf()->isVisible());
        viewer.Timer1_Timer();
        QCOMPARE(viewer.windowTitle(), QStringLiteral("0"));
    }

    void enterAndEscapeHideInEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("key");
        // Four states times three keys give twelve rows; the key code is written in hex in the row
        // name.
        for (const char* state : {"layout", "enlarged", "typing a name", "slideshow"})
            for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)})
                QTest::addRow("%s, key %x", state, key) << QString::fromLatin1(state) << key;
    }
    void enterAndEscapeHideInEveryState()
    {
        QFETCH(QString, state);
        QFETCH(int, key);
        Fixture fixture;
        std::unique_ptr<frmPicShow> viewer;
        if (state == QLatin1String("slideshow")) {
            fixture.workstation.globals.PicShow_Count = 2;
            viewer = std::make_unique<frmPicShow>(fixture.workstation);
            viewer->TempLead().insertCopy(0, solid(Qt::red));
            viewer->TempLead().insertCopy(1, solid(Qt::blue));
            viewer->Pic_Show();
            viewer->show();
            QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        } else {
            viewer = fixture.openLayout(state == QLatin1String("typing a name") ? 1 : 3);
            QVERIFY(viewer);
        }
        QWidget* target = viewer.get();
        if (state == QLatin1String("enlarged"))
            QTest::mouseClick(viewer->Leadshow(1), Qt::LeftButton, {}, centreOf(viewer->Leadshow(1)));
        if (state == QLatin1String("typing a name")) {
            // The window is activated and the name box focused, so the key reaches the line edit
            // first.
            viewer->activateWindow();
            viewer->Text_W_File()->setFocus();
            target = viewer->Text_W_File();
        }
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(!viewer->isVisible());
    }

    void rightClickOnTheBackgroundClosesWhenNothingIsEnlarged()
    {
        Fixture fixture;
        auto viewer = fixture.openLayout(2);
        QVERIFY(viewer);
        // The first right click only ends the enlargement; the second, with nothing enlarged,
        // closes the viewer.
        QTest::mouseClick(viewer->Leadshow(0), Qt::LeftButton, {}, centreOf(viewer->Leadshow(0)));
        QVERIFY(viewer->isEnlarged());
        QTest::mouseClick(viewer.get(), Qt::RightButton, {}, QPoint(2, viewer->height() - 2));
        QVERIFY(!viewer->isEnlarged());
        QVERIFY(viewer->isVisible());
        QTest::mouseClick(viewer.get(), Qt::RightButton, {}, QPoint(2, viewer->height() - 2));
        QVERIFY(!viewer->isVisible());
    }

    void showPicturesCommandShowsFilesAndTheirErrors()
    {
        Fixture fixture;
        const QString good = fixture.folder.file(QStringLiteral("good.jpg"));
        const QString tiny = fixture.folder.file(QStringLiteral("tiny.jpg"));
        const QString huge = fixture.folder.file(QStringLiteral("huge.jpg"));
        const QString broken = fixture.folder.file(QStringLiteral("broken.jpg"));
        QCOMPARE(savePictureJpeg(solid(Qt::darkGreen), good, 20), 0);
        QCOMPARE(savePictureJpeg(solid(Qt::white, QSize(1, 1)), tiny, 20), 0);
        // An 8-bit grey picture of 12000 × 9000 makes a very large file, which the command must
        // still cope with.
        QImage grey(12000, 9000, QImage::Format_Grayscale8);
        grey.fill(90);
        QCOMPARE(savePictureJpeg(Picture(grey), huge, 60), 0);
        // Assigning an empty image releases the large buffer once it has been saved.
        grey = QImage();
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds a few header bytes followed by text, so it cannot be decoded as a
        // picture.
        file.write("\xFF\xD8\xFF\xE0 not really a picture");
        file.close();

        const QString shot = fixture.folder.file(QStringLiteral("shot.png"));
        const QStringList files{good, broken, tiny, huge, fixture.folder.file(QStringLiteral("missing.jpg"))};
        // Without the slideshow all five files count, failures included. The result goes to a
        // screenshot file, and no message is asked.
        QCOMPARE(showPicturesCommand(fixture.workstation, files, false, shot), 0);
        QCOMPARE(fixture.workstation.globals.PicShow_Count, qint16(5));
        const QImage screen(shot);
        QVERIFY(!screen.isNull());
        QVERIFY(fixture.asker.questions().isEmpty());

        const QString slides = fixture.folder.file(QStringLiteral("slides.png"));
        // In the slideshow only three of the five files remain, and each file that failed is
        // reported in its own message.
        QCOMPARE(showPicturesCommand(fixture.workstation, files, true, slides), 0);
        QVERIFY(!QImage(slides).isNull());
        QCOMPARE(fixture.workstation.globals.PicShow_Count, qint16(3));
        QCOMPARE(fixture.asker.questions().size(), 2); // the broken and the missing file
        QVERIFY(fixture.asker.questions()[1].text.endsWith(DecodeError(PictureError::FileNotFound)));

        // A slideshow in which no file loads returns 1.
        QCOMPARE(showPicturesCommand(fixture.workstation, {broken}, true, slides), 1);
    }

    void showPicturesCommandTellsWhyABoxIsEmpty()
    {
        Fixture fixture;
        frmPicShow* seen = nullptr;
        QString boxText;
        // Looks into the viewer once the command shows it modally, then closes it.
        QTimer look;
        // Without a screenshot path the command shows the viewer modally. This 10 ms timer finds
        // that viewer, reads box 0's empty text and presses Escape, so the command can return.
        connect(&look, &QTimer::timeout, [&] {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows)
                if (auto* viewer = qobject_cast<frmPicShow*>(window); viewer && viewer->isVisible()) {
                    seen = viewer;
                    boxText = viewer->Leadshow(0)->emptyText();
                    QTest::keyClick(viewer, Qt::Key_Escape);
                }
        });
        look.start(10);
        QCOMPARE(showPicturesCommand(fixture.workstation, {fixture.folder.file(QStringLiteral("gone.jpg"))}, false),
                 0);
        QVERIFY(seen);
        // The empty box explains itself: the text starts with the FileNotFound message and names
        // the missing file.
        QVERIFY(boxText.startsWith(DecodeError(PictureError::FileNotFound)));
        QVERIFY(boxText.contains(QStringLiteral("gone.jpg")));
    }
};

QTEST_MAIN(PicShowWindowTest)
#include "test_picshow_window.moc"

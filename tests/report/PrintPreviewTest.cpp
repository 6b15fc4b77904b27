/*
 * Drives the sheet print preview window through its toolbar, as a user would, and checks what it
 * shows and what it writes to disk. One workstation is built for all tests over a temporary data
 * folder that holds the toolbar pictures. A scripted asker answers every prompt, and init empties
 * it so each test counts only its own questions. Each test builds a sheet and opens a preview on
 * it with open. It then clicks toolbar columns and reads back the page counter, the button states
 * and pictures, the view's zoom and painting counters, and any PDF files written.
 */
#include "platform/ask/ScriptedAsker.h"
#include "report/PreviewModule.h"
#include "report/SampleSheet.h"
#include "report/frmSpreadPreview.h"
#include "report/pagesetup.h"
#include "support/PagedSheet.h"
#include "support/PdfProbe.h"
#include "support/TempFolder.h"
#include "widgets/SheetPreviewView.h"
#include "workstation/DemoToolbarPictures.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using namespace ortivue;
using namespace ortivue::test;

class PrintPreviewTest : public QObject {
    Q_OBJECT

    TempFolder data_;
    // Passed to the workstation, so every prompt and message from a preview comes here. Inputs and
    // answers queued on it reply to those prompts, and each input request and question is recorded
    // for the checks.
    ScriptedAsker asker_;
    // Built once in initTestCase, after the toolbar pictures are in place; every preview window is
    // created on it.
    std::unique_ptr<Workstation> workstation_;

    // Creates a preview for the sheet, shows it and waits until it is exposed, so that grabbing
    // and painting in the caller see a laid-out window. Only the sheet's address is stored in
    // SourceSpread, so the sheet must outlive the returned window.
    std::unique_ptr<frmSpreadPreview> open(Sheet& sheet)
    {
        auto preview = std::make_unique<frmSpreadPreview>(*workstation_);
        preview->SourceSpread = &sheet;
        preview->show();
        // On failure QVERIFY does a bare return, which cannot leave a function that returns a
        // window. The check therefore runs inside a lambda that is called at once: a failed wait
        // is recorded and the window is still returned.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(preview.get())); }();
        return preview;
    }

    // col is one of the preview's column constants, such as NextCol; it picks the toolbar button
    // that is clicked.
    void click(frmSpreadPreview& preview, int col) { QTest::mouseClick(preview.toolbarButton(col), Qt::LeftButton); }

    // The picture property names the bitmap a button currently shows, for example RIGHT.BMP when
    // Next is enabled and RIGHTDIS.BMP when it is disabled.
    static QString pictureOf(frmSpreadPreview& preview, int col)
    {
        return preview.toolbarButton(col)->property("picture").toString();
    }

private slots:
    // Writes the demo toolbar pictures into a background folder inside the data folder and reports
    // the writer's error text if that fails. It then builds the shared workstation on that folder.
    void initTestCase()
    {
        QVERIFY(QDir(data_.path()).mkpath(QStringLiteral("background")));
        QString error;
        QVERIFY2(writeDemoToolbarPictures(data_.file(QStringLiteral("background")), error), qPrintable(error));
        workstation_ = std::make_unique<Workstation>(data_.path(), asker_);
    }

    // Drops the previous test's queued replies and recorded questions, so counts such as
    // questions().size() start at zero.
    void init() { asker_.clear(); }

    // With one page, Next and Previous are both off, have no tooltip and show the disabled
    // pictures. The other four buttons have text, a matching tooltip and an icon.
    void onePageSheetOpensWithBothPagingButtonsLocked()
    {
        Sheet sheet = sampleReportSheet({sampleCameraPicture({400, 300}, 1)});
        auto preview = open(sheet);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Sample Picture 미리보기 출력"));
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 1 of 1"));
        QCOMPARE(preview->pageCountCell()->toolTip(), QStringLiteral("Page 1 of 1"));
        for (int col : {frmSpreadPreview::NextCol, frmSpreadPreview::PreviousCol}) {
            QVERIFY(!preview->toolbarButton(col)->isEnabled());
            QVERIFY(preview->toolbarButton(col)->toolTip().isEmpty());
        }
        QCOMPARE(pictureOf(*preview, frmSpreadPreview::NextCol), QStringLiteral("RIGHTDIS.BMP"));
        QCOMPARE(pictureOf(*preview, frmSpreadPreview::PreviousCol), QStringLiteral("LEFTDIS.BMP"));
        const QStringList texts = {QStringLiteral("Zoom"), QStringLiteral("Print"), QStringLiteral("Setup"),
                                   QStringLiteral("Close")};
        const int cols[] = {frmSpreadPreview::ZoomCol, frmSpreadPreview::PrintCol, frmSpreadPreview::SetupCol,
                            frmSpreadPreview::CloseCol};
        // cols and texts are paired by index, so both lists must keep the same order.
        for (int i = 0; i < 4; ++i) {
            QToolButton* button = preview->toolbarButton(cols[i]);
            QCOMPARE(button->text(), texts.at(i));
            QCOMPARE(button->toolTip(), texts.at(i));
            QVERIFY(button->isEnabled());
            QVERIFY(!button->icon().isNull());
        }
        // The page is painted: white paper and the title row's grey 224 on the dark ground.
        const QImage shot = preview->preview()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Only exact matches in RGB32 are counted, so blended edge pixels are left out. The
        // thresholds ask only that paper and title fill are present in bulk: more than 10000 white
        // pixels is more than a 100 by 100 patch.
        int white = 0;
        int titleGrey = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                white += pixel == qRgb(255, 255, 255);
                titleGrey += pixel == qRgb(224, 224, 224);
            }
        }
        QVERIFY(white > 10000);
        QVERIFY(titleGrey > 500);
        QCOMPARE(preview->preview()->paintedPageCount(), 1);
        // Close hides the window and clears SourceSpread, so the window no longer points at the
        // sheet.
        QTest::mouseClick(preview->toolbarButton(frmSpreadPreview::CloseCol), Qt::LeftButton);
        QVERIFY(!preview->isVisible());
        QCOMPARE(preview->SourceSpread, nullptr);
    }

    // With three pages and one page per screen, each click moves one page, and each paging button
    // turns off at its own end.
    void pagingOneAtATime()
    {
        Sheet sheet = sheetOfPages(3);
        auto preview = open(sheet);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 1 of 3"));
        QVERIFY(preview->toolbarButton(frmSpreadPreview::NextCol)->isEnabled());
        QCOMPARE(pictureOf(*preview, frmSpreadPreview::NextCol), QStringLiteral("RIGHT.BMP"));
        click(*preview, frmSpreadPreview::NextCol);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 2 of 3"));
        QVERIFY(preview->toolbarButton(frmSpreadPreview::PreviousCol)->isEnabled());
        QCOMPARE(pictureOf(*preview, frmSpreadPreview::PreviousCol), QStringLiteral("LEFT.BMP"));
        click(*preview, frmSpreadPreview::NextCol);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 3 of 3"));
        QVERIFY(!preview->toolbarButton(frmSpreadPreview::NextCol)->isEnabled());
        click(*preview, frmSpreadPreview::PreviousCol);
        click(*preview, frmSpreadPreview::PreviousCol);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 1 of 3"));
        QVERIFY(!preview->toolbarButton(frmSpreadPreview::PreviousCol)->isEnabled());
        QVERIFY(preview->toolbarButton(frmSpreadPreview::NextCol)->isEnabled());
    }

    // With four pages per screen, each click moves four pages: from page 1 to 5, then to 9, whose
    // screen shows page 9 alone, and back through 5 to 1.
    void pagingFourPagesAtATime()
    {
        Sheet sheet = sheetOfPages(9);
        auto preview = open(sheet);
        PreviewModule::SetPreviewZoom(*preview->preview(), 12); // "Four Pages": 2 across, 2 down
        QCOMPARE(preview->preview()->pagesPerScreen(), 4);
        click(*preview, frmSpreadPreview::NextCol);
        QCOMPARE(preview->preview()->pageCurrent(), 5);
        // Pages 5 to 8 are on the screen; page 9 is still to come.
        QVERIFY(preview->toolbarButton(frmSpreadPreview::NextCol)->isEnabled());
        click(*preview, frmSpreadPreview::NextCol);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 9 of 9"));
        QVERIFY(!preview->toolbarButton(frmSpreadPreview::NextCol)->isEnabled());
        click(*preview, frmSpreadPreview::PreviousCol);
        QCOMPARE(preview->preview()->pageCurrent(), 5);
        click(*preview, frmSpreadPreview::PreviousCol);
        QCOMPARE(preview->preview()->pageCurrent(), 1);
        QVERIFY(!preview->toolbarButton(frmSpreadPreview::PreviousCol)->isEnabled());
    }

    // The zoom index left by an earlier preview is reset when a preview opens. Index 3 is stored
    // back into the globals and the view shows 75 percent, not the earlier multi-page layout.
    void everyLoadStartsAtSeventyFivePercent()
    {
        Sheet sheet = sheetOfPages(2);
        workstation_->globals.PreviewZoomIndex = 10; // "Two Pages" chosen in an earlier preview
        auto preview = open(sheet);
        QCOMPARE(workstation_->globals.PreviewZoomIndex, qint16(3));
        QCOMPARE(preview->preview()->viewKind(), SheetPreviewView::Percentage);
        QCOMPARE(preview->preview()->zoomPercentage(), 75);
    }

    // The Zoom button doubles the page scale that the view had at opening.
    void zoomEnlargesThePage()
    {
        Sheet sheet = sheetOfPages(1);
        auto preview = open(sheet);
        const double before = preview->preview()->pageScale();
        click(*preview, frmSpreadPreview::ZoomCol);
        QCOMPARE(preview->preview()->zoomState(), 3);
        QCOMPARE(preview->preview()->pageScale(), before * 2);
    }

    // The page setup dialog is modal, so the Setup click blocks inside its event loop. The
    // zero-delay timer queued first runs inside that loop, finds the dialog as the active modal
    // widget, sets landscape and the two-page zoom, and accepts. Without the timer the click would
    // never return.
    void setupFromThePreviewChangesPagesAndZoom()
    {
        Sheet sheet = sheetOfPages(3);
        auto preview = open(sheet);
        QTimer::singleShot(0, this, [] {
            auto* setup = qobject_cast<pagesetup*>(QApplication::activeModalWidget());
            QVERIFY(setup);
            setup->porientation[1]->setChecked(true); // landscape: each 700-point row is cut to a page
            setup->Combo1->setCurrentIndex(10);       // "Two Pages"
            setup->accept();
        });
        click(*preview, frmSpreadPreview::SetupCol);
        // Landscape is stored on the sheet itself as orientation 2, and the chosen index 10 is
        // kept in the workstation globals. The view switches to a two-across layout of several
        // pages while the count stays at 3.
        QCOMPARE(sheet.print.orientation, qint16(2));
        QCOMPARE(workstation_->globals.PreviewZoomIndex, qint16(10));
        QCOMPARE(preview->preview()->viewKind(), SheetPreviewView::MultiplePages);
        QCOMPARE(preview->preview()->pagesAcross(), 2);
        QCOMPARE(preview->pageCountCell()->text(), QStringLiteral("Page 1 of 3"));
    }

    // Saving to PDF asks once for a file name, filled in with the default path. It writes both
    // pictures and the sheet's text, then shows one message that contains the saved path.
    void saveAsPdfWritesTheSheet()
    {
        Sheet sheet = sampleReportSheet({sampleCameraPicture({800, 600}, 1), sampleCameraPicture({800, 600}, 2)});
        auto preview = open(sheet);
        preview->setPdfName(QStringLiteral("10023"), QDate(2026, 12, 13));
        // The default path lies in a pdf folder of the data folder. Its file name is the number
        // given to setPdfName, an underscore, and the date's digits.
        const QString expected = QDir(data_.file(QStringLiteral("pdf"))).filePath(QStringLiteral("10023_20261213.pdf"));
        QCOMPARE(preview->defaultPdfPath(), expected);
        asker_.queueInput(expected);
        QTest::mouseClick(preview->pdfButton(), Qt::LeftButton);
        QCOMPARE(asker_.inputRequests().size(), 1);
        QCOMPARE(asker_.inputRequests().first().initialText, expected);
        QCOMPARE(PdfProbe::imageCount(expected), 2);
        QVERIFY(PdfProbe::text(expected).contains(QStringLiteral("홍길동")));
        QCOMPARE(asker_.questions().size(), 1); // "saved"
        QVERIFY(asker_.questions().first().text.contains(expected));

        // Saving again over the file asks first; No leaves the file alone.
        asker_.clear();
        asker_.queueInput(expected);
        asker_.queueAnswer(AskAnswer::No);
        // The modification time taken before the second save shows that the file was not
        // rewritten. saveAsPdf is called directly here, and the one recorded question is the
        // overwrite prompt, answered by the queued No.
        const QDateTime written = QFileInfo(expected).lastModified();
        preview->saveAsPdf();
        QCOMPARE(asker_.questions().size(), 1);
        QCOMPARE(QFileInfo(expected).lastModified(), written);
    }

    // The name typed in "PDF로 저장" may point anywhere: a FIFO or a link there is refused
    // before any question, and a new folder for the PDF is the clinic's only.
    void saveAsPdfRefusesSpecialPlacesAndMakesPatientFolders()
    {
        Sheet sheet = sampleReportSheet({});
        auto preview = open(sheet);
        TempFolder outside;
        const QString fifo = outside.file(QStringLiteral("pipe.pdf"));
        // mkfifo returns 0 on success; the pipe is readable and writable by its owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = outside.file(QStringLiteral("link.pdf"));
        // The link points at a target that does not exist, so a write that followed it would
        // create target.pdf.
        QVERIFY(QFile::link(outside.file(QStringLiteral("target.pdf")), link));
        // For each place, the only question is the refusal that names the place; no overwrite
        // prompt comes first, and no answer is queued.
        for (const QString& place : {fifo, link}) {
            asker_.clear();
            asker_.queueInput(place);
            preview->saveAsPdf();
            QCOMPARE(asker_.questions().size(), 1);
            QVERIFY2(asker_.questions().first().text.contains(place), qPrintable(asker_.questions().first().text));
        }
        // Afterwards the pipe is still not a regular file, the link is still a link, and its
        // target was never created.
        QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(link).isSymLink());
        QVERIFY(!QFile::exists(outside.file(QStringLiteral("target.pdf"))));

        asker_.clear();
        // A umask of 022 is set for the save and restored afterwards, so the modes checked below
        // do not depend on the runner's own mask. Under 022 a new folder would allow 0755, yet the
        // folder comes out 0750 and the file 0640.
        const mode_t mask = ::umask(022);
        // The visits folder does not exist yet, so the save must create it.
        const QString fresh = outside.file(QStringLiteral("visits/10023.pdf"));
        asker_.queueInput(fresh);
        preview->saveAsPdf();
        ::umask(mask);
        QVERIFY(PdfProbe::text(fresh).contains(QStringLiteral("홍길동")));
        QCOMPARE(QFileInfo(outside.file(QStringLiteral("visits"))).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        QCOMPARE(QFileInfo(fresh).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                     QFileDevice::ReadGroup);
    }

    // The first grab paints one page. A repaint gives an identical image and the count stays at 1.
    // After the switch to index 2 and another grab, the count is still 1.
    void picturesAreScaledOncePerZoom()
    {
        Sheet sheet = sampleReportSheet({sampleCameraPicture({1600, 1200}, 1)});
        auto preview = open(sheet);
        SheetPreviewView* view = preview->preview();
        const QImage first = view->grab().toImage();
        QCOMPARE(view->paintedPageCount(), 1);
        view->viewport()->repaint();
        QCOMPARE(view->grab().toImage(), first);
        QCOMPARE(view->paintedPageCount(), 1);
        PreviewModule::SetPreviewZoom(*view, 2);
        view->grab();
        QCOMPARE(view->paintedPageCount(), 1); // the 75 % page was dropped for the 100 % one
    }
};

QTEST_MAIN(PrintPreviewTest)
#include "PrintPreviewTest.moc"

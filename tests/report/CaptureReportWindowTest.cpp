/*
 * Drives the capture report window through the capture window it opens from, checking which report
 * form appears for how many slots are selected, how the title and saved forms go to and from their
 * files, and what printing puts into a PDF. Each test gets a fresh temporary folder, a workstation
 * with a setup database, and a device settings file. openCapture fills slot pictures and the
 * shared CaptureState, then the capture window's Report button builds the report through the
 * showReport link. ScriptedAsker stands in for every prompt and message box. Modal dialogs are
 * handled by zero-delay timers that fire inside their event loops.
 */
#include "app/WindowDirectory.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmCaptureOnly.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PicturePreview.h"
#include "platform/sheet/SheetFile.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "report/ReportFiles.h"
#include "report/frmCaptureReport.h"
#include "report/frmSpreadPreview.h"
#include "support/DetailedPicture.h"
#include "support/PdfProbe.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"
#include "widgets/PictureBox.h"
#include "widgets/SheetPreviewView.h"
#include "workstation/Workstation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ortivue;
using namespace ortivue::test;

namespace {

// A solid-colour 640x480 picture, so each filled slot has something distinct to lay out and print.
Picture plain(QColor colour)
{
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a comparison with expected bytes
    // fails instead of aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Evaluated once at static initialisation, in the same yyyy-MM-dd form that the footer's "Date :"
// text is expected to carry.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

} // namespace

// The report opened from the real capture window, whose slots hold the pictures.
class CaptureReportWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempFolder> folder_;
    // Answers queued here are given back in order to the code under test, and every question and
    // input request is recorded for the checks.
    ScriptedAsker asker_;
    std::unique_ptr<Workstation> workstation_;
    StandardDeviceRegistry devices_{StandardDeviceRegistry::V4l2::Exclude};
    std::unique_ptr<QSettings> deviceSettings_;
    // Declared before report_, so the report, which is built from a reference to this window, is
    // destroyed first even when the members are destroyed in reverse order.
    std::unique_ptr<frmCaptureOnly> capture_;
    // Set only by the showReport link that the capture window calls from its Report button.
    std::unique_ptr<frmCaptureReport> report_;

    QString dataFile(const QString& name) const { return folder_->file(name); }

    // The capture window with `selected` slots filled and selected, memos and titles set.
    frmCaptureOnly& openCapture(const QList<int>& selected)
    {
        frmCaptureOnly::Links links;
        // The report is built with the same workstation and capture window and is shown without a
        // modal loop, so the test can go on driving it after the click returns.
        links.showReport = [this] {
            report_ = std::make_unique<frmCaptureReport>(*workstation_, *capture_);
            report_->show();
        };
        capture_ = std::make_unique<frmCaptureOnly>(*workstation_, devices_, *deviceSettings_, links);
        capture_->show();
        CaptureState& state = workstation_->capture;
        state.Cur_Name = QStringLiteral("홍길동");
        state.Cur_ChtNo = QStringLiteral("12345");
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // Colours cycle with the position in `selected`, not with the slot number, so slots {5,
        // 12} are red and green.
        for (int j = 0; j < selected.size(); ++j) {
            const int slot = selected.at(j);
            capture_->setSlotPicture(slot, plain(colours[j % 4]));
            state.Pic_In[slot] = kTrue;
            state.Pic_Sel[slot] = kTrue;
            // Each selected slot gets the same sub title, a title ending in its slot number, and a
            // two-line memo, which the layout and PDF checks below look for.
            state.Pic_Sub[slot] = QStringLiteral("상악");
            state.Pic_Title[slot] = QStringLiteral("정면%1").arg(slot);
            state.Pic_Mm[slot] = QStringLiteral("소견 %1\n다음 줄").arg(slot);
        }
        return *capture_;
    }

    frmCaptureReport& openReport(const QList<int>& selected)
    {
        frmCaptureOnly& capture = openCapture(selected);
        QAbstractButton* button = capture.CaptureCom(frmCaptureOnly::Report);
        // QVERIFY returns from the enclosing function on failure, which only compiles in a void
        // function, so the checks run in a lambda. A failure then still reaches the return of
        // *report_, which is null if the report never opened.
        [&] {
            QVERIFY(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(report_);
            QVERIFY(QTest::qWaitForWindowExposed(report_.get()));
        }();
        return *report_;
    }

    // The report is closed before it is destroyed, so its close handling, including writing the
    // title file, runs before the capture window goes away.
    void closeAll()
    {
        if (report_)
            report_->close();
        report_.reset();
        capture_.reset();
    }

    // The title cell is row 2, column 4 on form 0 and column 3 on forms 1 to 3.
    QString titleOf(int form) { return report_->reportSpread(form).text(2, form == 0 ? 4 : 3); }

private slots:
    void init()
    {
        folder_ = std::make_unique<TempFolder>();
        asker_.clear();
        workstation_ = std::make_unique<Workstation>(folder_->path(), asker_);
        // The setup values written here include the folder path, and they come back in the report
        // footer and its "Report By" line.
        writeSetupDatabase(workstation_->db(), dataFile(QStringLiteral("setup.mdb")),
                           {{40, folder_->path()},
                            {6, QStringLiteral("오르티뷰 치과")},
                            {10, QStringLiteral("02-555-0100")},
                            {11, QStringLiteral("김민수")}});
        // startUp runs after the setup database exists, so it reads these values.
        workstation_->startUp();
        deviceSettings_ = std::make_unique<QSettings>(dataFile(QStringLiteral("device.ini")), QSettings::IniFormat);
    }
    void cleanup()
    {
        // Windows go before the workstation they refer to, and the folder is removed last.
        closeAll();
        workstation_.reset();
        folder_.reset();
    }

    void opensOnTheFormForTheSelectedCount_data()
    {
        // Rows map the selected count to a form: none or one picture uses form 0, two use form 1,
        // three form 2, and four form 3.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("form");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("one") << QList<int>{3} << 0;
        QTest::newRow("two") << QList<int>{5, 12} << 1;
        QTest::newRow("three") << QList<int>{1, 2, 9} << 2;
        QTest::newRow("four") << QList<int>{1, 2, 3, 4} << 3;
    }
    void opensOnTheFormForTheSelectedCount()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, form);
        frmCaptureReport& report = openReport(selected);
        QCOMPARE(report.windowTitle(), QStringLiteral("Report"));
        QCOMPARE(report.visibleForm(), form);
        QVERIFY(report.ribbon(form)->isChecked());
        QCOMPARE(report.view()->sheet(), &report.reportSpread(form));
        // The first three commands, indices 0 to 2, are hidden on every form.
        for (int hidden = 0; hidden <= 2; ++hidden)
            QVERIFY(!report.command(frmCaptureReport::Command(hidden))->isVisible());
        QCOMPARE(report.command(frmCaptureReport::Printing)->text(), QStringLiteral("Printing...."));
        QCOMPARE(report.command(frmCaptureReport::Exit)->text(), QStringLiteral("E x i t"));

        const Sheet& sheet = report.reportSpread(form);
        // With nothing selected, the patient line keeps only its label and no picture cells are
        // checked.
        if (selected.isEmpty()) {
            QCOMPARE(sheet.text(4, 2), QStringLiteral("Patient Name :"));
            return;
        }
        QCOMPARE(sheet.text(4, 2), QStringLiteral("Patient Name : 홍길동    ChtNo : 12345"));
        // Form 0 places its single picture at column 4; the multi-picture forms start at column 2.
        const int firstPictureCol = form == 0 ? 4 : 2;
        QVERIFY(sheet.cell(6, firstPictureCol).picture.holdsPicture());
        QCOMPARE(sheet.text(7, firstPictureCol), QStringLiteral("Sub Title : 상악 정면%1").arg(selected.first()));
        // Forms 0 and 1 put the footer on row 35, forms 2 and 3 on row 38.
        const int footerRow = form < 2 ? 35 : 38;
        QCOMPARE(sheet.text(footerRow, 2), QStringLiteral("오르티뷰 치과   Tel : 02-555-0100   Date : ") + kToday);

        // Another ribbon shows its own form.
        const int other = (form + 1) % 4;
        QTest::mouseClick(report.ribbon(other), Qt::LeftButton);
        QCOMPARE(report.visibleForm(), other);
        QCOMPARE(report.view()->sheet(), &report.reportSpread(other));
    }

    // In the composed program the capture window's button opens the report modally.
    void captureWindowButtonOpensTheReportModally()
    {
        // Goes through the composed program's window directory, whose Report button opens the
        // report modally rather than through a showReport link.
        WindowDirectory directory(
            *workstation_, std::make_unique<QSettings>(dataFile(QStringLiteral("devices.ini")), QSettings::IniFormat));
        frmCaptureOnly& capture = directory.captureWindow().show();
        capture.setSlotPicture(3, plain(Qt::red));
        workstation_->capture.Pic_In[3] = kTrue;
        workstation_->capture.Pic_Sel[3] = kTrue;
        // Two selected slots, 3 and 7, call for form 1. Slot 7 is selected without its Pic_In flag
        // being set.
        workstation_->capture.Pic_Sel[7] = kTrue;
        capture.setSlotPicture(7, plain(Qt::blue));
        int shownForm = -1;
        // The click below blocks in the report's modal loop; this zero-delay timer runs inside
        // that loop, records the form on show and closes the report so the click returns.
        QTimer::singleShot(0, this, [&] {
            if (auto* report = qobject_cast<frmCaptureReport*>(QApplication::activeModalWidget())) {
                shownForm = report->visibleForm();
                report->close();
            }
        });
        QAbstractButton* button = capture.CaptureCom(frmCaptureOnly::Report);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shownForm, 1);
    }

    void titleComesFromItsFileChangesByRightClickAndIsWrittenOnClosing()
    {
        QFile ini(ReportFiles::titlePath(folder_->path()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Surrounding spaces and the CRLF ending are expected to be trimmed from the title read
        // for all four forms.
        ini.write("  구강 소견서 \r\n");
        ini.close();
        frmCaptureReport& report = openReport({1});
        for (int form = 0; form < 4; ++form)
            QCOMPARE(titleOf(form), QStringLiteral("구강 소견서"));

        // An all-blank answer leaves the title unchanged. The prompt and caption of the single
        // request are checked next.
        asker_.queueInput(QStringLiteral("   "));
        QTest::mouseClick(report.view()->viewport(), Qt::RightButton, {}, QPoint(50, 50));
        QCOMPARE(asker_.inputRequests().size(), 1);
        QCOMPARE(asker_.inputRequests().first().prompt, QStringLiteral("변경 할 제목을 입력하세요"));
        QCOMPARE(asker_.inputRequests().first().title, QStringLiteral("소견서 타이틀"));
        QCOMPARE(titleOf(2), QStringLiteral("구강 소견서"));

        // A real answer is trimmed and set on every form, not only on the one shown.
        asker_.queueInput(QStringLiteral("  치주 소견서 "));
        QTest::mouseClick(report.view()->viewport(), Qt::RightButton, {}, QPoint(50, 50));
        for (int form = 0; form < 4; ++form)
            QCOMPARE(titleOf(form), QStringLiteral("치주 소견서"));

        QTest::keyClick(&report, Qt::Key_Escape);
        QVERIFY(!report.isVisible());
        // Closing writes the title back as UTF-8 with a CRLF ending.
        QCOMPARE(readAll(ReportFiles::titlePath(folder_->path())), QStringLiteral("치주 소견서\r\n").toUtf8());
    }

    void formWriteSavesTheVisibleFormWhichLaysOutTheNextReport()
    {
        frmCaptureReport& report = openReport({1, 2, 3});
        // A heading typed on form 2 before saving is what should carry over to the next report.
        report.reportSpread(2).setText(12, 2, QStringLiteral("[소견]"));
        QTest::mouseClick(report.command(frmCaptureReport::FormWriteCommand), Qt::LeftButton);
        QCOMPARE(asker_.questions().size(), 1);
        QCOMPARE(asker_.questions().first().text, QStringLiteral("폼 저장 완료"));
        const QString saved = ReportFiles::formPath(folder_->path(), 2);
        Sheet onDisk;
        // SheetFile::load reports success with an empty error string. The saved file holds this
        // patient's line and picture as well.
        QCOMPARE(SheetFile::load(saved, onDisk), QString());
        QCOMPARE(onDisk.text(4, 2), QStringLiteral("Patient Name : 홍길동    ChtNo : 12345"));
        QVERIFY(onDisk.cell(6, 2).picture.holdsPicture());
        closeAll();

        // After a restart, another patient on the same form: the saved heading stays,
        // the earlier patient's data does not.
        workstation_->capture = CaptureState();
        openCapture({4, 6, 8});
        // Set after openCapture, overriding the name it filled in, so the patient line shows the
        // new patient.
        workstation_->capture.Cur_Name = QStringLiteral("이영희");
        QTest::mouseClick(capture_->CaptureCom(frmCaptureOnly::Report), Qt::LeftButton);
        const Sheet& form = report_->reportSpread(2);
        QCOMPARE(form.text(12, 2), QStringLiteral("[소견]"));
        QCOMPARE(form.text(4, 2), QStringLiteral("Patient Name : 이영희    ChtNo : 12345"));
        QCOMPARE(form.text(7, 2), QStringLiteral("Sub Title : 상악 정면4"));
        // The first memo line of slot 4 lands on row 14 with two leading spaces. The second line
        // is not checked.
        QCOMPARE(form.text(14, 2), QStringLiteral("  소견 4"));
    }

    void formWriteThatFailsSaysWhy()
    {
        frmCaptureReport& report = openReport({1});
        // A folder where the file belongs: the save cannot replace it.
        QVERIFY(QDir().mkpath(ReportFiles::formPath(folder_->path(), 0)));
        QTest::mouseClick(report.command(frmCaptureReport::FormWriteCommand), Qt::LeftButton);
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY(asker_.questions().first().text != QStringLiteral("폼 저장 완료"));
        QVERIFY(asker_.questions().first().text.contains(QStringLiteral("CapReport0")));
    }

    void damagedSavedFormIsNamedAndLeftUntouched()
    {
        const QString path = ReportFiles::formPath(folder_->path(), 1);
        // Cut off in the middle of the cell list, so it cannot be parsed.
        const QByteArray damaged = "{\"format\": \"ortivue-sheet\", \"version\": 1, \"cells\": [";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        frmCaptureReport& report = openReport({5, 12});
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY(asker_.questions().first().text.contains(QStringLiteral("CapReport1")));
        // Loading the damaged form only reports it by name and leaves its bytes exactly as
        // written. The report still lays out the current pictures, with slot 12, the second
        // selected, titled at column 4.
        QCOMPARE(readAll(path), damaged);
        QCOMPARE(report.reportSpread(1).text(7, 4), QStringLiteral("Sub Title : 상악 정면12"));
    }

    void closingWithAnUnwritableTitleFileSaysSoAndCloses()
    {
        frmCaptureReport& report = openReport({1});
        // With a directory at the title path, Exit still closes the report and reports the file it
        // could not write.
        QVERIFY(QDir().mkpath(ReportFiles::titlePath(folder_->path())));
        QTest::mouseClick(report.command(frmCaptureReport::Exit), Qt::LeftButton);
        QVERIFY(!report.isVisible());
        QCOMPARE(asker_.questions().size(), 1);
        QVERIFY(asker_.questions().first().text.contains(QStringLiteral("capture_report.ini")));
    }

    void printingShowsThePreviewWhosePdfHoldsTheReport()
    {
        frmCaptureReport& report = openReport({2, 4, 6, 8});
        // A tagged picture prints its teeth after its titles.
        workstation_->capture.teeth[4] = {11, 46};
        report.Report_Def_In(3);
        const QString pdf = dataFile(QStringLiteral("out.pdf"));
        QString suggested;
        bool sawPreview = false;
        // Runs inside the print preview's modal loop. It checks that the preview shows form 3's
        // sheet, keeps its suggested path, answers the file prompt with the output path, and
        // saves.
        QTimer::singleShot(0, this, [&] {
            auto* preview = qobject_cast<frmSpreadPreview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            sawPreview = preview->SourceSpread == &report.reportSpread(3);
            suggested = preview->defaultPdfPath();
            asker_.queueInput(pdf);
            preview->saveAsPdf();
            preview->close();
        });
        QTest::mouseClick(report.command(frmCaptureReport::Printing), Qt::LeftButton);
        QVERIFY(sawPreview);
        // The suggested name joins the chart number, today's date as yyyyMMdd and "_report.pdf",
        // inside a folder named pdf.
        QCOMPARE(QFileInfo(suggested).fileName(),
                 QStringLiteral("12345_%1_report.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        QCOMPARE(QFileInfo(suggested).dir().dirName(), QStringLiteral("pdf"));
        // Printing leaves the sheet out of block mode.
        QVERIFY(!report.reportSpread(3).blockMode());

        const QString text = PdfProbe::text(pdf);
        for (const QString& expected :
             {QStringLiteral("Patient Name : 홍길동"), QStringLiteral("Sub Title : 상악 정면8"),
              QStringLiteral("Report By : Dr. 김민수"), QStringLiteral("소견 6"), QStringLiteral("Date : ") + kToday,
              QStringLiteral("치아 11, 46")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // All four selected pictures and every checked text fit on a single page.
        QCOMPARE(PdfProbe::imageCount(pdf), 4);
        QCOMPARE(PdfProbe::pageCount(pdf), 1);
    }

    // A picture called back from its file shows its stored 512-pixel preview in the slot, but
    // what is printed is the full picture: the preview here is of other pixels altogether,
    // so any preview in the PDF would show as blue.
    void aRecalledPictureIsPrintedFromItsFullFileNotItsPreview()
    {
        const QSize full(1600, 1200);
        const QString file = dataFile(QStringLiteral("12345.202403151"));
        // The full file is a reddish 1600x1200 picture with noise, while its stored preview is
        // plain blue, so the two can be told apart by colour.
        QVERIFY(writeNoisyJpeg(file, QColor(200, 50, 40), full));
        QImage other(full, QImage::Format_RGB888);
        other.fill(QColor(40, 70, 210));
        QCOMPARE(writePreview(file, stampOfFile(file), Picture(other)), PreviewWrite::Written);

        frmCaptureOnly& capture = openCapture({});
        auto* loads = capture.findChild<PictureBatchLoad*>();
        QSignalSpy finished(loads, &PictureBatchLoad::finished);
        // Slot loading is asynchronous; waiting on finished ensures the picture and its preview
        // are in place before the checks.
        capture.loadSlotPictures({{1, file}});
        QVERIFY(finished.wait());
        QVERIFY(capture.slotPicture(1).size() == full);
        const QColor shown = capture.Capture_Lead(1)->grab().toImage().pixelColor(20, 20);
        // The slot widget draws the blue preview, although the slot's picture is full size.
        QVERIFY2(shown.blue() > 150 && shown.red() < 100, "the slot shows the stored preview");
        CaptureState& state = workstation_->capture;
        state.Pic_In[1] = kTrue;
        state.Pic_Sel[1] = kTrue;
        QTest::mouseClick(capture.CaptureCom(frmCaptureOnly::Report), Qt::LeftButton);
        QVERIFY(report_);
        QVERIFY(QTest::qWaitForWindowExposed(report_.get()));

        const QString pdf = dataFile(QStringLiteral("recalled.pdf"));
        QTimer::singleShot(0, this, [&] {
            if (auto* preview = qobject_cast<frmSpreadPreview*>(QApplication::activeModalWidget())) {
                asker_.queueInput(pdf);
                preview->saveAsPdf();
                preview->close();
            }
        });
        QTest::mouseClick(report_->command(frmCaptureReport::Printing), Qt::LeftButton);
        const QImage printed = PdfProbe::firstImage(pdf);
        QVERIFY(!printed.isNull());
        // A printed image wider than the preview's long side, with a red middle, shows the full
        // file was printed and not its preview.
        QVERIFY2(printed.width() > kPreviewLongSide, qPrintable(PdfProbe::firstImageSize(pdf)));
        const QColor middle = printed.pixelColor(printed.width() / 2, printed.height() / 2);
        QVERIFY2(middle.red() > 150 && middle.blue() < 100, qPrintable(middle.name()));
    }
};

QTEST_MAIN(CaptureReportWindowTest)
#include "CaptureReportWindowTest.moc"

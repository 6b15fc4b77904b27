/*
 * Drives the capture window of a program built by WindowDirectory over a ClinicFixture, and checks
 * where the window's companion dialogs send their data. A memo typed for a slot should reach
 * CaptureState, the capture register and the report sheet, and a memo added after filing should
 * reach the register at the next filing. The answer to the print question should decide how many
 * images the preview's PDF holds, and the patient-photo menu entry should write a picture file.
 * Program::open() must succeed before fill() or fileAs() are used. Modal dialogs are handled by
 * whenModal, which must be armed before the click that opens the dialog, because that click
 * returns only after the dialog closes.
 */
#include "app/WindowDirectory.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureMemo.h"
#include "capture/frmCaptureOnly.h"
#include "capture/frmPadientPic.h"
#include "platform/picture/PictureFile.h"
#include "viewer/frmChtNoSer.h"
#include "report/ReportForms.h"
#include "report/frmCaptureReport.h"
#include "report/frmSpreadPreview.h"
#include "support/ClinicFixture.h"
#include "support/PdfProbe.h"
#include "widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// The default 320x240 size puts pixel (160,120), which the photo test reads, at the centre of the
// picture.
Picture plain(QColor colour, QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

// The event is sent synchronously at widget-local (10,10), and its global position is mapped from
// the same point so both coordinates agree. `button` is the button that changes; `held` is the set
// still down after the event, so releases pass NoButton.
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPointF at(10, 10);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// What Qt delivers for a double-click: the second press comes as the double-click.
void doubleClick(QWidget* widget)
{
    // A handler that reacts only to MouseButtonDblClick first sees it in the third event, after a
    // full press and release.
    sendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    sendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// Types text key by key, Hangul too (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 except for a newline, which becomes Key_Return, so the character
        // travels in the event text; Return is what makes a multi-line edit break the line.
        QKeyEvent press(QEvent::KeyPress, c == u'\n' ? Qt::Key_Return : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, c == u'\n' ? Qt::Key_Return : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Runs `act` on the modal dialog of type Dialog once it is shown; the caller then opens it.
template <typename Dialog, typename Act> void whenModal(QObject* owner, Act act)
{
    // Parenting the timer to owner ties its life to the test object. It keeps firing while a
    // dialog's exec() loop runs, so the 10 ms poll finds the dialog from inside the blocking
    // click. If the dialog never appears, the timer polls until the owner is destroyed.
    auto* poll = new QTimer(owner);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped and scheduled for deletion before act runs, so act runs once
            // even if it spins the event loop itself.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// Matches the exact menu text and returns null when no action carries it; callers verify the
// pointer.
QAction* patientPhotoEntry(frmCaptureOnly& window)
{
    for (QAction* action : window.MenuMode()->actions())
        if (action->text() == QStringLiteral("환자사진 만들기"))
            return action;
    return nullptr;
}

} // namespace

// The capture window's companions as the program wires them: the memo typed for a slot
// reaches the register and the report, the patient photo file appears, the print
// selection reaches the preview's PDF.
class CaptureCompanionsRoadTest : public QObject {
    Q_OBJECT

    struct Program {
        explicit Program(Backend backend)
            : clinic(backend)
        {
        }
        ClinicFixture clinic;
        test::TempFolder settings;
        // Declared after clinic and settings, so it is destroyed first, while the workstation it
        // was given still exists.
        std::unique_ptr<WindowDirectory> directory;
        // Not owned; the directory owns the window.
        frmCaptureOnly* capture = nullptr;

        bool open()
        {
            // On fixture failure the directory stays unset, and callers report clinic.error().
            if (!clinic.ok())
                return false;
            directory = std::make_unique<WindowDirectory>(
                clinic.workstation(),
                std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")), QSettings::IniFormat));
            directory->showFirstWindow(true);
            capture = directory->captureWindow().window();
            // Waiting for exposure makes later clicks land on laid-out widgets.
            return capture && QTest::qWaitForWindowExposed(capture);
        }
        void fill(int slot, const Picture& picture)
        {
            capture->setSlotPicture(slot, picture);
            // The tests read both the slot picture and the Pic_In flag, so fill sets both.
            clinic.workstation().capture.Pic_In[slot] = kTrue;
        }
        // Files the slots for today through the save dialog's "확 인".
        bool fileAs(const QString& chartNo, const QString& name)
        {
            Workstation& ws = clinic.workstation();
            // Sets the working date to today as yyyyMMdd and creates this year's waiting list, so
            // the filing goes under today's visit.
            ws.capture.Cur_Ymd = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
            clinic.createWaitingList(clinic.listStem(), QDate::currentDate().year());
            QTest::mouseClick(capture->CaptureCom(frmCaptureOnly::Save), Qt::LeftButton);
            // The save dialog is a child widget rather than a modal one, so it is found directly
            // instead of through whenModal.
            auto* save = capture->findChild<frmCaptureInset*>();
            if (!save)
                return false;
            save->MaskEdBox1->setText(chartNo);
            save->Text1->setText(name);
            QTest::mouseClick(save->SSCommand2, Qt::LeftButton);
            // Filing counts as done once no save dialog is left under the capture window, within
            // qWaitFor's default timeout.
            return QTest::qWaitFor([this] { return capture->findChildren<frmCaptureInset*>().isEmpty(); });
        }
    };

private Q_SLOTS:
    // One row per database backend; rows whose backend is unavailable are skipped by
    // ORTIVUE_REQUIRE_BACKEND.
    void memoTypedForASlotReachesTheRegisterAndTheReport_data() { test::addBackendRows(); }
    void memoTypedForASlotReachesTheRegisterAndTheReport()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        Program program(backend);
        QVERIFY2(program.open(), qPrintable(program.clinic.error()));
        Workstation& ws = program.clinic.workstation();
        frmCaptureOnly& window = *program.capture;
        program.fill(1, plain(Qt::red));

        bool typed = false;
        // Armed before the double-click, which blocks until the memo dialog closes.
        whenModal<frmCaptureMemo>(this, [&](frmCaptureMemo* memo) {
            typeText(memo->Text1, QStringLiteral("치아 'A' 50%\n다음 줄"));
            // The title edit is cleared first so the typed text replaces any preset title.
            memo->Combo2->lineEdit()->clear();
            // The spaces around the title are expected to be trimmed in Pic_Title, while the quote
            // and percent sign are kept.
            typeText(memo->Combo2->lineEdit(), QStringLiteral(" 정면'% "));
            QTest::mouseClick(memo->SSCommand2, Qt::LeftButton);
            typed = true;
        });
        doubleClick(window.Capture_Lead(1));
        QVERIFY(typed);
        QCOMPARE(ws.capture.Cur_Slot, qint16(1));
        // The typed newline is stored as CR LF.
        QCOMPARE(ws.capture.Pic_Mm[1], QStringLiteral("치아 'A' 50%\r\n다음 줄"));
        QCOMPARE(ws.capture.Pic_Title[1], QStringLiteral("정면'%"));

        // Filed through the save dialog.
        QVERIFY(program.fileAs(QStringLiteral("M'1%"), QStringLiteral("김소견")));
        // Any question asked during filing fails the test, and the message shows the first one.
        QVERIFY2(program.clinic.asker().questions().isEmpty(),
                 qPrintable(program.clinic.asker().questions().value(0).text));
        test::OtherProgram& table = program.clinic.registerTable();
        QCOMPARE(
            table.value("select picmm from capture where tn1 = 0 and code = ?", {QStringLiteral("M'1%")}).toString(),
            QStringLiteral("치아 'A' 50%\r\n다음 줄"));

        // Called back with the visit picker, selected, and shown in the report.
        window.Form_Clear2();
        // Form_Clear2 empties the slot memo, so the memo checked later must come back from the
        // register.
        QCOMPARE(ws.capture.Pic_Mm[1], QString());
        ws.program.Call_Mode = 9;
        {
            // The picker lives in its own scope, so it is destroyed before the slot is checked.
            frmChtNoSer picker(ws, window);
            picker.show();
            picker.chartNoBox()->setText(QStringLiteral("M'1%"));
            picker.listDates();
            picker.dateGrid()->setCurrentCell(1, 0);
            QCOMPARE(picker.pictureList()->count(), 1);
            picker.handOver();
        }
        // QTRY allows the handed-over picture to arrive after the picker is gone.
        QTRY_VERIFY(window.slotPicture(1).holdsPicture());
        // A single click selects the slot, which sets Pic_Sel.
        QTest::mouseClick(window.Capture_Lead(1), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(ws.capture.Pic_Sel[1], kTrue);

        QStringList memoRows;
        QString subTitle;
        whenModal<frmCaptureReport>(this, [&](frmCaptureReport* report) {
            // Form 0's layout gives the memo column and its first row; three rows are read, one
            // per memo line.
            const ReportFormCells& cells = reportFormCells(0);
            const Sheet& sheet = report->reportSpread(0);
            for (int r = 0; r < 3; ++r)
                memoRows << sheet.text(cells.memoFirstRow + r, cells.memoCol);
            // The small title is expected on the row just below the first picture cell.
            subTitle = sheet.text(cells.pictures.first().first + 1, cells.pictures.first().second);
            report->close();
        });
        QTest::mouseClick(window.CaptureCom(frmCaptureOnly::Report), Qt::LeftButton);
        // The CR LF memo is split over the rows, and the third row stays empty.
        QCOMPARE(memoRows, (QStringList{QStringLiteral("치아 'A' 50%"), QStringLiteral("다음 줄"), QString()}));
        QVERIFY2(subTitle.endsWith(QStringLiteral("정면'%")), qPrintable(subTitle));
    }

    // A memo written for a picture already filed goes with it at the next filing: the picture
    // keeps its one row and title link, now with the memo and the small title.
    void memoWrittenAfterFilingReachesTheRegisterAtTheNextFiling()
    {
        Program program(Backend::Sqlite);
        QVERIFY2(program.open(), qPrintable(program.clinic.error()));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        frmCaptureOnly& window = *program.capture;
        program.fill(1, plain(Qt::red));
        program.fill(2, plain(Qt::green));
        // The first filing happens before either slot has a memo.
        QVERIFY(program.fileAs(QStringLiteral("M2"), QStringLiteral("박소견")));

        bool typed = false;
        whenModal<frmCaptureMemo>(this, [&](frmCaptureMemo* memo) {
            typeText(memo->Text1, QStringLiteral("우측 충치"));
            typeText(memo->Combo2->lineEdit(), QStringLiteral("측면"));
            QTest::mouseClick(memo->SSCommand2, Qt::LeftButton);
            typed = true;
        });
        doubleClick(window.Capture_Lead(2));
        QVERIFY(typed);
        QVERIFY(program.fileAs(QStringLiteral("M2"), QStringLiteral("박소견")));
        QVERIFY2(program.clinic.asker().questions().isEmpty(),
                 qPrintable(program.clinic.asker().questions().value(0).text));

        test::OtherProgram& table = program.clinic.registerTable();
        const QVariantList rows = table.column(
            "select picmm from capture where tn1 = 0 and code = ? order by picno", {QStringLiteral("M2")});
        // Refiling keeps two rows for the chart instead of adding new ones.
        QCOMPARE(rows.size(), 2);
        // Slot 1 never got a memo; trimming accepts a blank padded value as well as an empty one.
        QCOMPARE(rows.at(0).toString().trimmed(), QString());
        QCOMPARE(rows.at(1).toString(), QStringLiteral("우측 충치"));
        // The row keyed date^chart^slot carries the small title in tt2.
        QCOMPARE(table.value("select tt2 from capture where \"key\" = ?", {today + QStringLiteral("^M2^2")}).toString(),
                 QStringLiteral("측면"));
        // The title link row is keyed chart, dot, date and slot, and its code column holds the
        // title padded, hence the trim.
        QCOMPARE(table.value("select code from capture where \"key\" = ?", {QStringLiteral("M2.") + today + u'2'})
                     .toString()
                     .trimmed(),
                 QStringLiteral("측면"));
    }

    void printSelectionReachesThePreviewsPdf_data()
    {
        // `answer` is what the print question gets; `pictures` is the number of images expected in
        // the PDF.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("pictures");
        // Yes keeps only the selected slots that hold a picture (slot 2 here), No takes all three
        // filled slots, and Cancel prints nothing.
        QTest::newRow("selected only") << int(AskAnswer::Yes) << 1;
        QTest::newRow("all") << int(AskAnswer::No) << 3;
        QTest::newRow("cancel") << int(AskAnswer::Cancel) << 0;
    }
    void printSelectionReachesThePreviewsPdf()
    {
        QFETCH(int, answer);
        QFETCH(int, pictures);
        Program program(Backend::Sqlite);
        QVERIFY2(program.open(), qPrintable(program.clinic.error()));
        Workstation& ws = program.clinic.workstation();
        frmCaptureOnly& window = *program.capture;
        program.fill(1, plain(Qt::red));
        // Only slot 2 is 200x150, so a one-image PDF of that size shows the selection was
        // honoured.
        program.fill(2, plain(Qt::green, QSize(200, 150)));
        program.fill(9, plain(Qt::blue));
        ws.capture.Pic_Sel[2] = kTrue;
        ws.capture.Pic_Sel[5] = kTrue; // selected but empty: nothing to print
        ScriptedAsker& asker = program.clinic.asker();
        // The single queued answer is taken by the print question.
        asker.queueAnswer(AskAnswer(answer));

        const QString pdf = program.settings.file(QStringLiteral("print.pdf"));
        QString busyText;
        bool previewed = false;
        whenModal<frmSpreadPreview>(this, [&](frmSpreadPreview* preview) {
            previewed = true;
            // The busy panel is read while the preview is still up; after printing it must be
            // hidden again.
            if (window.SSPanel5()->isVisible())
                busyText = window.SSPanel5()->text();
            // The PDF path is queued as input for the preview's save prompt.
            asker.queueInput(pdf);
            preview->saveAsPdf();
            preview->close();
        });
        QToolButton* print = window.CaptureCom(frmCaptureOnly::Print);
        QVERIFY(print->isEnabled());
        QTest::mouseClick(print, Qt::LeftButton);

        QVERIFY(!asker.questions().isEmpty());
        const Question& question = asker.questions().first();
        QCOMPARE(question.title, QStringLiteral("프린트 그림선택"));
        QCOMPARE(question.text, QStringLiteral("선택된 그림만 --> '확인(Yes)'\n전체          --> '아니오(No)'\n"
                                               "실행취소      --> '취소(Cancel)'"));
        QCOMPARE(question.buttons, AskButtons::YesNoCancel);
        QCOMPARE(question.icon, AskIcon::Question);
        QVERIFY(!window.SSPanel5()->isVisible());
        QCOMPARE(previewed, pictures > 0);
        if (pictures == 0) {
            // On Cancel no preview opens and no PDF file is written.
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QCOMPARE(busyText, QStringLiteral("미리보기 작성중 ......"));
        QCOMPARE(test::PdfProbe::imageCount(pdf), pictures);
        // Every printed picture must fit on one page.
        QCOMPARE(test::PdfProbe::pageCount(pdf), 1);
        if (pictures == 1)
            QCOMPARE(test::PdfProbe::firstImageSize(pdf), QStringLiteral("200x150"));
    }

    void patientPhotoFromTheFirstSelectedSlot()
    {
        Program program(Backend::Sqlite);
        QVERIFY2(program.open(), qPrintable(program.clinic.error()));
        frmCaptureOnly& window = *program.capture;
        // The entry must exist and be enabled before any slot is selected.
        QAction* entry = patientPhotoEntry(window);
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        program.fill(3, plain(Qt::yellow));
        program.fill(6, plain(QColor(20, 60, 200)));

        // Nothing selected: nothing opens.
        entry->trigger();
        // With no slot selected, triggering the entry opens no dialog.
        QCOMPARE(window.findChildren<frmPadientPic*>().size(), 0);

        // The dialog is not modal, so trigger() returns while it stays open.
        QTest::mouseClick(window.Capture_Lead(3), Qt::LeftButton, {}, QPoint(10, 10));
        entry->trigger();
        // Used again, the open dialog comes to the front with the picture selected now.
        QTest::mouseClick(window.Capture_Lead(3), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(window.Capture_Lead(6), Qt::LeftButton, {}, QPoint(10, 10));
        entry->trigger();
        entry->trigger();
        const QList<frmPadientPic*> dialogs = window.findChildren<frmPadientPic*>();
        QCOMPARE(dialogs.size(), 1);
        frmPadientPic& dialog = *dialogs.first();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Capture_Lead->picture().samePictureAs(window.slotPicture(6)));

        // The chart number typed becomes the file name 808.000 in the picture folder.
        dialog.MaskEdBox1->setText(QStringLiteral("808"));
        QTest::mouseClick(dialog.SSCommand2, Qt::LeftButton);
        Picture photo;
        // loadPictureFile returns 0 on success.
        QCOMPARE(loadPictureFile(QDir(program.clinic.pictureFolder()).filePath(QStringLiteral("808.000")), photo), 0);
        const QColor middle = photo.image().pixelColor(160, 120);
        // The centre pixel must be within 8 of slot 6's colour in red and blue, allowing small
        // shifts from storing the file.
        QVERIFY2(qAbs(middle.blue() - 200) < 8 && qAbs(middle.red() - 20) < 8, qPrintable(middle.name()));
        QTRY_COMPARE(window.findChildren<frmPadientPic*>().size(), 0); // unloaded on closing
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(CaptureCompanionsRoadTest)
#include "CaptureCompanionsRoadTest.moc"

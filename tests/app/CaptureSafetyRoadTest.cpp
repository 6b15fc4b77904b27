/*
 * Runs the capture window with a test camera and live video, takes frames with the Space key, and
 * checks the questions asked through ScriptedAsker before unfiled pictures are discarded. Pictures
 * can be discarded by closing the window, going back to the board, exiting on the board or
 * clearing the screen. The file also checks the date question the save dialog asks before filing
 * today's pictures into an older visit. Program::open() returns only once live frames are shown,
 * so key presses capture. Answers are queued before each action because the asker hands them out
 * in order, one per question.
 */
#include "app/WindowDirectory.h"
#include "camera/LiveVideoView.h"
#include "capture/CaptureWindowHost.h"
#include "capture/frmCaptureInset.h"
#include "capture/frmCaptureOnly.h"
#include "viewer/frmChtNoSer.h"
#include "support/ClinicFixture.h"
#include "support/FiledVisit.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"

#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// Pictures taken with the capture window are never lost or filed under another day without
// a word: closing the window, ending the program and clearing the screen ask first, and the
// save dialog says when today's pictures would go into an older visit.
class CaptureSafetyRoadTest : public QObject {
    Q_OBJECT

    struct Program {
        ClinicFixture clinic{Backend::Sqlite};
        test::TempFolder settings;
        std::unique_ptr<WindowDirectory> windows;
        // QPointer goes null when the window is deleted, which the tests poll to see it closed.
        QPointer<frmCaptureOnly> capture;

        bool open()
        {
            if (!clinic.ok())
                return false;
            windows = std::make_unique<WindowDirectory>(
                clinic.workstation(),
                std::make_unique<QSettings>(settings.file(QStringLiteral("device.ini")), QSettings::IniFormat));
            // Picks the test camera when device.ini stores none, so live video runs.
            windows->chooseTestCameraWhenNoneStored();
            windows->showFirstWindow(true);
            capture = windows->captureWindow().window();
            return capture && QTest::qWaitForWindowExposed(capture) &&
                   QTest::qWaitFor([this] { return capture->videoView()->framesShown() > 0; });
        }
        CaptureState& state() { return clinic.workstation().capture; }
        ScriptedAsker& asker() { return clinic.asker(); }
        // Frames taken with the capture key, as a user takes them.
        bool take(int frames)
        {
            // Counting from a baseline keeps pictures already present out of the count.
            const int before = countTaken();
            for (int i = 0; i < frames; ++i)
                QTest::keyClick(capture, Qt::Key_Space);
            // Succeeds only when exactly `frames` new pictures appear; too few or too many time
            // out as false.
            return QTest::qWaitFor([this, before, frames] { return countTaken() == before + frames; });
        }
        int countTaken()
        {
            int count = 0;
            // A slot counts only when it is both flagged and holding a picture; slot 0, the large
            // view, is left out.
            for (int slot = 1; slot <= 8; ++slot)
                count += state().Pic_In[slot] != 0 && capture->slotPicture(slot).holdsPicture();
            return count;
        }
        QStringList titlesAsked()
        {
            QStringList titles;
            for (const Question& question : clinic.asker().questions())
                titles << question.title;
            return titles;
        }
    };

    // The question expected when two taken pictures are unfiled; it is compared after UTF-8
    // decoding.
    static constexpr const char* kUnfiledQuestion = "저장하지 않은 화상이 2장 있습니다.\n지우고 계속할까요?";

private Q_SLOTS:
    void closingAsksBeforeUnfiledPicturesGo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close box";
        QTest::newRow("back to the main screen") << "back to the main screen";
        QTest::newRow("exit on the board") << "exit on the board";
    }
    void closingAsksBeforeUnfiledPicturesGo()
    {
        QFETCH(QString, how);
        Program p;
        QVERIFY2(p.open(), qPrintable(p.clinic.error()));
        frmOrtivue& board = p.windows->board();
        // Each row closes the window its own way; all three must raise the same question.
        const auto close = [&] {
            if (how == "close box")
                p.capture->close();
            else if (how == "back to the main screen")
                QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Close), Qt::LeftButton);
            else
                QTest::mouseClick(board.OrtivueCom(frmOrtivue::Exit), Qt::LeftButton);
        };
        if (how == "exit on the board") {
            board.show(); // the board beside the capture window, as the main window's menu leaves them
            QVERIFY(QTest::qWaitForWindowExposed(&board));
        }
        // Two unfiled pictures make the question appear.
        QVERIFY(p.take(2));

        // "아니오": the window stays with its pictures and its live video.
        p.asker().queueAnswer(AskAnswer::No);
        close();
        // Exactly one question is asked, and answering No keeps the window, its pictures and live
        // video.
        QCOMPARE(p.asker().questions().size(), 1);
        QCOMPARE(p.asker().questions()[0].title, QStringLiteral("화상 지우기"));
        QCOMPARE(p.asker().questions()[0].text, QString::fromUtf8(kUnfiledQuestion));
        QVERIFY(p.capture && p.capture->isVisible());
        QCOMPARE(p.countTaken(), 2);
        QCOMPARE(p.clinic.workstation().captureOptions.Live_On, kTrue);
        // Capturing still works after the refusal.
        QVERIFY(p.take(1));
        if (how == "exit on the board") {
            QVERIFY(board.isVisible());
            return; // agreeing ends the test program itself
        }

        // "예": the pictures go with the window, and the board comes back.
        p.asker().queueAnswer(AskAnswer::Yes);
        close();
        // With Yes the window is deleted, which nulls the QPointer, and live video is switched
        // off.
        QTRY_VERIFY(!p.capture);
        QVERIFY(board.isVisible());
        QCOMPARE(p.clinic.workstation().captureOptions.Live_On, kFalse);
    }

    void closingWithNothingUnfiledAsksNothing()
    {
        Program p;
        QVERIFY2(p.open(), qPrintable(p.clinic.error()));
        // With no pictures taken, closing asks nothing.
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Close), Qt::LeftButton);
        QTRY_VERIFY(!p.capture);
        QVERIFY(p.asker().questions().isEmpty());
        QVERIFY(p.windows->board().isVisible());
    }

    void clearingTheScreenAsksBeforeUnfiledPicturesGo()
    {
        Program p;
        QVERIFY2(p.open(), qPrintable(p.clinic.error()));
        QVERIFY(p.take(2));
        // A taken picture looked at in the large view.
        QTest::mouseClick(p.capture->Capture_Lead(1), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!p.capture->videoInFront());
        QVERIFY(p.capture->Capture_Lead(0)->holdsPicture());

        // "확인(Yes)" clears the screen only, but unfiled pictures still go only when agreed.
        p.asker().queueAnswer(AskAnswer::Yes);
        p.asker().queueAnswer(AskAnswer::No);
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Delete), Qt::LeftButton);
        QCOMPARE(p.titlesAsked(), (QStringList{"화상 지우기", "화상 지우기"}));
        QCOMPARE(p.asker().questions()[1].text, QString::fromUtf8(kUnfiledQuestion));
        QCOMPARE(p.countTaken(), 2);
        // The large view still holds its picture after the refusal.
        QVERIFY(p.capture->Capture_Lead(0)->holdsPicture());

        // The log is cleared so the second round's count starts at zero.
        p.asker().clear();
        p.asker().queueAnswer(AskAnswer::Yes);
        p.asker().queueAnswer(AskAnswer::Yes);
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Delete), Qt::LeftButton);
        QCOMPARE(p.asker().questions().size(), 2);
        QCOMPARE(p.countTaken(), 0);
        // Agreeing twice empties every slot and the large view.
        QVERIFY(!p.capture->Capture_Lead(0)->holdsPicture());
        // The live picture is back at once, not an empty view until the next key.
        QVERIFY(p.capture->videoInFront());
        // A baseline frame count, so QTRY sees new frames arriving.
        const auto shown = p.capture->videoView()->framesShown();
        QTRY_VERIFY(p.capture->videoView()->framesShown() > shown);
        QVERIFY(p.take(1));
    }

    // A visit of last year called back for editing leaves its date in the save dialog; a
    // picture taken today is not filed into it without the user being told.
    void todaysPicturesForAnotherDayAreToldBeforeFiling_data()
    {
        QTest::addColumn<bool>("keepTheDay");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }
    void todaysPicturesForAnotherDayAreToldBeforeFiling()
    {
        QFETCH(bool, keepTheDay);
        Program p;
        QVERIFY2(p.open(), qPrintable(p.clinic.error()));
        QString error;
        // Files two pictures for chart 1001 under 20240201, with waiting lists for 2024 and for
        // the current year.
        QVERIFY2(test::fileVisitPictures(p.clinic, "1001", "홍길동", "20240201", {"a", "b"}, error), qPrintable(error));
        p.clinic.createWaitingList(p.clinic.listStem(), 2024);
        p.clinic.createWaitingList(p.clinic.listStem(), QDate::currentDate().year());

        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Bookmark), Qt::LeftButton);
        auto* picker = p.capture->findChild<frmChtNoSer*>();
        QVERIFY(picker);
        // The chart number is entered through the picker's own keys.
        for (const char* key : {"1", "0", "0", "1", "Enter"})
            QTest::mouseClick(picker->key(key), Qt::LeftButton);
        picker->dateGrid()->setCurrentCell(1, 0);
        p.asker().queueAnswer(AskAnswer::No); // for editing
        QTest::mouseClick(picker->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        // The old visit's pictures fill slots 1 and 2, and the working date becomes the visit's
        // date.
        QTRY_VERIFY(p.capture->Capture_Lead(2)->holdsPicture());
        QCOMPARE(p.state().Cur_Ymd, QStringLiteral("20240201"));
        QVERIFY(p.take(1));
        // The new frame goes into slot 3, after the two called back.
        QVERIFY(p.state().Pic_In[3]);

        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Save), Qt::LeftButton);
        auto* save = p.capture->findChild<frmCaptureInset*>();
        QVERIFY(save);
        QCOMPARE(save->SSDateCombo1->date(), QDate(2024, 2, 1));
        p.asker().clear();
        p.asker().queueAnswer(keepTheDay ? AskAnswer::Yes : AskAnswer::No);
        QTest::mouseClick(save->SSCommand2, Qt::LeftButton);
        // Exactly one question is asked on confirming, and its text names today and the visit's
        // date.
        QCOMPARE(p.titlesAsked(), QStringList{"저장일자 확인"});
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(p.asker().questions()[0].text,
                 QStringLiteral("오늘(%1) 찍은 화상 1장을 오늘이 아닌 2024-02-01 일자로 저장합니다.\n\n"
                                "예(Yes) : 2024-02-01 일자로 저장\n"
                                "아니오(No) : 저장하지 않고 저장일자를 다시 고르기")
                     .arg(today));
        // The file name is chart, dot, date and slot; slot 3 here.
        const QString oldVisitFile = QDir(p.clinic.pictureFolder()).filePath("1001.202402013");
        if (keepTheDay) {
            // Yes files into the old visit and closes the save dialog.
            QTRY_VERIFY(!p.capture->findChild<frmCaptureInset*>());
            QVERIFY(QFile::exists(oldVisitFile));
            return;
        }
        // Nothing filed; the dialog stays at the date for the user to change.
        QVERIFY(save->isVisible());
        QVERIFY(!QFile::exists(oldVisitFile));
        // No leaves the register with only the two rows filed earlier.
        QCOMPARE(p.clinic.registerTable().value("select count(*) from capture where code = '1001'").toInt(), 2);
    }

    void todaysPicturesForTodayFileWithoutAQuestion()
    {
        Program p;
        QVERIFY2(p.open(), qPrintable(p.clinic.error()));
        p.clinic.createWaitingList(p.clinic.listStem(), QDate::currentDate().year());
        QVERIFY(p.take(1));
        QTest::mouseClick(p.capture->CaptureCom(frmCaptureOnly::Save), Qt::LeftButton);
        auto* save = p.capture->findChild<frmCaptureInset*>();
        QVERIFY(save);
        // With nothing called back, the save dialog defaults to today.
        QCOMPARE(save->SSDateCombo1->date(), QDate::currentDate());
        save->MaskEdBox1->setText(QStringLiteral("1001"));
        save->Text1->setText(QStringLiteral("홍길동"));
        QTest::mouseClick(save->SSCommand2, Qt::LeftButton);
        QTRY_VERIFY(!p.capture->findChild<frmCaptureInset*>());
        QVERIFY2(p.asker().questions().isEmpty(), qPrintable(p.asker().questions().value(0).text));
        // File named chart, dot, today's date and slot 1.
        QVERIFY(QFile::exists(QDir(p.clinic.pictureFolder())
                                  .filePath("1001." + QDate::currentDate().toString("yyyyMMdd") + "1")));
    }
};

QTEST_MAIN(CaptureSafetyRoadTest)
#include "CaptureSafetyRoadTest.moc"

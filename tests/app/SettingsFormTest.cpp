/*
 * Tests the user settings form and the main frame's menu entries in-process. Most tests write a
 * setup database with test::writeSetupDatabase and load it with Setup_Init. They then fill the
 * form's fields, press OK or Cancel and read the stored rows back through storedValue. A
 * ScriptedAsker records each question and supplies queued answers, so the tests see what was asked
 * and what followed a yes or a no. The frame tests pass lambdas in MDI_Main::Links to count what
 * each menu entry calls.
 */
#include "workstation/Class_Setup.h"
#include "app/MDI_Main.h"
#include "workstation/TextWidth.h"
#include "workstation/Workstation.h"
#include "app/frmCaptureSetup.h"
#include "capture/ImportFolderWatch.h"
#include "records/DicomSettings.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "support/SetupFixture.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTest>

using namespace ortivue;

class SettingsFormTest : public QObject {
    Q_OBJECT

    QString storedValue(Workstation& workstation, int code)
    {
        // Reads nm for one code from the setup database. If the database cannot be opened or the
        // row is missing, it returns a marker string instead, which then shows in the failed
        // comparison.
        DbError error;
        auto connection =
            workstation.db().open(workstation.dataFile("setup.mdb"), DbAccess::ReadOnly, DbTables::Setup, error);
        if (!connection)
            return QStringLiteral("<cannot open>");
        QSqlQuery query(connection->database());
        if (!connection->exec(query, "select nm from setup where code = ?", {code}, error) || !query.next())
            return QStringLiteral("<no row>");
        return query.value(0).toString();
    }

private Q_SLOTS:
    void formShowsTheStore()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        test::writeSetupDatabase(workstation.db(), folder.file("setup.mdb"),
                                 {{6, "오르티뷰 치과"}, {12, "55.치  과"}, {14, "03.제3진료실"}, {498, "YES"}});
        workstation.Setup_Init();
        frmCaptureSetup form(workstation);
        QCOMPARE(form.windowTitle(), "사용자 기본 설정");
        QCOMPARE(form.textBox(6)->text(), "오르티뷰 치과");
        // The stored 55 entry is at index 26 of list 12 and the 03 entry at index 3 of list 14;
        // list 13 has no stored row and rests at index 0.
        QCOMPARE(form.list(12)->currentIndex(), 26);
        QCOMPARE(form.list(12)->currentText(), "55.치  과");
        QCOMPARE(form.list(14)->currentIndex(), 3);
        QCOMPARE(form.list(13)->currentIndex(), 0);
        // A stored YES under 498 checks the start-up box; the saving test shows an unchecked box
        // stored as a single space.
        QVERIFY(form.startUpCheck()->isChecked());
    }

    // This computer's own settings go to its own settings file, where the import folder,
    // the save dialog's waiting list and the archive retrieval read them; a port that is no
    // port is said, and nothing of the form is saved.
    void stationFieldsReachTheirReaders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("saved");
        // Each row gives the import folder, the waiting-list source index, this computer's port
        // and whether OK must save.
        QTest::newRow("all set") << "/srv/sensor/inbox" << 1 << "11112" << true;
        QTest::newRow("none set") << "" << 0 << "" << true;
        // A port that is not a number or is above 65535 must raise one question and save nothing,
        // not even the changed clinic name.
        QTest::newRow("port not a number") << "/srv/in" << 0 << "eleven" << false;
        QTest::newRow("port out of range") << "/srv/in" << 0 << "70000" << false;
    }
    void stationFieldsReachTheirReaders()
    {
        QFETCH(QString, folder);
        QFETCH(int, source);
        QFETCH(QString, port);
        QFETCH(bool, saved);
        test::TempFolder data;
        ScriptedAsker asker;
        Workstation workstation(data.path(), asker);
        test::writeSetupDatabase(workstation.db(), data.file("setup.mdb"), {{6, "old"}});
        workstation.Setup_Init();
        frmCaptureSetup form(workstation);
        QSignalSpy finished(&form, &frmCaptureSetup::finished);
        form.importFolderBox()->setText(folder);
        form.waitingSourceList()->setCurrentIndex(source);
        form.ownPortBox()->setText(port);
        form.textBox(6)->setText(QStringLiteral("new"));
        QTest::mouseClick(form.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);

        // finished is emitted only when saving succeeded; a refused port keeps the form open.
        QCOMPARE(finished.size(), saved ? 1 : 0);
        QCOMPARE(asker.questions().size(), saved ? 0 : 1);
        QCOMPARE(storedValue(workstation, 6), saved ? "new" : "old");
        // Each reader takes its value from the workstation's settings; source index 1 means the
        // worklist.
        QCOMPARE(importFolderPath(workstation), saved ? folder : QString());
        QCOMPARE(waitingListSourceFromSetup(workstation).fromWorklist, saved && source == 1);
        QCOMPARE(studyRetrievalFromSetup(workstation).ownPort, saved ? port.toInt() : 0);
        // A new form must show the saved station values again.
        if (saved) {
            frmCaptureSetup again(workstation);
            QCOMPARE(again.importFolderBox()->text(), folder);
            QCOMPARE(again.waitingSourceList()->currentIndex(), source);
            QCOMPARE(again.ownPortBox()->text(), port);
        }
    }

    void savingWritesCutValuesAndReloadsTheStores_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Quality is kept between 2 and 255, and text that is no number is stored as 2.
        QTest::newRow("quality 1") << 497 << "1" << "2";
        QTest::newRow("quality 300") << 497 << "300" << "255";
        QTest::newRow("quality text") << 497 << "high" << "2";
        // 24 Hangul syllables and 3 letters: 51 bytes, cut at 50 without splitting.
        QTest::newRow("long clinic name") << 6 << QStringLiteral("가나다라마바사아자차카타파하가나다라마바사아자차abc")
                                          << QStringLiteral("가나다라마바사아자차카타파하가나다라마바사아자차ab");
        // An emptied field is stored as a single space; Setup trims it back to an empty string.
        QTest::newRow("emptied field") << 10 << "" << " ";
        // Quote, percent and underscore are stored exactly as typed.
        QTest::newRow("apostrophe and percent") << 8 << "O'Neil 100%_" << "O'Neil 100%_";
        QTest::newRow("DICOM archive port") << 482 << "4242" << "4242";
        QTest::newRow("UID root") << 484 << "1.2.410.200001" << "1.2.410.200001";
    }
    void savingWritesCutValuesAndReloadsTheStores()
    {
        QFETCH(int, code);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        test::writeSetupDatabase(workstation.db(), folder.file("setup.mdb"), {{6, "old"}, {10, "02-000"}});
        workstation.Setup_Init();

        frmCaptureSetup form(workstation);
        QSignalSpy finished(&form, &frmCaptureSetup::finished);
        form.textBox(code)->setText(typed);
        // Chosen so setting 12 is written with a known value.
        form.list(12)->setCurrentIndex(26);
        // Unchecking the start-up box stores a single space under 498.
        form.startUpCheck()->setChecked(false);
        QTest::mouseClick(form.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);

        QCOMPARE(finished.size(), 1);
        QVERIFY(asker.questions().isEmpty());
        QCOMPARE(storedValue(workstation, code), stored);
        // Whatever was typed, the stored value fits in 50 bytes by Str_ByteLen's count. For the
        // long name, 24 syllables at two bytes plus three letters make 51, so the final letter is
        // dropped.
        QVERIFY(Str_ByteLen(storedValue(workstation, code)) <= 50);
        QCOMPARE(storedValue(workstation, 12), "55.치  과");
        QCOMPARE(storedValue(workstation, 498), " ");
        // The stores were loaded again, so the new value is in force at once.
        QCOMPARE(workstation.Setup(code), stored.trimmed());
    }

    void cancelWritesNothing()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        test::writeSetupDatabase(workstation.db(), folder.file("setup.mdb"), {{6, "old"}});
        workstation.Setup_Init();
        frmCaptureSetup form(workstation);
        QSignalSpy finished(&form, &frmCaptureSetup::finished);
        form.textBox(6)->setText("new");
        QTest::mouseClick(form.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        // Cancel still emits finished once, while the store keeps the old value.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(storedValue(workstation, 6), "old");
    }

    void missingSetupDatabaseIsMadeOnlyOnTheUsersWord_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void missingSetupDatabaseIsMadeOnlyOnTheUsersWord()
    {
        QFETCH(bool, agree);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        // No setup database exists in this folder.
        frmCaptureSetup form(workstation);
        // Questions asked while the form was built are dropped, and the answer to the next one is
        // queued.
        asker.clear();
        asker.queueAnswer(agree ? AskAnswer::Yes : AskAnswer::No);
        QSignalSpy finished(&form, &frmCaptureSetup::finished);
        form.textBox(6)->setText("새 치과");
        QTest::mouseClick(form.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);

        QCOMPARE(asker.questions().size(), 1);
        QCOMPARE(asker.questions().first().text, "Setup.mdb가 없습니다.\n새로 만들까요?");
        QCOMPARE(asker.questions().first().buttons, AskButtons::YesNo);
        QCOMPARE(finished.size(), agree ? 1 : 0);
        // setup.db appears on disk only after a yes.
        QCOMPARE(QFile::exists(folder.file("setup.db")), agree);
        if (agree) {
            QCOMPARE(storedValue(workstation, 6), "새 치과");
            QCOMPARE(workstation.Setup(6), "새 치과");
        }
    }

    void registerThatIsNotThereIsMadeOnlyOnTheUsersWord_data()
    {
        QTest::addColumn<bool>("foreignFile");
        QTest::addColumn<bool>("agree");
        QTest::newRow("missing, yes") << false << true;
        QTest::newRow("missing, no") << false << false;
        QTest::newRow("another program's file") << true << true;
    }
    void registerThatIsNotThereIsMadeOnlyOnTheUsersWord()
    {
        QFETCH(bool, foreignFile);
        QFETCH(bool, agree);
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        test::writeSetupDatabase(workstation.db(), folder.file("setup.mdb"), {{6, "old"}});
        workstation.Setup_Init();
        // The location is given without a suffix; the file on disk is the location plus .db.
        const QString location = folder.file("capture");
        QByteArray foreignBytes;
        if (foreignFile) {
            {
                // A SQLite file holding only an unrelated patients table is made where the
                // register would go, and its bytes are kept for comparison.
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                other.setDatabaseName(location + ".db");
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec("create table patients (id integer)"));
                other.close();
            }
            // removeDatabase comes after the block, so no QSqlDatabase object for the connection
            // is still alive, as Qt requires.
            QSqlDatabase::removeDatabase("foreign");
            QFile file(location + ".db");
            QVERIFY(file.open(QIODevice::ReadOnly));
            foreignBytes = file.readAll();
        }
        frmCaptureSetup form(workstation);
        asker.clear();
        asker.queueAnswer(agree ? AskAnswer::Yes : AskAnswer::No);
        QSignalSpy finished(&form, &frmCaptureSetup::finished);
        form.textBox(32)->setText(location);
        QTest::mouseClick(form.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);

        // The location is saved either way; the register is made only when the user agreed.
        QCOMPARE(storedValue(workstation, 32), location);
        QCOMPARE(asker.questions().size(), 1);
        const Question& question = asker.questions().first();
        // The foreign file gets an OK-only message naming capture. It is left byte for byte as it
        // was, and the form stays open.
        if (foreignFile) {
            // Never written into: told why it cannot be used.
            QCOMPARE(question.buttons, AskButtons::Ok);
            QVERIFY2(question.text.contains("capture"), qPrintable(question.text));
            QFile file(location + ".db");
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), foreignBytes);
            QCOMPARE(finished.size(), 0);
            return;
        }
        // A missing register is offered with a yes-or-no question that names the location.
        QCOMPARE(question.text, "화상정보 데이타가 없습니다.\n" + location + "\n새로 만들까요?");
        QCOMPARE(question.buttons, AskButtons::YesNo);
        QCOMPARE(finished.size(), agree ? 1 : 0);
        QCOMPARE(QFile::exists(location + ".db"), agree);
        if (agree) {
            DbError error;
            // After a yes, the new file opens as a register.
            QVERIFY2(workstation.db().open(location, DbAccess::ReadWrite, DbTables::Register, error),
                     qPrintable(error.text));
        }
    }

    void userEntryOpensTheFormInsideTheFrame()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        test::writeSetupDatabase(workstation.db(), folder.file("setup.mdb"), {{6, "x"}});
        workstation.Setup_Init();
        MDI_Main frame(workstation, {});
        frame.show();
        QCOMPARE(frame.windowTitle(), "Ortivue II");
        // The user entry opens the form as the frame's only MDI subwindow.
        frame.findChild<QAction*>("Menu_W_User")->trigger();
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        auto* form = frame.findChild<frmCaptureSetup*>();
        QVERIFY(form);
        QTest::mouseClick(form->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        // Polled until the subwindow has left the area after Cancel.
        QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), 0);
    }

    void programEntriesSwitchWindowsAndSetTheOpenMode()
    {
        test::TempFolder folder;
        ScriptedAsker asker;
        Workstation workstation(folder.path(), asker);
        int captureShown = 0;
        int previewsMade = 0;
        int deviceRuns = 0;
        QList<bool> liveCalls;
        MDI_Main::Links links;
        // Each link only counts its calls; makeLivePreview returns a new empty widget as the
        // preview.
        links.showCapture = [&] { ++captureShown; };
        links.makeLivePreview = [&](QWidget*) {
            ++previewsMade;
            return new QWidget;
        };
        links.runDeviceSettings = [&](QWidget*) { ++deviceRuns; };
        links.liveImage = [&](QWidget*, bool on) { liveCalls << on; };
        MDI_Main frame(workstation, links);
        frame.show();

        // With this empty folder, the P_Ortivue and Image entries start disabled.
        QVERIFY(!frame.findChild<QAction*>("Menu_W_P_Ortivue")->isEnabled());
        QVERIFY(!frame.findChild<QAction*>("Menu_W_Image")->isEnabled());

        // Choosing the device entry twice opens one live preview window.
        frame.findChild<QAction*>("Menu_W_Device")->trigger();
        frame.findChild<QAction*>("Menu_W_Device")->trigger();
        // The second choice reuses the preview window but still runs the device settings and turns
        // the live image on again.
        QCOMPARE(previewsMade, 1);
        QCOMPARE(deviceRuns, 2);
        QCOMPARE(liveCalls, (QList<bool>{true, true}));
        QCOMPARE(workstation.globals.BoardSetup_On, kTrue);

        // Live_On is set first so the switch can be seen to clear it.
        workstation.captureOptions.Live_On = kTrue;
        frame.findChild<QAction*>("Menu_W_P_Scan")->trigger();
        // The scan entry sets open mode 1, shows the capture window, hides the frame and clears
        // BoardSetup_On.
        QCOMPARE(int(workstation.globals.Open_Mode), 1);
        QCOMPARE(captureShown, 1);
        QVERIFY(frame.isHidden());
        QCOMPARE(workstation.globals.BoardSetup_On, kFalse);
        QCOMPARE(workstation.captureOptions.Live_On, kFalse);

        frame.show();
        frame.findChild<QAction*>("Menu_W_P_Capture")->trigger();
        // The capture entry sets open mode 0 and likewise hides the frame.
        QCOMPARE(int(workstation.globals.Open_Mode), 0);
        QCOMPARE(captureShown, 2);
        QVERIFY(frame.isHidden());
    }
};

QTEST_MAIN(SettingsFormTest)
#include "SettingsFormTest.moc"

/*
 * Starts the built program as a separate process through runProgram and checks what each run
 * leaves behind: exit code, error text, screenshots, data folders and PDFs. Several tests then
 * open the same data folder in-process with a Workstation and a ScriptedAsker, and use count to
 * read the row counts the run wrote. The test that cuts a first start short needs the process
 * while it is still running. It builds its own QProcess and sets the offscreen platform and the
 * config folder itself.
 */
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/dicom/DicomObject.h"
#include "support/PdfProbe.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "viewer/TitleLibrary.h"
#include "workstation/Class_Setup.h"
#include "workstation/DemoClinic.h"
#include "workstation/Workstation.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <sys/stat.h>

using namespace ortivue;

// Runs the real program as a user would start it.
class LauncherTest : public QObject {
    Q_OBJECT

    using Run = test::ProgramRun;

    // Every run is given configHome_ as its config folder, so all tests of one object share it
    // while each test picks its own data folder. offscreen is true unless the caller passes false,
    // as the PDF printing runs do.
    Run runProgram(const QStringList& arguments, const QProcessEnvironment& environment = {}, bool offscreen = true)
    {
        return test::runProgram(QStringLiteral(ORTIVUE_BINARY), arguments, configHome_.path(), environment, offscreen);
    }

    // Made once with the test object and kept for all its tests; the kill test also puts its path
    // into XDG_CONFIG_HOME by hand.
    test::TempFolder configHome_;

    // Opens the database at location read-only with the given tables and returns the first column
    // of the first row of sql as an int. A failure to open, a failed query or a missing row all
    // give -1. No expected count is -1, so the comparing test fails instead of reading a bad
    // value.
    static int count(DbEngine& engine, const QString& location, DbTables tables, const QString& sql,
                     const QVariantList& values = {})
    {
        DbError error;
        auto connection = engine.open(location, DbAccess::ReadOnly, tables, error);
        if (!connection)
            return -1;
        QSqlQuery query(connection->database());
        if (!connection->exec(query, sql, values, error) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private Q_SLOTS:
    void firstStartMakesTheDemoClinicAndSavesAScreenshot()
    {
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        // No data folder exists yet, so this is a first start: the demo clinic is made and the
        // screenshot taken before the program ends.
        const Run run = runProgram({"--data-dir", dataDir, "--screenshot", folder.file("shot.png")});
        QCOMPARE(run.exitCode, 0);
        QImage shot(folder.file("shot.png"));
        QVERIFY(!shot.isNull());
        QVERIFY(shot.width() > 100 && shot.height() > 100);
        // Saved once the test camera's first frame was painted: its yellow bar, not the
        // black of a video view still waiting.
        const QColor bar = shot.pixelColor(120, 200);
        QVERIFY2(bar.red() > 200 && bar.green() > 200 && bar.blue() < 100, qPrintable(bar.name()));

        // Opening the folder the run made, in-process, must ask nothing: questions() staying empty
        // shows startUp found everything it needed.
        ScriptedAsker asker;
        Workstation workstation(dataDir, asker);
        QVERIFY(workstation.startUp()); // the demo starts in capture mode
        QVERIFY(asker.questions().isEmpty());
        QCOMPARE(workstation.Setup(12), "55.치  과");
        QCOMPARE(workstation.Setup(497), "20");
        QVERIFY(!workstation.Setup(6).isEmpty());
        // The title path held in the globals after startUp must be the value stored under code 40.
        QCOMPARE(workstation.globals.Title_Path, workstation.Setup(40));
        // The demo holds twelve patients; a database that cannot be opened gives -1 and fails here
        // too.
        QCOMPARE(count(workstation.db(), workstation.currentSetup().Path_Person(), DbTables::Patients,
                       "select count(*) from person"),
                 12);
        const QDate today = QDate::currentDate();
        // The waiting list is kept per year and per the number 55, which matches the prefix of
        // setting 12. At least five rows must carry today's date as yyyyMMdd.
        QVERIFY(count(workstation.db(), workstation.List_Db_Path(today.year(), 55), DbTables::WaitingList,
                      "select count(*) from list where ymd = ?", {today.toString("yyyyMMdd")}) >= 5);
        // At least two register rows must have tn1 set to 1.
        QVERIFY(count(workstation.db(), workstation.currentSetup().Path_ChartGrp(), DbTables::Register,
                      "select count(*) from capture where tn1 = 1") >= 2);
        // Made beside the data folder and renamed into place: nothing else is left, and the
        // settings name the data folder itself.
        QVERIFY(workstation.currentSetup().Path_ChartGrp().startsWith(dataDir + "/"));
        // entryList sorts by name by default, so the expected list is in that order. A hidden
        // build folder left behind would appear here, since QDir::Hidden is asked for.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"clinic", "shot.png"}));
    }

    // Files of the demo clinic a first start has written so far, in its build folder beside the data folder.
    static int builtFiles(const QString& parent)
    {
        int files = 0;
        // Only hidden directories whose names start with .clinic.demo- count, and each file below
        // them at any depth adds one; with no such directory the result is 0.
        for (const QString& build : QDir(parent).entryList({".clinic.demo-*"}, QDir::Dirs | QDir::Hidden))
            for (QDirIterator it(QDir(parent).filePath(build), QDir::Files | QDir::Hidden,
                                 QDirIterator::Subdirectories);
                 it.hasNext(); it.next())
                ++files;
        return files;
    }

    // Each row kills the first start once at least that many files are in the build folder, so the
    // cut falls at the very start, early on, and about halfway.
    void firstStartKilledHalfWayLeavesNoHalfClinic_data()
    {
        QTest::addColumn<int>("filesBeforeKill");
        QTest::newRow("first file") << 1;
        QTest::newRow("several files") << 6;
        QTest::newRow("half the files") << 20;
    }
    void firstStartKilledHalfWayLeavesNoHalfClinic()
    {
        QFETCH(int, filesBeforeKill);
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        // runProgram only returns a finished run, so the process is started by hand here to be
        // killed while still building. It gets the offscreen platform and the shared config folder
        // explicitly.
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", configHome_.path());
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(ORTIVUE_BINARY), {"--data-dir", dataDir, "--screenshot", folder.file("first.png")});
        QVERIFY(first.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Polls every 2 ms and stops when enough files are built, when the program ends on its
        // own, or after 60 seconds; the check below tells an early end apart from a cut.
        while (builtFiles(folder.path()) < filesBeforeKill && first.state() == QProcess::Running &&
               waited.elapsed() < 60000)
            QTest::qWait(2);
        // SIGKILL cannot be caught, so the program runs none of its own cleanup before it ends.
        QVERIFY2(first.state() == QProcess::Running, "the first start ended before it could be cut off");
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(10000));

        // Nothing of the half-made clinic is in the data folder.
        QVERIFY(DemoClinic::isEmptyFolder(dataDir));
        // The next start makes it whole and clears what the killed one left beside it.
        const Run run = runProgram({"--data-dir", dataDir, "--screenshot", folder.file("shot.png")});
        // The second start must complete the demo clinic. The folder listing below shows that the
        // build folder the killed run left was removed and first.png was never written.
        QCOMPARE(run.exitCode, 0);
        ScriptedAsker asker;
        Workstation workstation(dataDir, asker);
        QVERIFY(workstation.startUp());
        QVERIFY(asker.questions().isEmpty());
        QCOMPARE(count(workstation.db(), workstation.currentSetup().Path_Person(), DbTables::Patients,
                       "select count(*) from person"),
                 12);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"clinic", "shot.png"}));
    }

    // A register is made at the given location with no capture rows. When the parent folder is
    // missing, the program must end with a non-zero exit code instead.
    void initDatabaseMakesTheRegisterOnlyWhenAsked()
    {
        test::TempFolder folder;
        const QString location = folder.file("clinic-register");
        QCOMPARE(runProgram({"--init-database", location}).exitCode, 0);
        DbEngine engine;
        QCOMPARE(count(engine, location, DbTables::Register, "select count(*) from capture"), 0);
        QVERIFY(runProgram({"--init-database", folder.file("missing/register")}).exitCode != 0);
    }

    void zeroLengthSetupIsReportedNotRecreated()
    {
        test::TempFolder folder;
        {
            // The inner scope closes the file at once, leaving setup.db at zero bytes before the
            // program starts.
            QFile empty(folder.file("setup.db"));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const Run run = runProgram({"--data-dir", folder.path(), "--screenshot", folder.file("shot.png")});
        // The empty setup file must be reported with this message text, and the size check after
        // it shows the file was not written again.
        QVERIFY2(run.errors.contains(QStringLiteral("를 확인 하세요.")), qPrintable(run.errors));
        QCOMPARE(QFileInfo(folder.file("setup.db")).size(), 0);
    }

    // Listing the pictures without a register row waits until the first window is on
    // screen, and is done before the program ends, whichever window comes first.
    void aStartWithAWindowListsUnregisteredPictures_data()
    {
        QTest::addColumn<bool>("boardFirst");
        QTest::newRow("capture window") << false;
        QTest::newRow("board") << true;
    }
    void aStartWithAWindowListsUnregisteredPictures()
    {
        QFETCH(bool, boardFirst);
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        QCOMPARE(runProgram({"--data-dir", dataDir, "--screenshot", folder.file("first.png")}).exitCode, 0);
        QString pictureFolder;
        {
            ScriptedAsker asker;
            // The workstation lives only inside this block, so its connections are gone before the
            // program opens the same data folder.
            Workstation workstation(dataDir, asker);
            workstation.startUp();
            pictureFolder = workstation.Setup(40);
            // Blanking the nm of setting 498 makes this clinic start on the comparison board
            // instead of the capture window, as boardStartSavesTheBoard relies on too.
            if (boardFirst) {
                DbError error;
                // The engine is given the setup.mdb name, while other checks find the file on disk
                // as setup.db.
                auto setup = workstation.db().open(QDir(dataDir).filePath("setup.mdb"), DbAccess::ReadWrite,
                                                   DbTables::Setup, error);
                QVERIFY(setup && setup->exec("update setup set nm = ' ' where code = ?", {498}, error));
            }
        }
        // The name follows the pattern of filed pictures: chart number, dot, today as yyyyMMdd,
        // then a sequence number, here 9999.<today>1. Chart 9999 has no register row, so the file
        // must be listed.
        const QString stray = QStringLiteral("9999.%1").arg(QDate::currentDate().toString("yyyyMMdd")) + "1";
        QFile file(QDir(pictureFolder).filePath(stray));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF\xD9");
        file.close();

        // A .bmp name is given so the check can show that the screenshot's format follows the
        // suffix.
        const Run run = runProgram({"--data-dir", dataDir, "--screenshot", folder.file("shot.bmp")});
        QCOMPARE(run.exitCode, 0);
        QImageReader shot(folder.file("shot.bmp"));
        // The format is judged from the bytes, not the suffix, so a PNG written under a .bmp name
        // would fail the comparison.
        shot.setDecideFormatFromContent(true);
        QCOMPARE(shot.format(), QByteArray("bmp"));
        // The list is written into the data folder, one name per line; splitting on newlines and
        // matching a whole line avoids matching a longer entry.
        QFile list(QDir(dataDir).filePath("unregistered-pictures.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(list.readAll()).split('\n').contains(stray));
    }

    // The README's picture: the demo patient's filed pictures in the bookmark window, saved
    // beside the capture window.
    void bookmarksOptionSavesTheBookmarkWindowBesideTheFirst()
    {
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        // The first run makes the demo and measures the capture window alone. The second adds
        // --bookmarks for chart 1001 and must place the bookmark window 8 pixels to the right.
        QCOMPARE(runProgram({"--data-dir", dataDir, "--screenshot", folder.file("alone.png")}).exitCode, 0);
        const Run run =
            runProgram({"--data-dir", dataDir, "--bookmarks", "1001", "--screenshot", folder.file("both.png")});
        QCOMPARE(run.exitCode, 0);
        const QImage alone(folder.file("alone.png"));
        const QImage both(folder.file("both.png"));
        // At 15 twips to a pixel, 2565 twips is 171 pixels, so the picture is the first window,
        // the 8-pixel gap and the bookmark window side by side.
        QCOMPARE(both.width(), alone.width() + 8 + 171); // the bookmark window is 2565 twips wide
        // The middle of the first bookmark picture (60 + 1245 / 2, 480 + 945 / 2 twips) shows
        // a filed picture, not an empty black box.
        const QColor shown = both.pixelColor(alone.width() + 8 + 45, 63);
        // 682.5 twips across and 952.5 down are 45.5 and 63.5 pixels, taken as 45 and 63. A
        // channel sum over 60 rules out a black, empty box.
        QVERIFY2(shown.red() + shown.green() + shown.blue() > 60, qPrintable(shown.name()));
    }

    // A clinic that does not start in capture mode starts on the comparison board; --capture
    // (the menu entry's second action) opens the capture window there all the same.
    void boardStartSavesTheBoard_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        // 11925 / 15 = 795 and 8700 / 15 = 580; the capture window differs from this by a few
        // pixels each way, so the exact size tells which window was saved.
        QTest::newRow("board") << QStringList{} << QSize(795, 580); // the board's 11925 x 8700 twips
        QTest::newRow("--capture") << QStringList{"--capture"} << QSize(800, 577); // the capture window's
    }
    void boardStartSavesTheBoard()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        test::TempFolder folder;
        {
            ScriptedAsker asker;
            Workstation workstation(folder.path(), asker);
            QString error;
            // The demo clinic is made in-process instead of by a first run, so setting 498 can be
            // blanked before the program ever starts.
            QVERIFY2(DemoClinic::create(workstation.db(), folder.path(), QDate::currentDate(), error),
                     qPrintable(error));
            DbError dbError;
            auto setup = workstation.db().open(folder.file("setup.mdb"), DbAccess::ReadWrite, DbTables::Setup, dbError);
            QVERIFY(setup);
            QVERIFY(setup->exec("update setup set nm = ' ' where code = ?", {498}, dbError));
        }
        const Run run =
            runProgram(QStringList{"--data-dir", folder.path(), "--screenshot", folder.file("first.png")} + options);
        QCOMPARE(run.exitCode, 0);
        const QImage shot(folder.file("first.png"));
        QCOMPARE(shot.size(), size);
    }

    // The demo clinic's titles hold pictures that are there; the title window opens at one.
    void titleWindowOpensAtADemoTitle()
    {
        test::TempFolder folder;
        // The clinic folder does not exist yet, so this run also makes the demo clinic before
        // opening the title window at the given title.
        const Run run = runProgram({"--data-dir", folder.file("clinic"), "--screenshot", folder.file("titles.png"),
                                    "--show-titles", QStringLiteral("교정전")});
        QCOMPARE(run.exitCode, 0);
        const QImage shot(folder.file("titles.png"));
        // 11000 / 15 is 733.3 and 6500 / 15 is 433.3, giving 733 x 433.
        QCOMPARE(shot.size(), QSize(733, 433)); // 11000 x 6500 twips
        QSet<QRgb> colours; // the previewed picture brings far more than the widgets' few
        // Only the right half is sampled, on a 3-pixel grid. More than 200 distinct colours there
        // means a picture is previewed, not only widgets.
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = shot.width() / 2; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        QVERIFY2(colours.size() > 200, qPrintable(QString::number(colours.size())));

        ScriptedAsker asker;
        Workstation workstation(folder.file("clinic"), asker);
        workstation.startUp();
        TitleLibrary library(workstation.db(), asker, workstation.currentSetup().Path_ChartGrp());
        QStringList entries;
        DbError error;
        // The in-process library, pointed at the chart group path, must find three pictures for
        // the same title, and each must exist in the folder of setting 40.
        QVERIFY(library.listPictures(QStringLiteral("교정전"), entries, error));
        QCOMPARE(entries.size(), 3);
        for (const QString& entry : std::as_const(entries))
            QVERIFY(QFile::exists(QDir(workstation.Setup(40)).filePath(entry)));
    }

    void existingDataFolderIsNeverOverwritten()
    {
        test::TempFolder folder;
        QFile own(folder.file("notes.txt"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("the clinic's own file");
        own.close();
        // The folder already holds a file but no setup database, so no demo clinic may be made in
        // it; the run still ends with exit code 0 and the file is kept.
        const Run run = runProgram({"--data-dir", folder.path(), "--screenshot", folder.file("shot.png")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QFile::exists(folder.file("setup.db")));
        QVERIFY(QFile::exists(folder.file("notes.txt")));
    }

    void dataFolderFromTheEnvironment()
    {
        test::TempFolder folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no --data-dir given, the data folder is taken from this variable, and a first start
        // there writes home/setup.db.
        env.insert("ORTIVUE_HOME", folder.file("home"));
        const Run run = runProgram({"--screenshot", folder.file("shot.png")}, env);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFile::exists(folder.file("home/setup.db")));
    }

    void unusableDataFolderEndsWithAMessage()
    {
        test::TempFolder folder;
        QFile blocker(folder.file("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A regular file sits where the folder file would be needed, so file/clinic cannot be
        // created. The error must name the path, and no screenshot may be written.
        const QString impossible = folder.file("file/clinic");
        const Run run = runProgram({"--data-dir", impossible, "--screenshot", folder.file("shot.png")});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.errors.contains(impossible), qPrintable(run.errors));
        QVERIFY(!QFile::exists(folder.file("shot.png")));
    }

    void picturesOpenInTheViewer()
    {
        test::TempFolder folder;
        QImage picture(64, 48, QImage::Format_RGB888);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(folder.file("a.jpg"), "JPG"));
        // The same picture is passed twice in one run.
        const Run run = runProgram({"--data-dir", folder.file("clinic"), "--screenshot", folder.file("viewer.png"),
                                    "--show-pictures", folder.file("a.jpg"), folder.file("a.jpg")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QImage(folder.file("viewer.png")).isNull());
        // --show-pictures with no file after it must end with a non-zero exit code.
        QVERIFY(runProgram({"--data-dir", folder.file("clinic"), "--show-pictures"}).exitCode != 0);
    }

    void dicomPicturesOpenInTheViewer()
    {
        test::TempFolder folder;
        QFile jpeg(QStringLiteral(PICTURE_FIXTURES "/colour-24bit.jpg"));
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        // Only the patient and the three UIDs are set; each UID extends the one above it by one
        // more component.
        DicomPictureFields fields;
        fields.patientId = QStringLiteral("1");
        fields.studyUid = QStringLiteral("1.2.3");
        fields.seriesUid = QStringLiteral("1.2.3.1");
        fields.sopUid = QStringLiteral("1.2.3.1.1");
        DicomObject object;
        QString error;
        QVERIFY2(DicomObject::fromJpeg(jpeg.readAll(), fields, object, error), qPrintable(error));
        // The file is saved with dcmtk's JPEG baseline transfer syntax, so the viewer must read a
        // JPEG-compressed DICOM file.
        QVERIFY(object.file().saveFile(QFile::encodeName(folder.file("a.dcm")).constData(), EXS_JPEGProcess1).good());
        const Run run = runProgram({"--data-dir", folder.file("clinic"), "--screenshot", folder.file("viewer.png"),
                                    "--show-pictures", folder.file("a.dcm")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QImage(folder.file("viewer.png")).isNull());
    }

    void exportDicomEndsWithAMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 1 is expected for a visit without pictures and 2 for incomplete arguments; in
        // every row the message must appear in the error output.
        QTest::newRow("visit without pictures")
            << QStringList{"--export-dicom", "1", "20260101", "--to", "OUT"} << 1 << "그림이 없습니다";
        QTest::newRow("no destination") << QStringList{"--export-dicom", "1", "20260101"} << 2 << "usage";
        QTest::newRow("no date") << QStringList{"--export-dicom", "1", "--to", "OUT"} << 2 << "usage";
    }
    void exportDicomEndsWithAMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        test::TempFolder folder;
        // Each OUT in the row's arguments becomes the out folder inside this test's temporary
        // folder.
        arguments.replaceInStrings(QStringLiteral("OUT"), folder.file("out"));
        const Run run = runProgram(QStringList{"--data-dir", folder.file("clinic")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        // No DICOMDIR may be written in any row, not even when a destination is given.
        QVERIFY(!QFile::exists(folder.file("out/DICOMDIR")));
    }

    void pictureMemoryLimitComesFromTheSettings()
    {
        test::TempFolder folder;
        // The settings file is placed before the first start, so the limit is already in force in
        // the run that makes the clinic.
        QVERIFY(QDir(folder.path()).mkpath("clinic/ini"));
        QFile settings(folder.file("clinic/ini/capture.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Pictures]\nMemoryLimitMB=1\n");
        settings.close();
        // 1000 x 600 x 3 bytes is 1,800,000 bytes, over the 1 MB limit; the 64 x 48 copy is 9,216
        // bytes and stays under it.
        QImage large(1000, 600, QImage::Format_RGB888); // 1.8 MB of pixels
        large.fill(Qt::darkCyan);
        QVERIFY(large.save(folder.file("large.jpg"), "JPG"));
        QVERIFY(large.copy(0, 0, 64, 48).save(folder.file("small.jpg"), "JPG"));

        const Run run = runProgram({"--data-dir", folder.file("clinic"), "--screenshot", folder.file("show.png"),
                                    "--slideshow", folder.file("large.jpg"), folder.file("small.jpg")});
        QCOMPARE(run.exitCode, 0);
        // The refused picture is only reported: the slideshow still ends with exit code 0, and the
        // small picture gives no message.
        QVERIFY2(run.errors.contains("large.jpg: Not enough memory available"), qPrintable(run.errors));
        QVERIFY2(!run.errors.contains("small.jpg"), qPrintable(run.errors));
    }

    void savedSheetPrintsToPdfWithoutAWindowAndShowsInThePreview()
    {
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        QCOMPARE(runProgram({"--data-dir", dataDir, "--screenshot", folder.file("shot.png")}).exitCode, 0);
        // The first start leaves this sheet in the data folder.
        const QString sheet = folder.file("clinic/sample-report.sheet"); // left by the first start
        QVERIFY(QFile::exists(sheet));

        const QString pdf = folder.file("out.pdf");
        // --print-pdf is given no data folder and offscreen false; on failure the error text is
        // shown.
        const Run run = runProgram({"--print-pdf", sheet, pdf}, {}, false);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(test::PdfProbe::text(pdf).contains(QStringLiteral("Patient Name : 홍길동")));
        // The printed demo sheet holds four images.
        QCOMPARE(test::PdfProbe::imageCount(pdf), 4);

        const Run shown =
            runProgram({"--data-dir", dataDir, "--preview-sheet", sheet, "--screenshot", folder.file("preview.png")});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY(!QImage(folder.file("preview.png")).isNull());
    }

    void printPdfRefusesABadSheet_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("damaged") << QByteArray("{\"format\": \"ortivue-sheet\", \"vers");
        // One row is cut off in the middle of the JSON; the other is whole but names version 2.
        QTest::newRow("another version") << QByteArray("{\"format\": \"ortivue-sheet\", \"version\": 2}");
    }

    void printPdfRefusesABadSheet()
    {
        QFETCH(QByteArray, content);
        test::TempFolder folder;
        QFile sheet(folder.file("bad.sheet"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write(content);
        sheet.close();
        const Run run = runProgram({"--print-pdf", sheet.fileName(), folder.file("out.pdf")}, {}, false);
        // Both bad sheets end with exit code 1, an error naming the sheet and no PDF.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(sheet.fileName()), qPrintable(run.errors));
        QVERIFY(!QFile::exists(folder.file("out.pdf")));
    }

    // OUT may name a FIFO, a device or a link: none is replaced or written through.
    void printPdfWritesOnlyOverNothingOrARegularFile()
    {
        test::TempFolder folder;
        const QString sheet = folder.file("form.sheet");
        QFile file(sheet);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A version 1 sheet with a single cell is enough to print.
        file.write(R"({"format":"ortivue-sheet","version":1,"cells":[{"row":1,"col":1,"text":"홍길동"}]})");
        file.close();
        const QString fifo = folder.file("pipe.pdf");
        // mkfifo returns 0 on success; the FIFO is readable and writable by its owner only.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = folder.file("link.pdf");
        // The link points at target.pdf, which does not exist, so writing through the link would
        // create that file.
        QVERIFY(QFile::link(folder.file("target.pdf"), link));
        // Each refused run must name the output path and give the refusal message.
        for (const QString& out : {fifo, link}) {
            const Run run = runProgram({"--print-pdf", sheet, out}, {}, false);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.errors.contains(out) && run.errors.contains("쓰지 않습니다"), qPrintable(run.errors));
        }
        struct stat info {};
        // lstat does not follow links, so this sees the FIFO still being a FIFO. The link stays a
        // link, and target.pdf never appears.
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFile::exists(folder.file("target.pdf")));
        // A path where nothing exists yet is written normally.
        const Run written = runProgram({"--print-pdf", sheet, folder.file("new.pdf")}, {}, false);
        QCOMPARE(written.exitCode, 0);
        QVERIFY(test::PdfProbe::text(folder.file("new.pdf")).contains(QStringLiteral("홍길동")));
    }
};

// The test process needs no GUI of its own: every window is shown by the started program, and the
// in-process checks create no widgets.
QTEST_GUILESS_MAIN(LauncherTest)
#include "LauncherTest.moc"

#include "app/Launcher.h"

#include "history/ActionAudit.h"
#include "history/HistoryCommands.h"
#include "history/RecipeRendering.h"

#include "app/ClinicActions.h"
#include "app/ClinicScript.h"
#include "app/WindowDirectory.h"
#include "camera/DeviceSettingsStore.h"
#include "camera/LiveVideoView.h"
#include "capture/BookmarkCopies.h"
#include "capture/FilingLeftovers.h"
#include "capture/frmBookMark.h"
#include "history/PictureHistory.h"
#include "history/RecycleArea.h"
#include "platform/ask/ConsoleAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/sheet/SheetFile.h"
#include "records/ExportDicomCommand.h"
#include "records/VisitRegister.h"
#include "report/SampleSheet.h"
#include "report/SheetCommands.h"
#include "report/frmSpreadPreview.h"
#include "viewer/ShowPicturesCommand.h"
#include "viewer/frmDentalTitle.h"
#include "viewer/frmOrtivue.h"
#include "widgets/FontWarmUp.h"
#include "widgets/KoreanInterface.h"
#include "widgets/MessageBoxAsker.h"
#include "widgets/WindowShot.h"
#include "workstation/DataFolder.h"
#include "workstation/DemoClinic.h"
#include "workstation/RunningCopyLock.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace ortivue {

namespace {

struct Options {
    QString dataDir;
    QString screenshot;
    QStringList pictures; // shown in the enlarged viewer instead of the first window
    bool slideshow = false;
    QStringList printPdf;    // SHEETFILE OUT.pdf
    QString previewSheet;    // a sheet file shown in the print preview instead of the first window
    QString initDatabase;    // a picture register to create or upgrade, then exit
    QStringList exportVisit; // chart number and date for --export-dicom
    QString exportTo;
    bool showTitles = false;
    QString smallTitle;        // the small title --show-titles opens at
    QString bookmarkChartNo;   // a patient's filed pictures in the bookmark window beside the first
    bool captureFirst = false; // the capture window first, whatever the clinic's setting
    bool verify = false;       // check the register against the picture folder, then exit
    bool verifyFull = false;
    QString backupTo;     // copy the clinic into this folder, then exit
    QString clinicScript; // user actions worked through with nobody at the screen, then exit
};

// A sheet printed to PDF from a script, and the help and version asked for in a terminal
// without a display, need no screen: without a platform chosen by the caller, the
// offscreen one serves.
void chooseWindowlessPlatform(int argc, char** argv)
{
    static const char* const windowless[] = {
        "--print-pdf", "--verify", "--backup", "--clinic-script", "--help", "--help-all", "-h", "--version", "-v"};
    for (int i = 1; i < argc; ++i) {
        for (const char* option : windowless) {
            if (qstrcmp(argv[i], option) == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
}

Options parseOptions(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ortivue picture workstation for dental and medical clinics.\n"
                       "The data folder is --data-dir, else $ORTIVUE_HOME, else ~/.local/share/Ortivue;\n"
                       "a missing or empty one gets the demo clinic on the first start."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Folder with the setup databases and the clinic's files."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the first window to FILE (PNG; BMP when FILE ends in .bmp) and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption showPictures(QStringLiteral("show-pictures"),
                                          QStringLiteral("Show up to eight picture files in the enlarged viewer."));
    const QCommandLineOption slideshow(QStringLiteral("slideshow"),
                                       QStringLiteral("Show the picture files as a slideshow."));
    const QCommandLineOption printPdf(QStringLiteral("print-pdf"),
                                      QStringLiteral("Print the saved sheet file SHEETFILE to OUT.pdf and exit."));
    const QCommandLineOption previewSheet(QStringLiteral("preview-sheet"),
                                          QStringLiteral("Show a saved sheet file in the print preview."),
                                          QStringLiteral("SHEETFILE"));
    const QCommandLineOption initDatabase(
        QStringLiteral("init-database"),
        QStringLiteral("Create (or upgrade) the picture register's tables at LOCATION and exit."),
        QStringLiteral("LOCATION"));
    const QCommandLineOption exportDicom(QStringLiteral("export-dicom"),
                                         QStringLiteral("Export the visit CHARTNO YYYYMMDD as DICOM and exit."));
    const QCommandLineOption exportTo(
        QStringLiteral("to"), QStringLiteral("Where --export-dicom writes: a folder, or an archive AE@HOST:PORT."),
        QStringLiteral("DIR|AE@HOST:PORT"));
    const QCommandLineOption showTitles(
        QStringLiteral("show-titles"),
        QStringLiteral("Open the title window over the board, at the small title SMALLTITLE when given."));
    const QCommandLineOption bookmarks(
        QStringLiteral("bookmarks"),
        QStringLiteral("Open the bookmark window with the filed pictures of CHARTNO beside the first window."),
        QStringLiteral("CHARTNO"));
    const QCommandLineOption capture(QStringLiteral("capture"),
                                     QStringLiteral("Open the capture window first, whatever the clinic's setting."));
    const QCommandLineOption verify(
        QStringLiteral("verify"),
        QStringLiteral(
            "Check the picture register against the picture folder and exit (0 clean, 1 findings, 2 failed)."));
    const QCommandLineOption full(QStringLiteral("full"), QStringLiteral("With --verify: hash every file."));
    const QCommandLineOption backup(QStringLiteral("backup"),
                                    QStringLiteral("Copy the clinic's databases, pictures and versions into DIR, "
                                                   "verify the copy and exit."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption clinicScript(
        QStringLiteral("clinic-script"),
        QStringLiteral("Work through the user actions of FILE without a screen, log each to FILE.log and exit."),
        QStringLiteral("FILE"));
    parser.addOptions({dataDir, capture, screenshot, showPictures, slideshow, printPdf, previewSheet, initDatabase,
                       exportDicom, exportTo, showTitles, bookmarks, verify, full, backup, clinicScript});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Picture files for --show-pictures or --slideshow; "
                       "SHEETFILE OUT.pdf for --print-pdf; CHARTNO YYYYMMDD for --export-dicom; "
                       "SMALLTITLE for --show-titles."),
        QStringLiteral("[FILE...]"));
    parser.process(app);
    Options options;
    options.dataDir = parser.value(dataDir);
    options.screenshot = parser.value(screenshot);
    options.slideshow = parser.isSet(slideshow);
    options.previewSheet = parser.value(previewSheet);
    options.initDatabase = parser.value(initDatabase);
    options.bookmarkChartNo = parser.value(bookmarks);
    options.captureFirst = parser.isSet(capture);
    options.verify = parser.isSet(verify);
    options.verifyFull = parser.isSet(full);
    options.backupTo = parser.value(backup);
    options.clinicScript = parser.value(clinicScript);
    if (parser.isSet(exportDicom)) {
        options.exportVisit = parser.positionalArguments();
        options.exportTo = parser.value(exportTo);
        if (options.exportVisit.size() != 2 || options.exportTo.isEmpty()) {
            std::fprintf(stderr, "ortivue: usage: --export-dicom CHARTNO YYYYMMDD --to DIR|AE@HOST:PORT\n");
            std::exit(2);
        }
        return options;
    }
    if (parser.isSet(printPdf)) {
        options.printPdf = parser.positionalArguments();
        if (options.printPdf.size() != 2) {
            std::fprintf(stderr, "ortivue: --print-pdf needs SHEETFILE and OUT.pdf\n");
            std::exit(2);
        }
    }
    if (parser.isSet(showTitles)) {
        options.showTitles = true;
        options.smallTitle = parser.positionalArguments().value(0);
    }
    if (parser.isSet(showPictures) || parser.isSet(slideshow)) {
        options.pictures = parser.positionalArguments();
        if (options.pictures.isEmpty())
            parser.showHelp(2);
    }
    return options;
}

// Reports a start-up failure on the terminal too, where a script that started the
// program reads it.
void reportStartFailure(Asker& asker, const QString& text, bool interactive)
{
    if (interactive)
        std::fprintf(stderr, "ortivue: %s\n", qPrintable(text));
    asker.tell(text);
}

// The window with `beside` (if any) to its right on one picture, as they stand on screen.
QImage grabWindows(QWidget* window, QWidget* beside)
{
    const QImage first = windowShot(window);
    if (!beside)
        return first;
    const QImage second = windowShot(beside);
    constexpr int gap = 8;
    QImage both(first.width() + gap + second.width(), qMax(first.height(), second.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, first);
    painter.drawImage(first.width() + gap, 0, second);
    return both;
}

// Saves the window as its own paint left it once the platform has shown it, then ends the
// program. A window with live video is saved once its first frame is on screen (or after
// two seconds without one), so the picture shows what a user would see.
void saveScreenshotWhenPainted(QWidget* window, const QString& path, QWidget* beside = nullptr)
{
    auto done = std::make_shared<bool>(false);
    const auto save = [window, beside, path, done] {
        if (*done)
            return;
        *done = true;
        const bool saved = saveWindowShot(grabWindows(window, beside), path);
        if (!saved)
            std::fprintf(stderr, "ortivue: cannot write %s\n", qPrintable(path));
        QCoreApplication::exit(saved ? 0 : 1);
    };
    const auto saveOnceFramed = [window, save] {
        LiveVideoView* video = window->findChild<LiveVideoView*>();
        if (!video || !video->isVisible() || video->framesShown() > 0) {
            save();
            return;
        }
        // Saved right after the frame's paint, not inside it.
        QObject::connect(video, &LiveVideoView::frameShown, window,
                         [window, save] { QTimer::singleShot(0, window, save); });
        QTimer::singleShot(2000, window, save);
    };
    QTimer::singleShot(0, window, [window, saveOnceFramed] { whenExposed(window, saveOnceFramed); });
}

// A report-shaped sheet with four pictures, to try the print preview and --print-pdf on.
void writeSampleSheet(const QString& dataDir)
{
    QList<Picture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.append(sampleCameraPicture({800, 600}, i));
    const QString error =
        SheetFile::save(sampleReportSheet(pictures), QDir(dataDir).filePath(QStringLiteral("sample-report.sheet")));
    if (!error.isEmpty())
        std::fprintf(stderr, "ortivue: %s\n", qPrintable(error));
}

} // namespace

int runWorkstation(int argc, char** argv)
{
    chooseWindowlessPlatform(argc, argv);
    KoreanSystemLocale koreanSystemLocale;
    QApplication app(argc, argv);
    koreanSystemLocale.release();
    QApplication::setApplicationName(QStringLiteral("Ortivue"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ortivue II"));
    QApplication::setApplicationVersion(QStringLiteral(ORTIVUE_VERSION));
    installKoreanInterface(app);
    const Options options = parseOptions(app);
    FontWarmUp fonts;
    if (!options.printPdf.isEmpty())
        return printSheetFileToPdf(options.printPdf.at(0), options.printPdf.at(1));
    const bool maintenance = options.verify || !options.backupTo.isEmpty();
    const bool interactive =
        options.screenshot.isEmpty() && options.exportVisit.isEmpty() && !maintenance && options.clinicScript.isEmpty();
    MessageBoxAsker boxAsker;
    ConsoleAsker consoleAsker;
    ScriptAsker scriptAsker;
    Asker& asker = interactive                      ? static_cast<Asker&>(boxAsker)
                   : options.clinicScript.isEmpty() ? static_cast<Asker&>(consoleAsker)
                                                    : scriptAsker;

    // The register is made only when asked for: opening a database never creates tables.
    if (!options.initDatabase.isEmpty()) {
        DbEngine engine;
        DbError error;
        if (!engine.create(options.initDatabase, DbTables::Register, error)) {
            std::fprintf(stderr, "ortivue: %s\n", qPrintable(error.text));
            return 2;
        }
        return 0;
    }

    const QString dataDir = chooseDataFolder(options.dataDir);
    const bool firstStart = DemoClinic::isEmptyFolder(dataDir);
    if (const QString problem = prepareDataFolder(dataDir); !problem.isEmpty()) {
        reportStartFailure(asker, problem, interactive);
        return 2;
    }
    // Checking and copying run beside a working workstation: no lock, no demo clinic.
    if (maintenance) {
        if (firstStart) {
            std::fprintf(stderr, "ortivue: no clinic in %s\n", qPrintable(dataDir));
            return 2;
        }
        Workstation workstation(dataDir, asker);
        workstation.Setup_Init();
        QTextStream out(stdout);
        QTextStream err(stderr);
        return options.verify ? verifyCommand(workstation, options.verifyFull, out, err)
                              : backupCommand(workstation, options.backupTo, out, err);
    }
    if (firstStart && QFile::exists(QDir(dataDir).filePath(QStringLiteral("ortivue.lock")))) {
        // A folder holding only a lock a killed first start left: take the lock over and
        // let it go again, so the demo clinic can still be renamed into place whole.
        RunningCopyLock stale(dataDir);
        if (!stale.acquire()) {
            reportStartFailure(asker, QStringLiteral("지금 실행중인 Ortivue이 있습니다."), interactive);
            return 1;
        }
        if (!stale.takeOverReason().isEmpty())
            std::fprintf(stderr, "ortivue: took over a stale ortivue.lock: %s\n", qPrintable(stale.takeOverReason()));
    }
    if (firstStart) {
        DbEngine engine;
        QString error;
        const auto toLog = [](const QString& line) { std::fprintf(stderr, "ortivue: %s\n", qPrintable(line)); };
        if (!DemoClinic::createWhole(engine, dataDir, QDate::currentDate(), error, toLog)) {
            reportStartFailure(asker, QStringLiteral("데모 자료를 만들 수 없습니다: %1").arg(error), interactive);
            return 2;
        }
    }

    // One running copy per data folder: two copies would number pictures against
    // each other's unsaved state.
    RunningCopyLock lock(dataDir);
    if (!lock.acquire()) {
        reportStartFailure(asker, QStringLiteral("지금 실행중인 Ortivue이 있습니다."), interactive);
        return 1;
    }
    const QDateTime lockedAt = QDateTime::currentDateTime();
    if (!lock.takeOverReason().isEmpty())
        std::fprintf(stderr, "ortivue: took over a stale ortivue.lock: %s\n", qPrintable(lock.takeOverReason()));

    Workstation workstation(dataDir, asker);
    if (firstStart)
        writeSampleSheet(dataDir);
    const bool captureFirst = workstation.startUp();
    {
        PictureHistory history = PictureHistory::of(workstation);
        RecycleArea::putBackUnrecorded(history, lockedAt);
    }
    // Sweeping other processes' leftovers and listing the pictures without a register row
    // change nothing a window shows: a window first waits until it is on screen for them,
    // and they are done before the program ends in any case.
    bool tidied = false;
    const auto tidy = [&] {
        if (std::exchange(tidied, true))
            return;
        FilingLeftovers::tidyAtStartUp(workstation, lockedAt);
        BookmarkCopies::sweepLeftovers(QDir::tempPath(), lockedAt);
    };
    const auto runWindows = [&] {
        const int code = app.exec();
        tidy();
        return code;
    };
    if (!options.exportVisit.isEmpty() || !options.clinicScript.isEmpty() || !options.pictures.isEmpty())
        tidy();
    if (!options.exportVisit.isEmpty()) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        RecipeRendering adjusted(workstation);
        return exportDicomCommand(workstation, options.exportVisit[0], options.exportVisit[1], options.exportTo,
                                  ActionAudit::dicomSent(workstation), out, err, &adjusted);
    }
    if (!options.clinicScript.isEmpty()) {
        QTextStream err(stderr);
        return clinicScriptCommand(workstation, scriptAsker, options.clinicScript, err);
    }
    if (!options.pictures.isEmpty())
        return showPicturesCommand(workstation, options.pictures, options.slideshow, options.screenshot);

    if (!options.previewSheet.isEmpty()) {
        SheetFilePreview preview(workstation);
        if (const QString error = preview.open(options.previewSheet); !error.isEmpty()) {
            reportStartFailure(asker, error, interactive);
            return 1;
        }
        whenExposed(preview.window(), tidy);
        if (!options.screenshot.isEmpty())
            saveScreenshotWhenPainted(preview.window(), options.screenshot);
        return runWindows();
    }

    WindowDirectory windows(workstation, DeviceSettingsStore::openUserSettings());
    if (firstStart)
        windows.chooseTestCameraWhenNoneStored();
    QWidget* first = nullptr;
    if (options.showTitles) {
        windows.board().show();
        frmDentalTitle& titles = windows.showTitleWindow();
        titles.openSmallTitle(options.smallTitle);
        first = &titles;
    } else {
        first = windows.showFirstWindow(captureFirst || options.captureFirst);
    }
    QWidget* bookmarks = nullptr;
    if (!options.bookmarkChartNo.isEmpty()) {
        workstation.Pgm_Clear();
        workstation.program.Sel_ChtNo = options.bookmarkChartNo;
        workstation.program.Sel_Ymd = kAllDates;
        frmBookMark& window = windows.showBookmarkWindow();
        window.BookMark_Search();
        window.move(first->frameGeometry().topRight() + QPoint(8, 0));
        bookmarks = &window;
    }
    whenExposed(first, tidy);
    if (!options.screenshot.isEmpty())
        saveScreenshotWhenPainted(first, options.screenshot, bookmarks);
    return runWindows();
}

} // namespace ortivue

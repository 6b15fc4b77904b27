#include "app/Launcher.h"

#include "workstation/DataFolder.h"
#include "workstation/DemoClinic.h"
#include "workstation/RunningCopyLock.h"
#include "app/WindowDirectory.h"
#include "workstation/Workstation.h"
#include "camera/DeviceSettingsStore.h"
#include "camera/LiveVideoView.h"
#include "viewer/ShowPicturesCommand.h"
#include "platform/ask/ConsoleAsker.h"
#include "widgets/MessageBoxAsker.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace ortivue {

namespace {

struct Options {
    QString dataDir;
    QString screenshot;
    QStringList pictures; // shown in the enlarged viewer instead of the first window
    bool slideshow = false;
};

Options parseOptions(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ortivue picture workstation"));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Folder with the setup databases and the clinic's files."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the first window as PNG to FILE and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption showPictures(QStringLiteral("show-pictures"),
                                          QStringLiteral("Show up to eight picture files in the enlarged viewer."));
    const QCommandLineOption slideshow(QStringLiteral("slideshow"),
                                       QStringLiteral("Show the picture files as a slideshow."));
    parser.addOptions({dataDir, screenshot, showPictures, slideshow});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Picture files for --show-pictures or --slideshow."),
                                 QStringLiteral("[FILE...]"));
    parser.process(app);
    Options options{parser.value(dataDir), parser.value(screenshot), {}, parser.isSet(slideshow)};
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

// Saves the window once it has been shown and painted, then ends the program. A window
// with live video is saved once its first frame is on screen (or after two seconds
// without one), so the picture shows what a user would see.
void saveScreenshotWhenPainted(QWidget* window, const QString& path)
{
    auto* poll = new QTimer(window);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, window, [window, path, poll, started] {
        poll->setInterval(20);
        const LiveVideoView* video = window->findChild<LiveVideoView*>();
        const bool videoPending = video && video->isVisible() && video->framesShown() == 0;
        if (videoPending && started->elapsed() < 2000)
            return;
        poll->stop();
        const bool saved = window->grab().save(path, "PNG");
        if (!saved)
            std::fprintf(stderr, "ortivue: cannot write %s\n", qPrintable(path));
        QCoreApplication::exit(saved ? 0 : 1);
    });
    poll->start(0);
}

} // namespace

int runWorkstation(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ortivue"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ortivue II"));
    const Options options = parseOptions(app);
    const bool interactive = options.screenshot.isEmpty();
    MessageBoxAsker boxAsker;
    ConsoleAsker consoleAsker;
    Asker& asker = interactive ? static_cast<Asker&>(boxAsker) : consoleAsker;

    const QString dataDir = chooseDataFolder(options.dataDir);
    const bool firstStart = DemoClinic::isEmptyFolder(dataDir);
    if (const QString problem = prepareDataFolder(dataDir); !problem.isEmpty()) {
        reportStartFailure(asker, problem, interactive);
        return 2;
    }

    // One running copy per data folder: two copies would number pictures against
    // each other's unsaved state.
    RunningCopyLock lock(dataDir);
    if (!lock.acquire()) {
        reportStartFailure(asker, QStringLiteral("지금 실행중인 Ortivue이 있습니다."), interactive);
        return 1;
    }
    if (!lock.takeOverReason().isEmpty())
        std::fprintf(stderr, "ortivue: took over a stale ortivue.lock: %s\n", qPrintable(lock.takeOverReason()));

    Workstation workstation(dataDir, asker);
    if (firstStart) {
        QString error;
        if (!DemoClinic::create(workstation.db(), dataDir, QDate::currentDate(), error)) {
            reportStartFailure(asker, QStringLiteral("데모 자료를 만들 수 없습니다: %1").arg(error), interactive);
            return 2;
        }
    }
    const bool captureFirst = workstation.startUp();
    if (!options.pictures.isEmpty())
        return showPicturesCommand(workstation, options.pictures, options.slideshow, options.screenshot);

    WindowDirectory windows(workstation, DeviceSettingsStore::openUserSettings());
    if (firstStart)
        windows.chooseTestCameraWhenNoneStored();
    QWidget* first = windows.showFirstWindow(captureFirst);
    if (!options.screenshot.isEmpty())
        saveScreenshotWhenPainted(first, options.screenshot);
    return app.exec();
}

} // namespace ortivue

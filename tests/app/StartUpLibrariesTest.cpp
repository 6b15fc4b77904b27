#include "support/TempFolder.h"

#include <QProcess>
#include <QTest>

using namespace ortivue;

// The scanner, printer, PostgreSQL, video and crypto libraries (and the dozens behind them) are
// loaded when first used: a start that shows the first window maps none of them. The
// dynamic loader names every file it maps.
class StartUpLibrariesTest : public QObject {
    Q_OBJECT

    test::TempFolder configHome_; // the camera's per-user settings

    // The real program's first window saved as a screenshot; what it printed on its error output.
    QString start(const QString& dataDir, const QString& shot, bool namingFiles)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", configHome_.path());
        if (namingFiles)
            env.insert("LD_DEBUG", "files");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORTIVUE_BINARY), {"--data-dir", dataDir, "--screenshot", shot});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardError());
    }

private slots:
    void aStartLoadsNoLibraryItDoesNotUse()
    {
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        QVERIFY(!start(dataDir, folder.file("first.png"), false).isNull()); // makes the demo clinic
        const QString loaded = start(dataDir, folder.file("shot.png"), true);
        QVERIFY2(loaded.contains("file=libQt6Widgets.so"), "the dynamic loader named no file");
        for (const char* library : {"libsane.so", "libcups.so", "libpq.so", "libv4l2.so", "libcrypto.so"})
            QVERIFY2(!loaded.contains(QStringLiteral("file=") + library), library);
    }
};

QTEST_MAIN(StartUpLibrariesTest)
#include "StartUpLibrariesTest.moc"

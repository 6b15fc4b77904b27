// The watched import folder, fed by other processes while the capture window runs.
#include "CaptureWindowStation.h"

#include "capture/ImportFolderWatch.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace ortivue;
using namespace ortivue::test;

namespace {

// The chart set as the current patient and written as PatientID into the DICOM files meant to
// match it, so those files go in without a question.
const QString kChart = QStringLiteral("1234");

// Gives empty bytes when the file can't be opened, so a comparison against a missing file fails
// instead of matching.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Runs a shell command line as the sensor's own program would: another process.
bool shell(const QString& command)
{
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // Success needs the shell to finish within 30 seconds, exit normally and return code 0. A
    // timeout or a crash counts as failure.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString quoted(const QString& path)
{
    // Wraps the path in single quotes for sh and turns each quote inside into '\'' (close, escaped
    // quote, reopen). For example, a'b becomes 'a'\''b'.
    QString text = path;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QImage halves(QColor left, QColor right)
{
    // In the 320x240 picture, columns 0 to 159 take the left colour and columns 160 to 319 the
    // right. Sampling near x 10 and x 310 shows both halves arrived, unswapped.
    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(left);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixelColor(x, y, right);
    return image;
}

// Photograph-like noise: slow to decode for its size, as a sensor's picture is.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The fixed seed 11 gives the same bytes on every run. Independent random bytes per channel
    // keep the JPEG large and slow to decode.
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    return image;
}

bool near(QColor a, QColor b)
{
    // Each channel may differ by up to 23 either way, which leaves room for JPEG loss.
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// A workstation whose import folder is "inbox" in its data folder; the source files that the
// writer copies from live in "sources", outside it.
struct ImportStation : Station {
    // Member initialisers run after the Station base is built, so folder is ready when these paths
    // are derived.
    QString inbox = folder.file(QStringLiteral("inbox"));
    QString sources = folder.file(QStringLiteral("sources"));

    ImportStation()
        : Station(false)
    {
        QDir().mkpath(inbox);
        QDir().mkpath(sources);
        QDir().mkpath(folder.file(QStringLiteral("ini")));
        // The import path is written before any test opens the window; QSettings writes it out at
        // the latest when it goes out of scope at the end of the constructor.
        QSettings settings(folder.file(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ImportFolder/Path"), inbox);
    }

    QString imported() const
    {
        // Today's folder under imported, named by the date as eight digits, year, month, day.
        return folder.file(QStringLiteral("imported/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    }
    QString rejected() const { return folder.file(QStringLiteral("rejected")); }

    QString source(const QString& name, const QImage& image, const char* format)
    {
        // Sources are saved outside the inbox at quality 95, so they reach the inbox only through
        // drop or a shell copy.
        const QString path = sources + QLatin1Char('/') + name;
        image.save(path, format, 95);
        return path;
    }
    // The other program copies `path` into the inbox under `name`.
    bool drop(const QString& path, const QString& name)
    {
        // The copy is made by a separate cp process, as the sensor's program would make it, never
        // from inside this test process.
        return shell(QStringLiteral("cp %1 %2").arg(quoted(path), quoted(inbox + QLatin1Char('/') + name)));
    }
    void choosePatient()
    {
        // Only the chart number and name are set. The tests that leave files waiting rely on this
        // step to let them go in.
        workstation.capture.Cur_ChtNo = kChart;
        workstation.capture.Cur_Name = QStringLiteral("김하나");
    }
    QStringList inboxNames() const
    {
        // Hidden and system entries are listed too, so a leftover link, FIFO or temporary file
        // still counts as something in the inbox.
        return QDir(inbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }
};

} // namespace

class ImportFolderTest : public QObject {
    Q_OBJECT
private slots:
    // Each test uses the offscreen platform, so windows open without a display.
    void init() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

    void takesCompleteFileIntoNextFreeSlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        // The format column is the Qt image format handed to save. The DICOM row instead builds
        // its file with img2dcm from a JPEG.
        QTest::newRow("JPEG") << QStringLiteral("sensor-001.jpg") << QStringLiteral("JPG");
        QTest::newRow("PNG") << QStringLiteral("pano.png") << QStringLiteral("PNG");
        QTest::newRow("BMP") << QStringLiteral("scan.bmp") << QStringLiteral("BMP");
        QTest::newRow("DICOM of the patient") << QStringLiteral("ceph") << QStringLiteral("DICOM");
    }

    void takesCompleteFileIntoNextFreeSlot()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        ImportStation station;
        frmCaptureOnly& window = station.open();
        station.choosePatient();
        // Slot 1 is already full, so a picture landing in slot 2 shows that the import took the
        // next free slot and did not overwrite slot 1.
        station.fill(1, Qt::white); // the next free slot is 2

        const QImage image = halves(QColor(200, 30, 30), QColor(20, 40, 210));
        QString path;
        if (format == QLatin1String("DICOM")) {
            const QString jpeg = station.source(QStringLiteral("ceph.jpg"), image, "JPG");
            path = station.sources + QStringLiteral("/ceph.dcm");
            // PatientID is kChart, the current patient, so no question is expected.
            QVERIFY(shell(QStringLiteral("img2dcm -k PatientID=%1 %2 %3").arg(kChart, quoted(jpeg), quoted(path))));
        } else {
            path = station.source(name, image, qPrintable(format));
        }
        // The source bytes are kept so that the copy in the imported folder can be compared byte
        // for byte, which shows the file was moved, not re-encoded.
        const QByteArray bytes = readAll(path);
        QVERIFY(station.drop(path, name));

        // Pic_In[2] turning nonzero is the sign that slot 2 took a picture.
        QTRY_VERIFY_WITH_TIMEOUT(station.workstation.capture.Pic_In[2] != 0, 10000);
        const QImage slot = window.slotPicture(2).image();
        QCOMPARE(slot.size(), image.size());
        QVERIFY(near(slot.pixelColor(10, 120), QColor(200, 30, 30)));
        QVERIFY(near(slot.pixelColor(310, 120), QColor(20, 40, 210)));
        QVERIFY(station.inboxNames().isEmpty());
        QCOMPARE(readAll(station.imported() + QLatin1Char('/') + name), bytes);
        QVERIFY(station.asker.questions().isEmpty());
    }

    void refusesBadFileAndTakesTheNext_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // The reason column is text that the note beside the rejected file must contain.
        QTest::newRow("truncated JPEG") << "truncated"
                                        << "half.jpg"
                                        << "그림으로 읽을 수 없는";
        QTest::newRow("text named as JPEG") << "text"
                                            << "note.jpg"
                                            << "그림으로 읽을 수 없는";
        QTest::newRow("truncated DICOM") << "dicom"
                                         << "broken.dcm"
                                         << "사유:";
        QTest::newRow("symbolic link") << "link"
                                       << "link.jpg"
                                       << "심볼릭 링크";
        QTest::newRow("FIFO") << "fifo"
                              << "pipe.jpg"
                              << "일반 파일이 아니라";
    }

    void refusesBadFileAndTakesTheNext()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        ImportStation station;
        frmCaptureOnly& window = station.open();
        station.choosePatient();

        const QString good = station.source(QStringLiteral("good.jpg"), halves(Qt::green, Qt::green), "JPG");
        const QString target = station.inbox + QLatin1Char('/') + name;
        const QByteArray goodBytes = readAll(good);
        if (kind == QLatin1String("truncated")) {
            // A JPEG cut to its first half, for example 3000 of 6000 bytes.
            QVERIFY(shell(
                QStringLiteral("head -c %1 %2 > %3").arg(goodBytes.size() / 2).arg(quoted(good), quoted(target))));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(shell(QStringLiteral("echo 'not a picture' > %1").arg(quoted(target))));
        } else if (kind == QLatin1String("dicom")) {
            const QString dicom = station.sources + QStringLiteral("/whole.dcm");
            QVERIFY(shell(QStringLiteral("img2dcm -k PatientID=%1 %2 %3").arg(kChart, quoted(good), quoted(dicom))));
            // Only the first 400 bytes of a whole DICOM file are kept.
            QVERIFY(shell(QStringLiteral("head -c 400 %1 > %2").arg(quoted(dicom), quoted(target))));
        } else if (kind == QLatin1String("link")) {
            // A link in the inbox that points at the good JPEG in sources.
            QVERIFY(shell(QStringLiteral("ln -s %1 %2").arg(quoted(good), quoted(target))));
        } else {
            // A FIFO that nothing writes to.
            QVERIFY(shell(QStringLiteral("mkfifo %1").arg(quoted(target))));
        }

        // The bad file goes aside with its reason; the good one written after it goes in.
        const QString moved = station.rejected() + QLatin1Char('/') + name;
        // For a link, QFileInfo::exists follows the link to its target, so the link itself is
        // checked with isSymLink.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(moved).isSymLink() || QFileInfo::exists(moved), 10000);
        // The note is named after the rejected file with a suffix and .txt added.
        const QString note = QString::fromUtf8(readAll(moved + QStringLiteral(".사유.txt")));
        QVERIFY2(note.contains(reason), qPrintable(note));
        // The good file is dropped only after the bad one has gone aside. Slot 1 filling with one
        // filled slot in all shows the bad file took no slot.
        QVERIFY(station.drop(good, QStringLiteral("next.jpg")));
        QTRY_VERIFY_WITH_TIMEOUT(station.workstation.capture.Pic_In[1] != 0, 10000);
        QVERIFY(near(window.slotPicture(1).image().pixelColor(5, 5), Qt::green));
        QCOMPARE(station.filledCaptureSlots(), 1);
        QVERIFY(QFileInfo::exists(station.imported() + QStringLiteral("/next.jpg")));

        if (kind == QLatin1String("link")) {
            // The link moved as a link; what it pointed at stayed where it was, untouched.
            QVERIFY(QFileInfo(moved).isSymLink());
            // The good file's bytes are unchanged.
            QCOMPARE(readAll(good), goodBytes);
        }
        if (kind == QLatin1String("fifo")) {
            struct stat status {};
            // lstat examines the moved entry itself without opening it, and S_ISFIFO shows it
            // moved as a FIFO and was not turned into a regular file.
            QCOMPARE(::lstat(QFile::encodeName(moved).constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
        }
    }

    void filesWaitWithoutPatientAndGoInInOrder()
    {
        ImportStation station;
        const QString first = station.source(QStringLiteral("a.jpg"), halves(Qt::red, Qt::red), "JPG");
        const QString second = station.source(QStringLiteral("b.jpg"), halves(Qt::blue, Qt::blue), "JPG");
        // Written while the capture window is closed: they wait in the folder.
        QVERIFY(station.drop(first, QStringLiteral("z-first.jpg")));
        // Ageing z-first by two minutes makes it the older file, although its name sorts after
        // a-second.
        QVERIFY(shell(
            QStringLiteral("touch -d '2 minutes ago' %1").arg(quoted(station.inbox + QStringLiteral("/z-first.jpg")))));
        frmCaptureOnly& window = station.open();
        QVERIFY(station.drop(second, QStringLiteral("a-second.jpg")));

        QLabel* banner = window.importBanner();
        QVERIFY(banner);
        // The banner must show while no patient is chosen and must carry the count of the two
        // waiting files.
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible() && banner->text().contains(QStringLiteral("2개")), 10000);
        QCOMPARE(station.filledCaptureSlots(), 0);
        QCOMPARE(station.inboxNames().size(), 2);

        // A patient: the older file first, whatever the names say.
        station.choosePatient();
        // Slot 1 red and slot 2 blue show that the older file went first.
        QTRY_COMPARE_WITH_TIMEOUT(station.filledCaptureSlots(), 2, 10000);
        QVERIFY(near(window.slotPicture(1).image().pixelColor(5, 5), Qt::red));
        QVERIFY(near(window.slotPicture(2).image().pixelColor(5, 5), Qt::blue));
        QTRY_VERIFY(!banner->isVisible());
        QVERIFY(station.inboxNames().isEmpty());
    }

    // A writer that pauses mid-file far longer than the settling look still holds the file
    // open: the half file is neither taken nor refused, and the whole one goes in once the
    // writer closes it.
    void fileStillBeingWrittenWaitsForItsWriter()
    {
        ImportStation station;
        const QString photo = station.source(QStringLiteral("slow.jpg"), halves(Qt::green, Qt::magenta), "JPG");
        // Half the source size, in bytes.
        const qint64 half = QFileInfo(photo).size() / 2;
        frmCaptureOnly& window = station.open();
        station.choosePatient();
        QProcess writer;
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("{ head -c %1 %2; sleep 1.5; tail -c +%3 %2; } > %4")
                                                .arg(half)
                                                .arg(quoted(photo))
                                                .arg(half + 1)
                                                .arg(quoted(station.inbox + QStringLiteral("/slow.jpg")))});
        QVERIFY(writer.waitForStarted());
        // Waits until exactly the half is visible in the inbox, so the pause falls while the
        // window is watching.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(station.inbox + QStringLiteral("/slow.jpg")).size(), half, 5000);
        QVERIFY(writer.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(station.filledCaptureSlots(), 1, 10000);
        QVERIFY(near(window.slotPicture(1).image().pixelColor(5, 5), Qt::green));
        QVERIFY(near(window.slotPicture(1).image().pixelColor(315, 235), Qt::magenta));
        // No rejected folder exists at all, so the half file was never refused.
        QVERIFY(!QFileInfo::exists(station.rejected()));
    }

    // Ten files written one after another by one program fill the eight slots in the order
    // they were written; the other two wait.
    void burstFillsTheSlotsInOrder()
    {
        ImportStation station;
        // Ten colours for eight slots.
        const QList<QColor> colours{Qt::red,      Qt::green, Qt::blue,     Qt::cyan,    Qt::magenta,
                                    Qt::yellow,   Qt::white, Qt::darkRed,  Qt::darkBlue, Qt::darkGreen};
        QStringList copies;
        for (int n = 0; n < colours.size(); ++n) {
            const QString name = QStringLiteral("%1.png").arg(n);
            station.source(name, halves(colours[n], colours[n]), "PNG");
            // Names that sort the other way round: the order is the writing's.
            copies << QStringLiteral("cp %1 %2").arg(quoted(station.sources + u'/' + name),
                                                     quoted(station.inbox + QStringLiteral("/z%1.png").arg(9 - n)));
        }
        frmCaptureOnly& window = station.open();
        station.choosePatient();
        // One sh process writes all ten in sequence, joined with &&.
        QVERIFY(shell(copies.join(QStringLiteral(" && "))));
        QTRY_COMPARE_WITH_TIMEOUT(station.filledCaptureSlots(), 8, 10000);
        for (int slot = 1; slot <= 8; ++slot)
            QVERIFY2(near(window.slotPicture(slot).image().pixelColor(5, 5), colours[slot - 1]),
                     qPrintable(QString::number(slot)));
        // The two files written last stay in the inbox.
        QTRY_COMPARE(station.inboxNames().size(), 2);
    }

    // Files are decoded on workers, where a small file that comes later is ready long before
    // a large one before it: the slots still fill in the order of writing, and a file that
    // fails to decode goes aside without holding up the one after it.
    void laterFileDecodedFirstStillGoesInAfter()
    {
        ImportStation station;
        const QString large = station.sources + QStringLiteral("/large.jpg");
        // A 3000x2000 noise picture at quality 95: large and slow to decode.
        QVERIFY(noise(3000, 2000).save(large, "JPG", 95));
        const QString small = station.source(QStringLiteral("small.png"), halves(Qt::blue, Qt::blue), "PNG");
        frmCaptureOnly& window = station.open();
        station.choosePatient();
        const QString into = station.inbox + QLatin1Char('/');
        // The writing order is large, bad, small, while the names 3-, 2- and 1- sort the other
        // way.
        QVERIFY(shell(QStringLiteral("cp %1 %2 && echo 'not a picture' > %3 && cp %4 %5")
                          .arg(quoted(large), quoted(into + QStringLiteral("3-large.jpg")),
                               quoted(into + QStringLiteral("2-bad.jpg")), quoted(small),
                               quoted(into + QStringLiteral("1-small.png")))));

        // A 20-second limit allows for decoding the large file.
        QTRY_COMPARE_WITH_TIMEOUT(station.filledCaptureSlots(), 2, 20000);
        // Slot 1 is told apart by its size, which is the large file's.
        QCOMPARE(window.slotPicture(1).size(), QSize(3000, 2000));
        QCOMPARE(window.slotPicture(2).size(), QSize(320, 240));
        QVERIFY(near(window.slotPicture(2).image().pixelColor(5, 5), Qt::blue));
        const QString note = QString::fromUtf8(readAll(station.rejected() + QStringLiteral("/2-bad.jpg.사유.txt")));
        QVERIFY2(note.contains(QStringLiteral("그림으로 읽을 수 없는")), qPrintable(note));
        QTRY_VERIFY(station.inboxNames().isEmpty());
    }

    // The window closes while files are still being decoded: what was not placed stays in the
    // folder, and the next window takes every file exactly once.
    void closingWhileDecodingLosesAndRepeatsNothing()
    {
        ImportStation station;
        const QString large = station.sources + QStringLiteral("/large.jpg");
        QVERIFY(noise(3000, 2000).save(large, "JPG", 95));
        station.open();
        station.choosePatient();
        QStringList copies;
        for (int n = 1; n <= 4; ++n)
            copies << QStringLiteral("cp %1 %2").arg(quoted(large),
                                                     quoted(station.inbox + QStringLiteral("/%1.jpg").arg(n)));
        QVERIFY(shell(copies.join(QStringLiteral(" && "))));
        QTRY_VERIFY_WITH_TIMEOUT(station.filledCaptureSlots() >= 1, 20000);
        // Destroys the window once at least one picture is placed, while others may still be
        // decoding.
        station.window.reset();
        // Each of the four names is either in today's imported folder or still in the inbox, and
        // the two counts add up to four.
        QCOMPARE(QDir(station.imported()).entryList(QDir::Files).size() + station.inboxNames().size(), 4);

        station.open();
        station.choosePatient();
        QTRY_VERIFY_WITH_TIMEOUT(station.inboxNames().isEmpty(), 20000);
        // After the second window, the imported folder holds exactly the four names, and nothing
        // was rejected.
        QCOMPARE(QDir(station.imported()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg"),
                              QStringLiteral("4.jpg")}));
        QVERIFY(!QFileInfo::exists(station.rejected()));
    }

    void dicomOfAnotherPatientAsksFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agreed") << true;
        QTest::newRow("declined") << false;
    }

    void dicomOfAnotherPatientAsksFirst()
    {
        QFETCH(bool, agree);
        ImportStation station;
        station.open();
        station.choosePatient();
        // One answer is queued for the one question expected, since PatientID 9999 differs from
        // kChart.
        station.asker.queueAnswer(agree ? AskAnswer::Yes : AskAnswer::No);
        const QString jpeg = station.source(QStringLiteral("other.jpg"), halves(Qt::gray, Qt::gray), "JPG");
        const QString dicom = station.sources + QStringLiteral("/other.dcm");
        QVERIFY(shell(QStringLiteral("img2dcm -k PatientID=9999 %1 %2").arg(quoted(jpeg), quoted(dicom))));
        QVERIFY(station.drop(dicom, QStringLiteral("other.dcm")));

        QTRY_VERIFY_WITH_TIMEOUT(station.inboxNames().isEmpty(), 10000);
        QCOMPARE(station.asker.questions().size(), 1);
        // The question names the other patient's ID.
        QVERIFY(station.asker.questions().first().text.contains(QStringLiteral("9999")));
        QCOMPARE(station.filledCaptureSlots(), agree ? 1 : 0);
        // An agreed file goes to the imported folder, a declined one to the rejected folder;
        // either way the inbox ends up empty.
        const QString place = agree ? station.imported() : station.rejected();
        QVERIFY(QFileInfo::exists(place + QStringLiteral("/other.dcm")));
    }
};

QTEST_MAIN(ImportFolderTest)
#include "ImportFolderTest.moc"

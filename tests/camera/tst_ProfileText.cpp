/*
 * Tests the text helpers behind camera profile files and value displays: formatting integers and
 * frame rates, splitting a profile's bytes into records, reading a leading number, rounding to a
 * 32-bit int, plain substring replacement, building a profile file name from a device name, the
 * exposure and iris readouts, and filling a choice list. Each check is data-driven: a _data slot
 * lists rows, and the matching slot fetches one row and compares the result of a single call. The
 * fill check passes in a recording list, so the order of clear, add, enable and select calls can
 * be compared as plain strings.
 */
#include "camera/FillCombo.h"
#include "camera/ProfileText.h"
#include "camera/ValueDisplays.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <clocale>

using namespace ortivue;

namespace {
// Keeps every call in order, so the test sees when the list is enabled relative to the selection.
class RecordingList : public ChoiceList {
public:
    // Each override appends one word; "add" carries the item text and "select" the index, so the
    // expected lists in fillCombo_data read as a script of calls.
    QStringList calls;
    void clear() override { calls << "clear"; }
    void addItem(const QString& text) override { calls << "add " + text; }
    void setEnabled(bool enabled) override { calls << (enabled ? "enable" : "disable"); }
    void setCurrentIndex(int index) override { calls << "select " + QString::number(index); }
};
} // namespace

class ProfileTextTest : public QObject {
    Q_OBJECT
private slots:
    void integers_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // A blank takes the place of a minus sign and another blank follows the digits, so 128
        // becomes " 128 " while -5 becomes "-5 ".
        QTest::newRow("positive") << 128 << " 128 ";
        QTest::newRow("zero") << 0 << " 0 ";
        QTest::newRow("negative") << -5 << "-5 ";
        // The smallest int has no positive counterpart; this row checks that it is still written
        // in full.
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << "-2147483648 ";
    }
    void integers()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(profileIntegerText(value), text);
    }

    void ratesAlwaysWithAPoint_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 30.0f << "30";
        QTest::newRow("half") << 7.5f << "7.5";
        // 30000/1001 is about 29.97002997, and as a float it is written to seven significant
        // digits, "29.97003"; 1234.5678 likewise becomes "1234.568", and a whole rate is written
        // with no fraction.
        QTest::newRow("NTSC") << float(30000.0 / 1001.0) << "29.97003";
        QTest::newRow("seven digits") << 1234.5678f << "1234.568";
    }
    void ratesAlwaysWithAPoint()
    {
        QFETCH(float, rate);
        QFETCH(QString, text);
        // A machine whose decimal separator is a comma still writes a point.
        const QLocale previous;
        // Both the Qt default and the C numeric locale are switched, so the test catches
        // formatting through either one.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        const QString written = profileRateText(rate);
        // The locales are restored before the compare, because a failing QCOMPARE returns from the
        // slot and would otherwise leave the German locale for later rows.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(previous);
        QCOMPARE(written, text);
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("records");
        // The line ends are removed, but a blank inside a record stays, so "A= 1 " keeps its
        // trailing blank.
        QTest::newRow("CRLF lines") << QByteArray("A= 1 \r\nB=True\r\n") << QStringList{"A= 1 ", "B=True"};
        QTest::newRow("LF lines, no last end") << QByteArray("A=1\nB=2") << QStringList{"A=1", "B=2"};
        // A comma also ends a record, so a rate written with a decimal comma falls into two
        // records.
        QTest::newRow("decimal comma splits")
            << QByteArray("Framerate= 7,5\r\n") << QStringList{"Framerate= 7", "5"};
        QTest::newRow("leading blanks dropped") << QByteArray("   \tA=1\r\n") << QStringList{"A=1"};
        // An empty line gives an empty record, but a final line end adds none, and an empty file
        // gives no records at all.
        QTest::newRow("empty lines kept as empty records") << QByteArray("\r\nA=1\r\n") << QStringList{"", "A=1"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void records()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, records);
        QCOMPARE(profileRecords(content), records);
    }

    void leadingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("written integer") << " 128 " << 128.0;
        QTest::newRow("negative") << "-5 " << -5.0;
        QTest::newRow("fraction") << " 7.5" << 7.5;
        // Blanks are skipped anywhere in the number, so " 1 2" reads as 12.
        QTest::newRow("blanks inside") << " 1 2" << 12.0;
        QTest::newRow("stops at a letter") << "42abc" << 42.0;
        QTest::newRow("exponent") << "1E3" << 1000.0;
        // An exponent mark with no digits after it is ignored, so "5E" reads as 5.
        QTest::newRow("dangling exponent") << "5E" << 5.0;
        // Text that starts with no number reads as 0, and so do empty text and a lone sign.
        QTest::newRow("word") << "True" << 0.0;
        QTest::newRow("nothing") << "" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        // Overflow yields infinity instead of an error.
        QTest::newRow("beyond double") << "1E999" << std::numeric_limits<double>::infinity();
    }
    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(leadingNumber(text), number);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("whole");
        // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("half to even down") << 2.5 << true << 2;
        QTest::newRow("half to even up") << 3.5 << true << 4;
        QTest::newRow("negative") << -5.4 << true << -5;
        QTest::newRow("largest") << 2147483647.0 << true << 2147483647;
        // A value outside the int range gives no value rather than a clamped one; 2147483648 is
        // one more than the largest int.
        QTest::newRow("one beyond") << 2147483648.0 << false << 0;
        QTest::newRow("huge") << 1e300 << false << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
    }
    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(int, whole);
        const auto result = toInt32Rounded(value);
        QCOMPARE(result.has_value(), fits);
        // The value is dereferenced only when the row expects it to be present.
        if (fits)
            QCOMPARE(*result, whole);
    }

    void replaceText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("result");
        QTest::newRow("commas") << "Framerate= 7,5" << "," << "." << "Framerate= 7.5";
        QTest::newRow("every occurrence") << "a,b,c" << "," << ";" << "a;b;c";
        // "aaa" becomes "aa" after the first replacement, which forms "aa" again and becomes "a".
        QTest::newRow("new occurrence replaced again") << "aaa" << "aa" << "a" << "a";
        // A replacement that contains the searched text is not searched again, so "." to ".." ends
        // at "a..b".
        QTest::newRow("replacement contains the text") << "a.b" << "." << ".." << "a..b";
        // An empty search text leaves the text unchanged.
        QTest::newRow("empty what") << "abc" << "" << "x" << "abc";
        QTest::newRow("absent") << "abc" << "z" << "x" << "abc";
    }
    void replaceText()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, by);
        QFETCH(QString, result);
        QCOMPARE(ReplaceText(text, what, by), result);
    }

    void profileFileNames_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Ortivue Test Camera" << 1 << "Ortivue Test Camera(1).ini";
        QTest::newRow("Korean kept") << QString::fromUtf8("구강 카메라") << 0 << QString::fromUtf8("구강 카메라(0).ini");
        // Path separators become underscores, so the name cannot lead out of the profile folder.
        QTest::newRow("slashes") << "../../etc/passwd" << 2 << ".._.._etc_passwd(2).ini";
        // Tab, NUL and DEL each become an underscore.
        QTest::newRow("control characters") << QString("A\tB") + QChar(0) + "C\x7f" << 0 << "A_B_C_(0).ini";
        // ".." stays as it is, since the suffix turns it into an ordinary file name.
        QTest::newRow("dot dot") << ".." << 0 << "..(0).ini";
    }
    void profileFileNames()
    {
        QFETCH(QString, device);
        QFETCH(int, number);
        QFETCH(QString, file);
        const QString name = profileFileName(device, number);
        QCOMPARE(name, file);
        // The name is joined to a folder, and the file's parent must be that same folder, which
        // fails for any name that climbs out or descends into a subfolder.
        const QString folder = QDir::cleanPath(QDir::tempPath() + "/profiles");
        QCOMPARE(QFileInfo(QDir(folder).filePath(name)).absolutePath(), folder);
    }

    void exposureDisplay_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("units");
        QTest::addColumn<QString>("text");
        // The position is a power of two in seconds: -5 gives 1/32 s and 2 gives 4 s.
        QTest::newRow("1/32 s") << -5 << true << "1/32 s";
        QTest::newRow("1 s") << 0 << true << "1 s";
        QTest::newRow("4 s") << 2 << true << "4 s";
        QTest::newRow("shortest shown") << -19 << true << "1/524288 s";
        // -20 and 5 fall outside what is shown, so the call returns the text passed as the
        // previous display.
        QTest::newRow("too short keeps the display") << -20 << true << "previous";
        QTest::newRow("too long keeps the display") << 5 << true << "previous";
        // Without units, the position is written as a plain number.
        QTest::newRow("plain number") << 312 << false << "312";
    }
    void exposureDisplay()
    {
        QFETCH(int, position);
        QFETCH(bool, units);
        QFETCH(QString, text);
        QCOMPARE(exposureDisplayText(position, units, "previous"), text);
    }

    void irisDisplay_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("units");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        // The position is ten times the f-number, shown with one decimal place: 28 gives "2.8" and
        // 500 gives "50.0".
        QTest::newRow("f/2.8") << 28 << true << "2.8" << true;
        // 15 and 17 are shown but not sent to the device, while 18 is sent; 500 is not sent
        // either.
        QTest::newRow("f/1.5 is shown, not sent") << 15 << true << "1.5" << false;
        QTest::newRow("17 not sent") << 17 << true << "1.7" << false;
        QTest::newRow("18 sent") << 18 << true << "1.8" << true;
        QTest::newRow("500 not sent") << 500 << true << "50.0" << false;
        // Without units, every position is sent.
        QTest::newRow("without units always sent") << 15 << false << "15" << true;
    }
    void irisDisplay()
    {
        QFETCH(int, position);
        QFETCH(bool, units);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QCOMPARE(irisDisplayText(position, units), text);
        QCOMPARE(irisPositionReachesDevice(position, units), sent);
    }

    void fillCombo_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("empty collection")
            << QStringList{} << "x" << QStringList{"clear", "add n/a", "disable", "select 0"};
        // The item is selected before the list is enabled; a current name that is absent selects
        // the first item.
        QTest::newRow("current listed")
            << QStringList{"A", "B", "C"} << "C"
            << QStringList{"clear", "add A", "add B", "add C", "select 2", "enable"};
        QTest::newRow("current absent")
            << QStringList{"A", "B"} << "Z" << QStringList{"clear", "add A", "add B", "select 0", "enable"};
    }
    void fillCombo()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, current);
        QFETCH(QStringList, calls);
        RecordingList list;
        FillCombo(list, NamedCollection(names), current);
        QCOMPARE(list.calls, calls);
    }
};

QTEST_MAIN(ProfileTextTest)
#include "tst_ProfileText.moc"

/*
 * Checks the text helpers that measure and cut strings by their width in the CP949 code page,
 * where Hangul, Hanja and full-width forms count two bytes and other characters one. Str_ByteLen
 * measures a string. Str_LeftByte takes a left part that may end one byte past the width. Str_Cut
 * trims and cuts to a width without splitting a double-byte character.
 */
#include "workstation/TextWidth.h"

#include <QTest>

using namespace ortivue;

class TextWidthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void byteLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("latin") << "abc" << 3;
        QTest::newRow("hangul syllables") << QStringLiteral("홍길동") << 6;
        // "55." counts 3, each Hangul syllable 2 and the two blanks 2, giving 9.
        QTest::newRow("mixed") << QStringLiteral("55.치  과") << 9;
        // Hanja and full-width forms are double-byte in CP949 too; a plain Latin-1
        // letter that CP949 lacks is one replacement byte.
        QTest::newRow("hanja") << QStringLiteral("漢") << 2;
        QTest::newRow("fullwidth") << QStringLiteral("Ａ") << 2;
        QTest::newRow("unmapped latin") << QStringLiteral("é") << 1;
        // A character outside the Basic Multilingual Plane also counts as one replacement byte.
        QTest::newRow("outside the plane") << QStringLiteral("😀") << 1;
        QTest::newRow("empty") << QString() << 0;
    }
    void byteLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(Str_ByteLen(text), bytes);
    }

    void leftByteMayOvershootByOne()
    {
        // "ab" then a Hangul syllable: the syllable starts below width 3 and ends at 4.
        QCOMPARE(Str_LeftByte(QStringLiteral("ab가나"), 3), QStringLiteral("ab가"));
        QCOMPARE(Str_LeftByte(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    }

    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Text made only of blanks becomes a single blank, which is why the width check below
        // allows at least 1.
        QTest::newRow("blanks become one blank") << "    " << 10 << " ";
        QTest::newRow("fits") << "abc" << 10 << "abc";
        QTest::newRow("trimmed") << "  abc  " << 10 << "abc";
        // Nine Latin bytes plus a two-byte syllable make 11, which crosses 10, so the syllable is
        // dropped rather than split.
        QTest::newRow("nine latin then hangul") << QStringLiteral("abcdefghi가") << 10 << "abcdefghi";
        QTest::newRow("twelve latin") << "abcdefghijkl" << 10 << "abcdefghij";
        QTest::newRow("seven hangul into 12") << QStringLiteral("가나다라마바사") << 12
                                              << QStringLiteral("가나다라마바");
        QTest::newRow("picture name of 11 bytes") << QStringLiteral("123456789가") << 10
                                                  << QStringLiteral("123456789");
        // Width 5 takes "abcd " and the trailing blank is then trimmed.
        QTest::newRow("cut lands on a blank") << "abcd efgh" << 5 << "abcd";
    }
    void cut()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        const QString result = Str_Cut(text, width);
        QCOMPARE(result, expected);
        QVERIFY(Str_ByteLen(result) <= qMax(width, 1));
    }

    void cutNeverSplitsOrOverflows()
    {
        // Every width over a mixed text: never wider than the width, always a prefix.
        const QString text = QStringLiteral("a가b나cc다라마bb");
        // The text is 16 bytes wide, so the widths run from 1 up to one past the whole text.
        for (int width = 1; width <= Str_ByteLen(text) + 1; ++width) {
            const QString cut = Str_Cut(text, width);
            QVERIFY2(Str_ByteLen(cut) <= width, qPrintable(QString::number(width)));
            QVERIFY(text.startsWith(cut) || cut == QStringLiteral(" "));
        }
    }
};

QTEST_GUILESS_MAIN(TextWidthTest)
#include "TextWidthTest.moc"

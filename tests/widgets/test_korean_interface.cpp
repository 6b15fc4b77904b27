/*
 * Checks that installKoreanInterface makes Qt's own widget texts Korean while the process
 * otherwise runs as on a system set up in English. main sets the environment to a C.UTF-8, English
 * setup, and holds a KoreanSystemLocale only while QApplication is being constructed. It then
 * releases it, so the system locale reads Korean but the environment and C library locale are the
 * user's again. The test slots then look at the texts of a file-system model, message box buttons
 * and a calendar.
 */
#include "widgets/KoreanInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>

using namespace ortivue;

namespace {
bool hasHangul(const QString& text)
{
    // Counts a character as Korean only if it lies in the Hangul syllables block, U+AC00 to
    // U+D7A3; each such syllable is a single QChar.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}
} // namespace

// Qt's own pieces of the interface speak Korean under any system locale.
class KoreanInterfaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Holds only because the KoreanSystemLocale in main was alive while QApplication was
        // constructed.
        QCOMPARE(QLocale::system().language(), QLocale::Korean);
        // With the default locale set to English, any Korean text seen below can only come from
        // what installKoreanInterface installs.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // a system in English
        // installKoreanInterface returning false fails the whole test case, so no slot runs
        // without the translations.
        QVERIFY2(installKoreanInterface(*qApp), "Qt's Korean translations are missing (qt6-translations-l10n)");
    }

    // The environment and the C library's locale are the user's again once the application runs.
    void theUsersOwnLocaleIsGivenBack()
    {
        // These are exactly the values main put in before the application was built, and the C
        // library's LC_CTYPE matches them too.
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_TIME"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_MESSAGES"));
        QCOMPARE(QByteArray(std::setlocale(LC_CTYPE, nullptr)), QByteArray("C.UTF-8"));
    }

    // What a file dialog shows of a folder and a file: kind, size and date in Korean.
    void fileDialogTextsAreKorean()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        QFile file(QDir(folder.path()).filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.close();
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(folder.path());
        // QFileSystemModel fills its rows asynchronously, so this polls until both entries, "sub"
        // and "a.txt", are listed.
        QTRY_COMPARE(model.rowCount(root), 2);
        // Columns of QFileSystemModel: 1 is size, 2 is kind, 3 is date modified.
        auto text = [&](const QString& name, int column) {
            return model.index(QDir(folder.path()).filePath(name), column).data().toString();
        };
        QCOMPARE(text(QStringLiteral("sub"), 2), QStringLiteral("폴더"));
        // The five-byte file must not have its size written with the English unit word.
        QVERIFY2(!text(QStringLiteral("a.txt"), 1).contains(QLatin1String("bytes")), qPrintable(text("a.txt", 1)));
        QVERIFY2(hasHangul(text(QStringLiteral("a.txt"), 1)), qPrintable(text("a.txt", 1)));
        const QString date = text(QStringLiteral("a.txt"), 3);
        // The file was written moments ago, so its date must begin with today's date in this short
        // year, month, day form.
        QVERIFY2(date.startsWith(QDate::currentDate().toString(QStringLiteral("yy. M. d."))), qPrintable(date));
    }

    void messageBoxButtonsAreKorean_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("english");
        // The English labels carry Qt's mnemonic ampersands, so the comparison is against Qt's
        // untranslated texts as they stand.
        QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Yes";
        QTest::newRow("No") << int(QMessageBox::No) << "&No";
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Cancel";
        QTest::newRow("OK") << int(QMessageBox::Ok) << "OK";
    }
    void messageBoxButtonsAreKorean()
    {
        QFETCH(int, button);
        QFETCH(QString, english);
        QMessageBox box(QMessageBox::Question, QStringLiteral("제목"), QStringLiteral("본문"),
                        QMessageBox::StandardButton(button));
        const QString text = box.button(QMessageBox::StandardButton(button))->text();
        QVERIFY2(text != english && !text.isEmpty(), qPrintable(text));
        QVERIFY2(hasHangul(text), qPrintable(text));
    }

    void calendarIsKorean()
    {
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Korean);
        // In Qt's numbering, day 1 is Monday.
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("월"));
    }
};

// Started as on a system set up in another language, the way the program starts.
int main(int argc, char** argv)
{
    // LC_ALL overrides every other locale variable, and LANG is set to English.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("LC_TIME");
    qunsetenv("LC_MESSAGES");
    // Must exist before QApplication is constructed and be released after it, as
    // theUsersOwnLocaleIsGivenBack checks.
    KoreanSystemLocale korean;
    QApplication app(argc, argv);
    korean.release();
    KoreanInterfaceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_korean_interface.moc"

#include "widgets/KoreanInterface.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace ortivue;

// Qt's own pieces of the interface speak Korean under any system locale.
class KoreanInterfaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // a system in English
        QVERIFY2(installKoreanInterface(*qApp), "Qt's Korean translations are missing (qt6-translations-l10n)");
    }

    void messageBoxButtonsAreKorean_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("english");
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
        const bool hangul = std::any_of(text.cbegin(), text.cend(),
                                        [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
        QVERIFY2(hangul, qPrintable(text));
    }

    void calendarIsKorean()
    {
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Korean);
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("월"));
    }
};

QTEST_MAIN(KoreanInterfaceTest)
#include "test_korean_interface.moc"

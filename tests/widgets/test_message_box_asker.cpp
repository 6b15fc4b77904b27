#include "widgets/MessageBoxAsker.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace ortivue;

namespace {

// Runs `look` on the first box the asker opens, then closes that box.
void whenTheBoxOpens(QObject* context, const std::function<void(QDialog&)>& look)
{
    auto* watch = new QTimer(context);
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, context, [watch, look] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watch->stop();
        watch->deleteLater();
        look(*box);
        box->reject();
    });
    watch->start();
}

} // namespace

// The real message and input boxes of the workstation.
class MessageBoxAskerTest : public QObject {
    Q_OBJECT
private slots:
    // The PDF file-name box proposes a whole path: the box is wide enough to show it.
    void anInputBoxShowsItsProposedTextWhole()
    {
        const QString path = QStringLiteral("/home/clinic/.local/share/Ortivue/pdf/12345_20261213_report_홍길동.pdf");
        MessageBoxAsker asker;
        int shown = 0;
        int needed = 0;
        whenTheBoxOpens(this, [&](QDialog& box) {
            auto* edit = box.findChild<QLineEdit*>();
            QVERIFY(edit);
            QCOMPARE(edit->text(), path);
            shown = edit->width();
            needed = edit->fontMetrics().horizontalAdvance(path);
        });
        QVERIFY(!asker.input({QStringLiteral("저장할 PDF 파일 이름을 입력하세요"), QStringLiteral("PDF로 저장"), path}));
        QVERIFY2(shown > needed, qPrintable(QStringLiteral("%1 <= %2").arg(shown).arg(needed)));
    }

    // A question asked while a top-most window shows stays above it and belongs to it; with
    // no top-most window it is an ordinary box.
    void aQuestionShowsAboveATopmostWindow_data()
    {
        QTest::addColumn<bool>("topmost");
        QTest::newRow("top-most window") << true;
        QTest::newRow("ordinary window") << false;
    }
    void aQuestionShowsAboveATopmostWindow()
    {
        QFETCH(bool, topmost);
        QWidget window;
        if (topmost)
            makeTopmostWithoutActivation(&window);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageBoxAsker asker;
        bool asked = false;
        bool onTop = false;
        bool owned = false;
        whenTheBoxOpens(this, [&](QDialog& box) {
            asked = true;
            onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            owned = box.windowHandle() && box.windowHandle()->transientParent() == window.windowHandle();
        });
        asker.tell(QStringLiteral("알림"));
        QVERIFY(asked);
        QCOMPARE(onTop, topmost);
        if (topmost)
            QVERIFY(owned);
    }
};

QTEST_MAIN(MessageBoxAskerTest)
#include "test_message_box_asker.moc"

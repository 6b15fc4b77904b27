/*
 * Drives the memo dialog and the patient photo dialog through clicks, typed keys and keypad cells,
 * against a fresh SQLite clinic that init builds and cleanup drops for each test. The memo tests
 * check which capture rows and which slot fields (Pic_Mm, Pic_Title) change, and when: on closing
 * with the store button, not with Esc, and never from the title buttons. The photo tests check
 * that a chart number found in the person table puts the patient's name in the heading, and that
 * confirming writes "<chart>.000" into the picture folder, or writes nothing for an unusable
 * number or on cancel. Helpers build one-colour pictures, compare colours within a tolerance,
 * click keypad cells by their text and type Hangul as per-character key events.
 */
#include "capture/frmCaptureMemo.h"
#include "capture/frmPadientPic.h"
#include "platform/picture/PictureFile.h"
#include "records/frmPersonSearch.h"
#include "support/ClinicFixture.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

Picture plain(QColor colour)
{
    // A 160x120 picture in one colour; the photo tests check the written file against this size
    // and colour.
    QImage image(160, 120, QImage::Format_RGB888);
    image.fill(colour);
    return Picture(image);
}

bool near(QColor a, QColor b)
{
    // Each channel may differ by up to 7 either way.
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

void clickKey(frmPadientPic& dialog, const QString& key)
{
    QTableWidget* keypad = dialog.vaSpread2;
    // Exactly one cell must carry the key's text. If none does, or more than one does, the check
    // fails with the key as its message; otherwise the centre of the cell is clicked in viewport
    // coordinates.
    const QList<QTableWidgetItem*> found = keypad->findItems(key, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(key));
    QTest::mouseClick(keypad->viewport(), Qt::LeftButton, {}, keypad->visualItemRect(found.first()).center());
}

// Types text key by key, Hangul too (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event text, so the widget inserts the text instead
        // of acting on a known key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void typeInto(QComboBox* box, const QString& text)
{
    // The edit is cleared first, so the typed text replaces what the box showed.
    box->lineEdit()->clear();
    typeText(box->lineEdit(), text);
}

} // namespace

// The memo and patient photo dialogs driven as the user drives them.
class MemoPhotoDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ClinicFixture> clinic_;

    Workstation& ws() { return clinic_->workstation(); }

private Q_SLOTS:
    void init()
    {
        // A new fixture for every test, so tables and folders start empty.
        clinic_ = std::make_unique<ClinicFixture>(Backend::Sqlite);
        QVERIFY2(clinic_->ok(), qPrintable(clinic_->error()));
    }
    void cleanup() { clinic_.reset(); }

    void memoOpensOnTheSlotAndStoresOnlyOnClose()
    {
        test::OtherProgram& table = clinic_->registerTable();
        // Title rows at three levels: keys prefixed +, - and / with tn1 1, 2 and 3. The middle
        // row's code names its parent title, and the last row holds its template in picmm with CR
        // LF line breaks.
        QVERIFY(table.exec("insert into capture (\"key\", code, ymd, tn1) values ('+교정', ' ', '20240101', 1)"));
        QVERIFY(table.exec("insert into capture (\"key\", code, ymd, tn1) values ('-정면', '교정', '20240101', 2)"));
        QVERIFY(table.exec("insert into capture (\"key\", code, ymd, tn1, picmm) values "
                           "('/정면', ' ', '20240101', 3, ?)",
                           {QStringLiteral("견본 첫 줄\r\n둘째 줄")}));
        CaptureState& state = ws().capture;
        // Slot 3 is current, so the memo opens on that slot's existing text and title.
        state.Cur_Slot = 3;
        state.Pic_Mm[3] = QStringLiteral("이전 소견\r\n둘째");
        state.Pic_Title[3] = QStringLiteral("이전");

        frmCaptureMemo memo(ws(), nullptr);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QCOMPARE(memo.windowTitle(), QStringLiteral("화상별 소견서 등록"));
        QCOMPARE(memo.size(), QSize(641, 453));
        // The CR LF stored in the slot shows as a single line break in the edit.
        QCOMPARE(memo.Text1->toPlainText(), QStringLiteral("이전 소견\n둘째"));
        QCOMPARE(memo.Combo2->currentText(), QStringLiteral("이전"));
        QCOMPARE(memo.Combo2->itemText(0), QStringLiteral("정면"));
        QCOMPARE(memo.Combo1->itemText(0), QStringLiteral("교정"));
        QCOMPARE(memo.Combo3->count(), 1);

        // Choosing a small title shows its template.
        memo.Combo3->setCurrentIndex(0);
        // setCurrentIndex emits no activated signal, so it is emitted here as a user's choice
        // would emit it.
        emit memo.Combo3->activated(0);
        QCOMPARE(memo.Text2->toPlainText(), QStringLiteral("견본 첫 줄\n둘째 줄"));

        // Esc from the memo box closes without storing what was typed.
        typeText(memo.Text1, QStringLiteral("더"));
        QTest::keyClick(memo.Text1, Qt::Key_Escape);
        QVERIFY(!memo.isVisible());
        QCOMPARE(memo.result(), int(QDialog::Rejected));
        QCOMPARE(state.Pic_Mm[3], QStringLiteral("이전 소견\r\n둘째"));
        QCOMPARE(state.Pic_Title[3], QStringLiteral("이전"));

        // Typed lines reach the slot with CR LF; the title trimmed.
        frmCaptureMemo again(ws(), nullptr);
        again.show();
        again.Text1->clear();
        typeText(again.Text1, QStringLiteral("it's 50%"));
        QTest::keyClick(again.Text1, Qt::Key_Return);
        QTest::keyClick(again.Text1, Qt::Key_Return);
        typeText(again.Text1, QStringLiteral("끝"));
        // Spaces round the title are trimmed, while the quote and the percent sign are kept as
        // typed.
        typeInto(again.Combo2, QStringLiteral(" 측면'% "));
        QTest::mouseClick(again.SSCommand2, Qt::LeftButton);
        QVERIFY(!again.isVisible());
        // The two Returns leave an empty line, and each line break is stored as CR LF.
        QCOMPARE(state.Pic_Mm[3], QStringLiteral("it's 50%\r\n\r\n끝"));
        QCOMPARE(state.Pic_Title[3], QStringLiteral("측면'%"));
    }

    void memoSavesTitlesAndSamplesAndRefillsTheLists()
    {
        ws().capture.Cur_Slot = 1;
        frmCaptureMemo memo(ws(), nullptr);
        memo.show();
        // An empty table gives an empty first list.
        QCOMPARE(memo.Combo1->count(), 0);

        // Blank names write nothing.
        QTest::mouseClick(memo.SSCommand3, Qt::LeftButton);
        QTest::mouseClick(memo.SSCommand4, Qt::LeftButton);
        QTest::mouseClick(memo.SSCommand1, Qt::LeftButton);
        test::OtherProgram& table = clinic_->registerTable();
        QCOMPARE(table.value("select count(*) from capture").toInt(), 0);

        // Quotes and percent signs in the names check that they are stored as typed.
        typeInto(memo.Combo1, QStringLiteral("보철'%"));
        QTest::mouseClick(memo.SSCommand3, Qt::LeftButton);
        typeInto(memo.Combo3, QStringLiteral("크라운'"));
        QTest::mouseClick(memo.SSCommand4, Qt::LeftButton);
        typeText(memo.Text2, QStringLiteral("금관 50%"));
        QTest::keyClick(memo.Text2, Qt::Key_Return);
        typeText(memo.Text2, QStringLiteral("교합 조정"));
        QTest::mouseClick(memo.SSCommand1, Qt::LeftButton);
        QVERIFY(clinic_->asker().questions().isEmpty());

        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // Inside the SQL literals, '' stands for one quote, so '+보철''%' matches the key +보철'%.
        QCOMPARE(table.value("select tn1 from capture where \"key\" = '+보철''%'").toInt(), 1);
        QCOMPARE(table.value("select code from capture where \"key\" = '-크라운'''").toString(),
                 QStringLiteral("보철'%"));
        QCOMPARE(table.value("select picmm from capture where \"key\" = '/크라운'''").toString(),
                 QStringLiteral("금관 50%\r\n교합 조정"));
        // The template row is stamped with today's date as yyyyMMdd.
        QCOMPARE(table.value("select ymd from capture where \"key\" = '/크라운'''").toString(), today);

        // The lists hold the new titles, and what the user typed stays in the boxes.
        QCOMPARE(memo.Combo1->findText(QStringLiteral("보철'%")), 0);
        QCOMPARE(memo.Combo2->findText(QStringLiteral("크라운'")), 0);
        QCOMPARE(memo.Combo3->findText(QStringLiteral("크라운'")), 0);
        QCOMPARE(memo.Combo3->currentText(), QStringLiteral("크라운'"));
        // Saving titles and templates leaves the slot's own title untouched.
        QCOMPARE(ws().capture.Pic_Title[1], QString()); // nothing reached the slot
    }

    void keypadLooksUpAndWritesThePhoto()
    {
        QVERIFY(clinic_->personTable().exec("insert into person (code, nm) values ('4321', '홍길동')"));
        frmPadientPic dialog(ws(), plain(QColor(30, 160, 90)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("환자사진 만들기"));
        QCOMPARE(dialog.size(), QSize(510, 303));
        QCOMPARE(dialog.SSPanel2->text(), QStringLiteral(" 챠트번호 선택"));
        QVERIFY(dialog.Capture_Lead->holdsPicture());

        // Sixteen digit clicks, 0 to 9 and then 0 to 5, leave 15 characters: the sixteenth digit
        // is not taken.
        for (int i = 0; i < 16; ++i)
            clickKey(dialog, QString::number(i % 10));
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("012345678901234"));
        clickKey(dialog, QStringLiteral("<--"));
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("01234567890123"));
        clickKey(dialog, QStringLiteral("Clear"));
        QCOMPARE(dialog.MaskEdBox1->text(), QString());
        // Backspace on an empty box leaves it empty.
        clickKey(dialog, QStringLiteral("<--"));
        QCOMPARE(dialog.MaskEdBox1->text(), QString());

        for (const char* digit : {"4", "3", "2", "1"})
            clickKey(dialog, QString::fromLatin1(digit));
        // Enter looks up chart 4321, which was inserted above, and the heading gains an arrow and
        // the patient's name.
        clickKey(dialog, QStringLiteral("Enter"));
        QCOMPARE(dialog.SSPanel2->text(), QStringLiteral(" 챠트번호 선택 -> 홍길동"));
        // A chart number nobody has: the heading names no one.
        dialog.MaskEdBox1->setText(QStringLiteral("999"));
        QTest::keyClick(dialog.MaskEdBox1, Qt::Key_Return);
        QCOMPARE(dialog.SSPanel2->text(), QStringLiteral(" 챠트번호 선택"));

        dialog.MaskEdBox1->setText(QStringLiteral("4321"));
        // Confirming closes the dialog and writes 4321.000. The file loads with code 0 and has the
        // source's size and colour.
        QTest::mouseClick(dialog.SSCommand2, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        Picture photo;
        QCOMPARE(loadPictureFile(QDir(clinic_->pictureFolder()).filePath(QStringLiteral("4321.000")), photo), 0);
        QCOMPARE(photo.size(), QSize(160, 120));
        QVERIFY(near(photo.image().pixelColor(80, 60), QColor(30, 160, 90)));
        QVERIFY(clinic_->asker().questions().isEmpty());
    }

    // Keyboard only: Enter in the box looks the patient up and hands the focus to "확 인"
    // without pressing it; the next Enter presses it and the photo is written.
    void enterLooksUpThenEnterOnTheFocusedButtonConfirms_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterLooksUpThenEnterOnTheFocusedButtonConfirms()
    {
        QFETCH(int, key);
        QVERIFY(clinic_->personTable().exec("insert into person (code, nm) values ('4321', '홍길동')"));
        frmPadientPic dialog(ws(), plain(QColor(30, 160, 90)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        dialog.MaskEdBox1->setFocus();
        QTest::keyClicks(dialog.MaskEdBox1, QStringLiteral("4321"));
        // Keypad Enter carries KeypadModifier, as a real keypad sends it.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // Each key goes to whatever widget holds the focus, as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCOMPARE(dialog.SSPanel2->text(), QStringLiteral(" 챠트번호 선택 -> 홍길동"));
        QVERIFY(dialog.isVisible());
        // Focus has moved to the confirm button but the button was not pressed, so no photo exists
        // yet.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.SSCommand2));
        const QString photoPath = QDir(clinic_->pictureFolder()).filePath(QStringLiteral("4321.000"));
        QVERIFY(!QFile::exists(photoPath));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QVERIFY(!dialog.isVisible());
        QVERIFY(QFile::exists(photoPath));
    }

    void photoWithoutAUsableChartNumberWritesNothing_data()
    {
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<bool>("told");
        // A blank chart number closes the dialog without a question. A number containing a path
        // part or a separator gets exactly one question.
        QTest::newRow("empty") << "  " << false;
        QTest::newRow("parent folder") << "../escape" << true;
        QTest::newRow("separator") << "a/b" << true;
    }
    void photoWithoutAUsableChartNumberWritesNothing()
    {
        QFETCH(QString, chartNo);
        QFETCH(bool, told);
        frmPadientPic dialog(ws(), plain(Qt::red));
        dialog.show();
        dialog.MaskEdBox1->setText(chartNo);
        QTest::mouseClick(dialog.SSCommand2, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(clinic_->asker().questions().size(), told ? 1 : 0);
        // Hidden files included, the picture folder stays empty, and nothing named escape.000
        // appears in its parent.
        QCOMPARE(QDir(clinic_->pictureFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QDir parent(clinic_->pictureFolder());
        QVERIFY(parent.cdUp());
        QVERIFY(!QFile::exists(parent.filePath(QStringLiteral("escape.000"))));
    }

    void questionMarkGoesThroughThePatientSearch()
    {
        QVERIFY(clinic_->personTable().exec("insert into person (code, nm) values ('555', '찾은환자')"));
        ws().program.Sel_Ymd = QStringLiteral("20240101");
        frmPadientPic dialog(ws(), plain(Qt::blue));
        dialog.show();
        bool searched = false;
        // The zero timer fires once the search dialog's modal loop runs. searched holds only if,
        // at that moment, the photo dialog is hidden and Sel_Ymd has been cleared; the lambda then
        // finds the patient by name and picks the first row.
        QTimer::singleShot(0, this, [&] {
            auto* search = qobject_cast<frmPersonSearch*>(QApplication::activeModalWidget());
            if (!search)
                return;
            searched = !dialog.isVisible() && ws().program.Sel_Ymd.isEmpty();
            search->nameBox()->setText(QStringLiteral("찾은환자"));
            search->nameSearch();
            search->pick(0);
        });
        // The ? key opens the search modally and returns only after the pick above.
        clickKey(dialog, QStringLiteral("?"));
        QVERIFY(searched);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("555"));
        QCOMPARE(dialog.SSPanel2->text(), QStringLiteral(" 챠트번호 선택 -> 찾은환자"));

        // SSCommand3 closes the dialog without writing a photo.
        QTest::mouseClick(dialog.SSCommand3, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(QDir(clinic_->pictureFolder()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(MemoPhotoDialogsTest)
#include "MemoPhotoDialogsTest.moc"

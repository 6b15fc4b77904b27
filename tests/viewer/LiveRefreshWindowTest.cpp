#include "support/ClinicFixture.h"
#include "viewer/frmOrtivue.h"
#include "workstation/RegisterChanges.h"

#include <QProcess>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

const QString kYmd = QStringLiteral("20240315");

// Another workstation on the same register and picture folder: a process of its own that
// files `count` pictures for `chartNo` through the program's own filing.
bool fileFromAnotherProcess(ClinicFixture& clinic, const QString& chartNo, int count, QString& why)
{
    QProcess process;
    process.start(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), clinic.pictureFolder(), chartNo,
                                  kYmd, QString::number(count), QStringLiteral("다른"), QStringLiteral("#20a040")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        why = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

QStringList listed(const frmOrtivue& board)
{
    QStringList names;
    for (int row = 0; row < board.vaSpread3()->rowCount(); ++row)
        names << board.vaSpread3()->item(row, 0)->text();
    return names;
}

QString activeName(const frmOrtivue& board)
{
    const int row = board.activeRow();
    return row < 0 ? QString() : board.fileList().at(row).name;
}

} // namespace

class LiveRefreshWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The board's search list was opened before another workstation filed: the new pictures
    // show without closing anything, and the file the user had picked stays picked.
    void theBoardsListShowsPicturesFiledElsewhere_data() { test::addBackendRows(); }
    void theBoardsListShowsPicturesFiledElsewhere()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        auto board = std::make_unique<frmOrtivue>(ws, frmOrtivue::Links{});
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board.get()));
        board->OrtivuePanel_Click();
        QCOMPARE(board->vaSpread3()->rowCount(), 0);
        if (backend == Backend::Postgres)
            QTRY_VERIFY(ws.registerChanges().listening());

        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("R1"), 2, why), qPrintable(why));
        const QStringList firstTwo{"R1." + kYmd + "1", "R1." + kYmd + "2"};
        QTRY_COMPARE(listed(*board), firstTwo);

        board->setActiveRow(1);
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("A0"), 1, why), qPrintable(why));
        QTRY_COMPARE(listed(*board), QStringList{"A0." + kYmd + "1"} + firstTwo);
        QCOMPARE(activeName(*board), firstTwo.last());
    }
};

QTEST_MAIN(LiveRefreshWindowTest)
#include "LiveRefreshWindowTest.moc"

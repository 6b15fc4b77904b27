// The register's PostgreSQL server stops answering altogether (a frozen host): filing tells
// the user within ten seconds, whatever the pooled connection and a new one wait for.
#include "capture/PictureFiler.h"
#include "platform/ask/ScriptedAsker.h"
#include "support/ClinicFixture.h"
#include "support/CommitDroppingProxy.h"
#include "support/MemorySlots.h"

#include <QElapsedTimer>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

class FrozenRegisterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first filing runs while the relay still passes traffic and must file every slot. The
    // second runs after fallSilent with a No queued, and it must leave a slot unfiled, must have
    // asked the user something and must return in under 10000 ms.
    void frozenRegisterServerIsToldWithinTenSeconds()
    {
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::CommitDroppingProxy proxy(clinic.registerLocation());
        QVERIFY(proxy.ok());
        Workstation& ws = clinic.workstation();
        FilingPlaces places = FilingPlaces::of(ws);
        // Only the register location is routed through the relay; the other filing places keep
        // their own paths, so only register traffic meets the silence.
        places.registerLocation = proxy.through(clinic.registerLocation());
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        ScriptedAsker asker;
        const FilingInput input{"F1", "x", "20240315", {}, {}};
        // Leaves a pooled connection through the relay.
        QVERIFY(PictureFiler(ws.db(), asker, ws.capture, captureSlots, places).file(input).everySlotFiled());

        proxy.fallSilent();
        captureSlots.fill(2, Qt::blue);
        asker.queueAnswer(AskAnswer::No);
        QElapsedTimer waited;
        waited.start();
        const FilingOutcome outcome = PictureFiler(ws.db(), asker, ws.capture, captureSlots, places).file(input);
        // Read as soon as file returns, so the figure covers the whole filing, including the
        // question put to the user.
        const qint64 elapsed = waited.elapsed();
        qInfo("the frozen register was told after %lld ms", elapsed);
        QVERIFY(!outcome.everySlotFiled());
        QVERIFY(!asker.questions().isEmpty());
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    }
};

QTEST_GUILESS_MAIN(FrozenRegisterTest)
#include "FrozenRegisterTest.moc"

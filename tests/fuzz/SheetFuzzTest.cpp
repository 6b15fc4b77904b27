// The short sheet fuzz run: mutated sheets printed through `ortivue --print-pdf`, each
// ending within 10 s and 600 MB with a PDF or a refusal, never a crash. The long run is
// bench/sheet/bench_SheetFuzz.
#include "SheetFuzzer.h"

#include "support/TempFolder.h"

#include <QTest>

using namespace ortivue::test;

class SheetFuzzTest : public QObject {
    Q_OBJECT

private slots:
    void mutatedSheetsPrintOrAreRefused()
    {
        TempFolder folder;
        // Another build may be tried by naming its executable.
        const QString binary = qEnvironmentVariable("ORTIVUE_SHEET_FUZZ_BINARY", QStringLiteral(ORTIVUE_BINARY));
        SheetFuzzer fuzzer(binary, folder.path(), 23);
        QCOMPARE(fuzzer.seeds().size(), 2);
        const int cases = qEnvironmentVariableIntValue("ORTIVUE_SHEET_FUZZ_CASES");
        const SheetFuzzReport report = fuzzer.run(cases > 0 ? cases : 300);
        qInfo("%d cases: %d printed, %d refused; slowest %.2f s, largest %lld MB", report.cases, report.printed,
              report.refused, report.slowestSeconds, report.largestResidentBytes >> 20);
        QVERIFY2(report.failures.isEmpty(), qPrintable(report.failures.join(QLatin1Char('\n'))));
        // Both roads are taken: the run is no list of refusals only.
        QVERIFY(report.printed > report.cases / 10);
        QVERIFY(report.refused > report.cases / 10);
    }
};

QTEST_GUILESS_MAIN(SheetFuzzTest)
#include "SheetFuzzTest.moc"

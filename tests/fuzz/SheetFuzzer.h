#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue::test {

// Mutates valid sheet files and prints each through the real `ortivue --print-pdf`,
// one process per case, watching every process for a crash, a hang and its memory.
struct SheetFuzzLimits {
    int timeoutMs = 10000;
    qint64 maxResidentBytes = qint64(600) << 20;
};

struct SheetFuzzReport {
    int cases = 0;
    int printed = 0; // exit code 0
    int refused = 0; // exit code 1 with a message
    double slowestSeconds = 0;
    qint64 largestResidentBytes = 0;
    QStringList failures; // one line per crash, hang, memory blow-up or silent refusal
};

class SheetFuzzer {
public:
    // `binary` is the ortivue executable; `folder` an empty folder for the cases, where
    // the valid sheets are made and a failing case is kept under its case number.
    SheetFuzzer(QString binary, QString folder, quint32 seed);

    // Runs `cases` mutated sheets.
    SheetFuzzReport run(int cases, const SheetFuzzLimits& limits = {});

    // The valid sheets the mutations start from (made on construction).
    const QList<QByteArray>& seeds() const { return seeds_; }
    // One mutation of `valid`, with what was done in `how`.
    QByteArray mutate(const QByteArray& valid, QString& how);

private:
    quint32 next(quint32 bound);
    void makeSeeds();

    QString binary_;
    QString folder_;
    quint64 state_;
    QList<QByteArray> seeds_;
};

} // namespace ortivue::test

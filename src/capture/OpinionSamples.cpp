/*
 * Saves and reads the memo dialog's title and template rows through one shared capture record,
 * each call first aiming it at the register, the key index and one key. A large title goes under
 * "+" and its name, a small title under "-" with its large title as code, and a template under "/"
 * and its small title with its memo stored as CR LF. Reading a template finds that row and gives
 * its memo back with LF breaks, or empty when no row is found.
 */
#include "capture/OpinionSamples.h"

#include "capture/MemoText.h"
#include "workstation/Class_Capture.h"

namespace ortivue {

namespace {

// The tn1 value each row kind is saved with, so the three kinds can be told apart in the register.
constexpr qint16 kLargeTitle = 1;
constexpr qint16 kSmallTitle = 2;
constexpr qint16 kSample = 3;

// Saving and reading a template trim the small title the same way, so " Ceph " and "Ceph" both
// reach the row "/Ceph".
QString sampleKey(const QString& smallTitle)
{
    return QStringLiteral("/") + smallTitle.trimmed();
}

} // namespace

OpinionSamples::OpinionSamples(Class_Capture& record, QString registerLocation)
    : record_(record)
    , registerLocation_(std::move(registerLocation))
{
}

// Clear drops whatever the previous call left in the record, so a save never carries another row's
// fields.
void OpinionSamples::aim(const QString& key)
{
    record_.setDbPath(registerLocation_);
    record_.setIndexName(QStringLiteral("key"));
    record_.Clear();
    // The key column is cut to its width: the row is found by the key as it is stored.
    record_.setRec_Key(key);
    record_.setFindItem(record_.Rec_Key());
}

bool OpinionSamples::save(const QString& key, qint16 kind, const QString& ymd, const QString& code, const QString& memo)
{
    aim(key);
    record_.setRec_Ymd(ymd);
    record_.setRec_Tn(1, kind);
    // An empty code or memo is left as Clear set it rather than written.
    if (!code.isEmpty())
        record_.setRec_Code(code);
    if (!memo.isEmpty())
        record_.setRec_PicMm(memo);
    return record_.Insert();
}

bool OpinionSamples::saveLargeTitle(const QString& name, const QString& ymd)
{
    return save(QStringLiteral("+") + name.trimmed(), kLargeTitle, ymd, {}, {});
}

bool OpinionSamples::saveSmallTitle(const QString& name, const QString& largeTitle, const QString& ymd)
{
    return save(QStringLiteral("-") + name.trimmed(), kSmallTitle, ymd, largeTitle.trimmed(), {});
}

bool OpinionSamples::saveSample(const QString& smallTitle, const QString& sample, const QString& ymd)
{
    return save(sampleKey(smallTitle), kSample, ymd, {}, memoForRegister(sample.trimmed()));
}

QString OpinionSamples::sample(const QString& smallTitle)
{
    aim(sampleKey(smallTitle));
    record_.Find();
    if (!record_.Finded())
        return {};
    return memoForTextBox(record_.Rec_PicMm());
}

} // namespace ortivue

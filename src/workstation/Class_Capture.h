#pragma once

#include "workstation/RecordStore.h"

#include <QString>

#include <array>

namespace ortivue {

// One row of the picture register (table capture): pictures, title links, large and small
// titles and opinion templates. Set DbPath (and IndexName), Clear, set FindItem and the
// Rec_ properties, then Find, Insert or Delete; each opens the register, works and closes it.
class Class_Capture : public RecordStore {
public:
    Class_Capture(DbEngine& engine, Asker& asker);

    QString Rec_Key() const { return key_.trimmed(); }
    void setRec_Key(const QString& value);
    QString Rec_Code() const { return code_.trimmed(); }
    void setRec_Code(const QString& value);
    QString Rec_Ymd() const { return ymd_.trimmed(); }
    void setRec_Ymd(const QString& value);
    qint16 Rec_PicNo() const { return picNo_; }
    void setRec_PicNo(qint16 value) { picNo_ = value; }
    QString Rec_PicNm() const { return picNm_.trimmed(); }
    void setRec_PicNm(const QString& value);
    QString Rec_PicMm() const { return picMm_.trimmed(); }
    void setRec_PicMm(const QString& value);
    // tn1 (kind of row), tn2, tn3 for i = 1 to 3; other indexes read 0 and are not stored.
    qint16 Rec_Tn(int i) const;
    void setRec_Tn(int i, qint16 value);
    // tt1 (large title), tt2 (small title), tt3 (patient name) for i = 1 to 3.
    QString Rec_Tt(int i) const;
    void setRec_Tt(int i, const QString& value);

    void Clear();
    void Find();
    // Adds or replaces the row; asks the user whether to try again after each failure.
    // True when the row was saved.
    bool Insert();
    // Deletes the row (a missing row is no failure); asks again after each failure.
    bool Delete();

private:
    bool Rec_Save();

    QString key_;
    QString code_;
    QString ymd_;
    qint16 picNo_ = 0;
    QString picNm_;
    QString picMm_;
    std::array<qint16, 3> tn_{};
    std::array<QString, 3> tt_;
};

} // namespace ortivue

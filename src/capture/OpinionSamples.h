#pragma once

#include <QString>

namespace ortivue {

class Class_Capture;

// The title lists and opinion templates the memo dialog keeps in the picture register:
// a large title is the row "+" name (tn1 1), a small title "-" name (tn1 2, code its large
// title), a template "/" small title (tn1 3, picmm the template). A save adds the row or
// replaces the one with the same key; each asks the user again after a failure.
class OpinionSamples {
public:
    OpinionSamples(Class_Capture& record, QString registerLocation);

    bool saveLargeTitle(const QString& name, const QString& ymd);
    bool saveSmallTitle(const QString& name, const QString& largeTitle, const QString& ymd);
    // The template keeps its line breaks as CR LF.
    bool saveSample(const QString& smallTitle, const QString& sample, const QString& ymd);
    // The template of a small title, lines broken by LF; empty when there is none.
    QString sample(const QString& smallTitle);

private:
    bool save(const QString& key, qint16 kind, const QString& ymd, const QString& code, const QString& memo);
    void aim(const QString& key);

    Class_Capture& record_;
    QString registerLocation_;
};

} // namespace ortivue

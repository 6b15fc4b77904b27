#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ortivue {

class Asker;
class DbConnection;
class DbEngine;
class DbHeldConnection;

// One node of the title tree. A small title's key and text carry a leading "^".
struct TitleNode {
    QString key;
    QString text;
    QString parentKey; // empty for a top-level node
};

// The title library's rules over the picture register: large titles ("+" rows, tn1 = 1),
// small titles ("-" rows, tn1 = 2, code = their large title) and pictures filed under a
// small title (tn1 = 0, code = the small title). Every value is bound, so a title with
// quotes, wildcards or backslashes is stored and matched exactly.
class TitleLibrary {
public:
    TitleLibrary(DbEngine& engine, Asker& asker, QString registerLocation);
    ~TitleLibrary();

    // From now on the register stays open between reads: a window that reads on every click
    // keeps the open off its clicks. Writes open their own connection as before.
    void keepRegisterOpen();

    // The tree in the order its nodes are added: large titles, then small titles, each by key.
    bool readTree(QList<TitleNode>& nodes, DbError& error) const;
    // The file names filed under a small title.
    bool listPictures(const QString& smallTitle, QStringList& entries, DbError& error) const;
    // Names of the small titles by key; of the large titles in capital letters by key.
    bool smallTitleNames(QStringList& names, DbError& error) const;
    bool largeTitleNamesInCapitals(QStringList& names, DbError& error) const;

    // The title menu. Each asks the user what it needs; true when the register changed.
    bool MenuLargeIn();
    bool MenuSmallin();
    bool MenuLargeDel(const QString& name);
    bool MenuSmallDel(const QString& name);

    // Attaches the small title to the large title (the attach window's save).
    bool attachSmallTitle(const QString& smallTitle, const QString& largeTitle);
    // Writes the small title (keeping its attachment) and files each entry under it; filing
    // an entry again moves it. False, with the failure told, when a name does not fit (then
    // nothing is written) or a write did not succeed.
    bool fileUnderSmallTitle(const QString& smallTitle, const QStringList& entries);
    // Deletes the small title's row without asking.
    bool deleteSmallTitle(const QString& smallTitle);

    // Whether a title name fits every column that stores it; tells the user when it does not.
    bool acceptTitleName(const QString& name);
    // Whether every file name fits the key that files it under a title: a name cut there
    // would load nothing and could replace another's row. Tells the user which do not.
    bool acceptFilingNames(const QStringList& entries);

private:
    // Runs `read` on the held connection where there is one, else on one opened for it. A
    // held connection on which it fails is dropped and `read` runs once more on a fresh one.
    bool readRegister(const std::function<bool(DbConnection&, DbError&)>& read, DbError& error) const;
    bool readNames(const QString& sql, QStringList& names, DbError& error) const;
    bool writeTitle(const QString& key, qint16 kind, const QString& code);
    bool deleteInTransaction(const QString& sql, const QVariantList& values);

    DbEngine& engine_;
    Asker& asker_;
    QString location_;
    std::unique_ptr<DbHeldConnection> held_;
};

} // namespace ortivue

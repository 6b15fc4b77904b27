#pragma once

#include "platform/db/DbEngine.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ortivue {

class Asker;

// The highest picture number of the patient's pictures on that date, as text: "00" when the
// visit has none yet. Title links and title rows never count. When the register cannot be
// read there is no number at all (and `error` says why): new pictures must never be numbered
// from a made-up value, which could reach keys already in use.
std::optional<QString> PicNo_Max(DbEngine& engine, const QString& registerLocation, const QString& chartNo,
                                 const QString& ymd, DbError& error);

// The names of the large titles (kind 1) or small titles (kind 2), in the order the register
// returns them. A failure is shown to the user with the bare error text and gives an empty list.
QStringList Title_List_Fill(DbEngine& engine, Asker& asker, const QString& registerLocation, int kind);

} // namespace ortivue

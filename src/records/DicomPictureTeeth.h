#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ortivue {

class DbEngine;

// The tooth tags (FDI numbers) of filed pictures by register key, as an export carries
// them; pictures without tags are absent. A register that cannot be read gives none: the
// pictures still go, without their teeth.
QHash<QString, QList<int>> registeredTeeth(DbEngine& engine, const QString& registerLocation, const QStringList& keys);

} // namespace ortivue

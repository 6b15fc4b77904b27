#pragma once

#include <QStringList>

namespace ortivue {

// A collection of named items as the device lists offer them: a count, names numbered
// from 1, and the position of a name (1-based, -1 when absent).
class NamedCollection {
public:
    NamedCollection() = default;
    explicit NamedCollection(QStringList names) : names_(std::move(names)) {}

    int count() const { return static_cast<int>(names_.size()); }
    // The name at a 1-based position; empty outside the collection.
    QString item(int position) const;
    int position(const QString& name) const;
    const QStringList& names() const { return names_; }

private:
    QStringList names_;
};

} // namespace ortivue

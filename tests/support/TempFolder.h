#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ortivue::test {

// A private folder that lives as long as the test object and is removed after it.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace ortivue::test

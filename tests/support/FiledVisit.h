#pragma once

#include "platform/picture/Picture.h"

#include <QString>
#include <QStringList>

namespace ortivue::test {

class ClinicFixture;

// A colourful picture that differs by `seed`.
Picture patternPicture(int seed, QSize size = QSize(320, 240));

// Files one picture per memo for a patient's visit through the real filing, with the large
// title "구강".
bool fileVisitPictures(ClinicFixture& clinic, const QString& chartNo, const QString& name, const QString& ymd,
                       const QStringList& memos, QString& error);

} // namespace ortivue::test

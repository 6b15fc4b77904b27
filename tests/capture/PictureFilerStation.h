/*
 * Helpers the filing tests share. fileSlots builds a PictureFiler over the fixture workstation's
 * database, asker and capture state, plus the given slots, and files one input. keysOf reads back
 * one chart's register keys in picture-number order. fileColour and near check the colour of a
 * written JPEG. The CLINIC macro fetches the backend column and skips when that backend is
 * unavailable. It then builds a fixture that must report ok before the test goes on.
 */
#pragma once

// What the filing tests share: a clinic on either register, filing through the real filer, and
// reading back what it wrote.

#include "capture/PictureFiler.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>

namespace filingtest {

inline const QString kYmd = QStringLiteral("20240315");

// The colour a filed JPEG shows in its middle.
inline QColor fileColour(const QString& path)
{
    ortivue::Picture picture;
    // A failed load returns an invalid QColor, and near() rejects invalid colours.
    if (ortivue::loadPictureFile(path, picture) != 0)
        return {};
    return picture.image().pixelColor(picture.width() / 2, picture.height() / 2);
}

inline ortivue::FilingOutcome fileSlots(ortivue::test::ClinicFixture& clinic, ortivue::test::MemorySlots& captureSlots,
                                        const ortivue::FilingInput& input)
{
    ortivue::Workstation& ws = clinic.workstation();
    ortivue::PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, ortivue::FilingPlaces::of(ws));
    return filer.file(input);
}

inline QStringList keysOf(ortivue::test::ClinicFixture& clinic, const QString& chartNo)
{
    QStringList keys;
    const QVariantList column = clinic.registerTable().column(
        QStringLiteral("select \"key\" from capture where code = ? order by picno"), {chartNo});
    for (const QVariant& key : column)
        keys << key.toString();
    return keys;
}

// Each channel may differ by at most 11, so a flat fill survives JPEG compression. Red (255,0,0)
// read back as (250,4,2) passes; an invalid colour never does.
inline bool near(const QColor& a, const QColor& b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12
           && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace filingtest

// __VA_OPT__ inserts the comma only when extra fixture arguments follow, so both CLINIC(clinic)
// and CLINIC(clinic, settings) expand.
#define CLINIC(name, ...)                                                                         \
    QFETCH(Backend, backend);                                                                      \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                              \
    ClinicFixture name(backend __VA_OPT__(, ) __VA_ARGS__);                                        \
    QVERIFY2(name.ok(), qPrintable(name.error()))

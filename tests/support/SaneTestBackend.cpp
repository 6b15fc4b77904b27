/*
 * Builds a throwaway SANE configuration folder and points SANE_CONFIG_DIR at it for the whole
 * process. The folder lives as long as this object.
 */
#include "support/SaneTestBackend.h"

#include <QFile>
#include <stdexcept>

namespace ortivue::test {

namespace {
// Throws when the open fails or the write comes up short, so a test never runs on a half-written
// configuration.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write the SANE configuration");
}
} // namespace

SaneTestBackend::SaneTestBackend()
{
    // dll.conf names the backends SANE loads, so listing only test keeps any installed scanner
    // backend out.
    writeFile(folder_.file(QStringLiteral("dll.conf")), "test\n");
    // The backend's page and option defaults; without them it scans a single pixel.
    writeFile(folder_.file(QStringLiteral("test.conf")),
              "number_of_devices 2\n"
              "mode Gray\n"
              "depth 8\n"
              "hand-scanner false\n"
              "three-pass false\n"
              "three-pass-order RGB\n"
              "resolution_min 1.0\n"
              "resolution_max 1200.0\n"
              "resolution_quant 1.0\n"
              "resolution 50.0\n"
              "test-picture \"Solid black\"\n"
              "invert-endianess false\n"
              "read-limit false\n"
              "read-limit-size 1\n"
              "read-delay false\n"
              "read-delay-duration 1000\n"
              "read-status-code \"Default\"\n"
              "fuzzy-parameters false\n"
              "ppl-loss 0\n"
              "non-blocking false\n"
              "select-fd false\n"
              "enable-test-options false\n"
              "geometry_min 0.0\n"
              "geometry_max 200.0\n"
              "geometry_quant 1.0\n"
              "tl_x 0.0\n"
              "tl_y 0.0\n"
              "br_x 80.0\n"
              "br_y 100.0\n");
    // This is set only after both files exist. SANE reads the variable when it initialises, so
    // this object must exist before any SANE session starts.
    qputenv("SANE_CONFIG_DIR", folder_.path().toLocal8Bit());
}

} // namespace ortivue::test

#pragma once

#include <QString>

namespace ortivue {

struct CaptureState;

// The capture window's caption: its head, then the patient's chart number, name and
// visit date.
inline const QString kCaptureCaptionHead = QStringLiteral("Tolmex_Snapline");

QString captureCaption(const QString& head, const CaptureState& state);

} // namespace ortivue

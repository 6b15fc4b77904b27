#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ortivue {

// The text rules of camera profile files: how values are written, how a file is cut into
// records and how a number is read back from a record.

// " 128 " for 128 and "-5 " for -5: a blank where the sign would stand and one after.
QString profileIntegerText(int value);
// A single-precision rate in at most seven significant digits, without trailing zeros,
// always with a point ("7.5", "29.97003", "30").
QString profileRateText(float rate);

// The records of a file: every line cut at its commas, leading blanks of each field dropped.
QStringList profileRecords(const QByteArray& content);

// The leading number of a text: blanks are skipped, reading stops at the first character
// that cannot continue a number; no number gives 0.
double leadingNumber(const QString& text);
// Rounded to the nearest whole number, halves to even; nothing when it does not fit 32 bits.
std::optional<qint32> toInt32Rounded(double value);

// Replaces every occurrence of `what` by `by`. Each search starts again from the left, so
// a replacement that forms a new occurrence is replaced too; when `by` itself contains
// `what` the search goes on after the inserted text, as it would never end otherwise.
QString ReplaceText(const QString& text, const QString& what, const QString& by);

// The profile file name of a device and number: device name, "(", number, ").ini".
// Characters a file name cannot hold or that would reach another folder ("/", NUL and
// control characters) become "_", the same on saving and loading.
QString profileFileName(const QString& deviceName, int number);

} // namespace ortivue

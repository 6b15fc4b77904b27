#pragma once

#include <QList>
#include <QString>

namespace ortivue {

// Teeth are stored and exchanged as two-digit FDI (ISO 3950) numbers: the first digit is the
// quadrant (1-4 permanent, 5-8 deciduous), the second the place counted from the midline.
// Universal numbering (1-32, A-T) is only a way of showing them.
namespace ToothNumber {

enum class Numbering { Fdi, Universal };

bool isValid(int fdi);
bool isDeciduous(int fdi);
// 1 upper right, 2 upper left, 3 lower left, 4 lower right, for both dentitions.
int quadrantOf(int fdi);
bool isUpper(int fdi);

// Every valid number of one dentition, in chart order: upper right to upper left, then lower
// left to lower right (the order a chart is read and Universal counts).
QList<int> chartOrder(bool deciduous);
// The teeth of one quadrant (1-4) or one arch, in chart order.
QList<int> quadrant(int quadrant, bool deciduous);
QList<int> arch(bool upper, bool deciduous);

// The Korean refusal shown for a number outside the FDI lists.
QString refusalText(const QString& given);

// Universal designation: "1".."32" for permanent teeth, "A".."T" for deciduous ones.
QString universalOf(int fdi);
// The FDI number of a Universal designation; 0 when it is none.
int fdiOfUniversal(const QString& universal);

QString display(int fdi, Numbering numbering);
// A sorted, comma-separated list as shown on labels and in reports, e.g. "11, 21, 46".
QString displayList(const QList<int>& teeth, Numbering numbering);

// Reads a typed list ("11 21, 46") into FDI numbers, sorted and without repeats. A word that
// is no valid number leaves `teeth` untouched and sets `problem` to the refusal.
bool parseList(const QString& text, QList<int>& teeth, QString& problem);
// Sorted, without repeats; false when any number is not valid.
bool normalise(QList<int>& teeth);

} // namespace ToothNumber

} // namespace ortivue

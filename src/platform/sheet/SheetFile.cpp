/*
 * Saves a Sheet as indented JSON and loads it back. Saving writes the sheet's size, font, sizes,
 * block and print settings, and each cell with only its non-default fields, embedding pictures as
 * base64 JPEG. Writing goes through QSaveFile, so the old file is replaced only on commit. Loading
 * reads the file under a size limit, parses it, and lets Reader fill a fresh Sheet while checking
 * format, version, limits, cell positions and the total picture memory. The result reaches the
 * caller only when every step succeeds. Faults come back as text; an empty string means success.
 */
#include "platform/sheet/SheetFile.h"

#include "platform/files/RegularFile.h"
#include "platform/picture/DecodeError.h"
#include "platform/picture/PictureFile.h"
#include "platform/sheet/SheetLimits.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ortivue {

namespace {

// Written into every file; loading refuses a file whose format field differs.
const QString kFormat = QStringLiteral("ortivue-sheet");
// Pictures are always re-encoded lossily on save, even if they came from a file.
constexpr int kEmbeddedJpegQuality = 92;

struct AlignName {
    Qt::Alignment flag;
    const char* name;
};
// The tables are walked in order, and the first flag present in the alignment decides its name.
constexpr AlignName kHorizontal[] = {{Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"}};
constexpr AlignName kVertical[] = {{Qt::AlignTop, "top"}, {Qt::AlignVCenter, "center"}, {Qt::AlignBottom, "bottom"}};

template <size_t N> QString alignName(Qt::Alignment alignment, const AlignName (&names)[N], const char* fallback)
{
    for (const AlignName& n : names) {
        if (alignment & n.flag)
            return QLatin1String(n.name);
    }
    // An alignment with no flag from the table, such as justified text, is saved under the
    // fallback name.
    return QLatin1String(fallback);
}

template <size_t N> Qt::Alignment alignFlag(const QString& name, const AlignName (&names)[N], Qt::Alignment fallback)
{
    for (const AlignName& n : names) {
        if (name == QLatin1String(n.name))
            return n.flag;
    }
    // A missing or unknown name gives the fallback, so "" reads as Qt::AlignLeft.
    return fallback;
}

QJsonObject sizesToJson(const QMap<int, double>& sizes)
{
    QJsonObject out;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        out.insert(QString::number(it.key()), it.value());
    return out;
}

// The print fields by name, so saving and loading walk the same list.
struct PrintFlag {
    const char* name;
    bool SheetPrintSettings::*field;
};
// Saving and loading both walk this table, so a bool field added here is handled both ways.
constexpr PrintFlag kPrintFlags[] = {
    {"colHeaders", &SheetPrintSettings::colHeaders},
    {"rowHeaders", &SheetPrintSettings::rowHeaders},
    {"border", &SheetPrintSettings::border},
    {"gridLines", &SheetPrintSettings::gridLines},
    {"shadows", &SheetPrintSettings::shadows},
    {"color", &SheetPrintSettings::color},
    {"dataCellsOnly", &SheetPrintSettings::dataCellsOnly},
};
struct PrintNumber {
    const char* name;
    int SheetPrintSettings::*field;
};
// The margins are in twips, as in SheetPrintSettings.
constexpr PrintNumber kPrintNumbers[] = {
    {"pageFrom", &SheetPrintSettings::pageFrom},     {"pageTo", &SheetPrintSettings::pageTo},
    {"marginLeft", &SheetPrintSettings::marginLeft}, {"marginRight", &SheetPrintSettings::marginRight},
    {"marginTop", &SheetPrintSettings::marginTop},   {"marginBottom", &SheetPrintSettings::marginBottom},
};

QJsonObject printToJson(const SheetPrintSettings& print)
{
    QJsonObject out;
    for (const PrintFlag& f : kPrintFlags)
        out.insert(QLatin1String(f.name), print.*f.field);
    for (const PrintNumber& n : kPrintNumbers)
        out.insert(QLatin1String(n.name), print.*n.field);
    // range and orientation are qint16, so they are not in the int table and are written on their
    // own.
    out.insert(QStringLiteral("range"), print.range);
    out.insert(QStringLiteral("orientation"), print.orientation);
    return out;
}

QString pictureToBase64(const Picture& picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kEmbeddedJpegQuality);
    writer.write(picture.image());
    // Base64 output is ASCII, so Latin-1 holds it exactly.
    return QString::fromLatin1(buffer.data().toBase64());
}

// Throws nothing: every fault is a text, and the half-read sheet is thrown away.
class Reader {
public:
    // Picture file names in the sheet are resolved against the sheet file's own folder.
    Reader(const QString& path, qint64 memoryLimit)
        : folder_(QFileInfo(path).absoluteDir())
        , memoryLimit_(memoryLimit)
    {
    }

    QString read(const QJsonObject& root, Sheet& sheet)
    {
        if (root.value(QStringLiteral("format")).toString() != kFormat)
            return QStringLiteral("시트 파일이 아닙니다");
        // A missing or non-numeric version reads as -1 and never matches.
        const int version = root.value(QStringLiteral("version")).toInt(-1);
        if (version != SheetFile::kVersion)
            return QStringLiteral("지원하지 않는 시트 파일 판입니다 (%1, 읽을 수 있는 판은 %2)")
                .arg(root.value(QStringLiteral("version")).toVariant().toString())
                .arg(SheetFile::kVersion);
        // Negative sizes clamp to 0, and the limits are checked at once, before anything else is
        // read.
        sheet.setMaxCols(root.value(QStringLiteral("maxCols")).toInt());
        sheet.setMaxRows(root.value(QStringLiteral("maxRows")).toInt());
        if (QString fault = sheetLimitFault(sheet); !fault.isEmpty())
            return fault;
        const QJsonObject font = root.value(QStringLiteral("defaultFont")).toObject();
        // Without a defaultFont object the sheet keeps its own default font; a missing size reads
        // as 8.
        if (!font.isEmpty())
            sheet.setDefaultFont(font.value(QStringLiteral("name")).toString(),
                                 font.value(QStringLiteral("size")).toDouble(8));
        // The first bad key or value stops the read; sizes set before it are dropped with the
        // half-read sheet.
        if (!readSizes(root.value(QStringLiteral("colWidths")).toObject(),
                       [&](int i, double v) { sheet.setColWidth(i, v); }) ||
            !readSizes(root.value(QStringLiteral("rowHeights")).toObject(),
                       [&](int i, double v) { sheet.setRowHeight(i, v); }))
            return QStringLiteral("열 너비나 행 높이가 잘못되었습니다");
        const QJsonObject block = root.value(QStringLiteral("block")).toObject();
        // Missing block fields read as 1, the same as a new SheetBlock.
        sheet.setBlock({block.value(QStringLiteral("col")).toInt(1), block.value(QStringLiteral("row")).toInt(1),
                        block.value(QStringLiteral("col2")).toInt(1), block.value(QStringLiteral("row2")).toInt(1)});
        sheet.setBlockMode(root.value(QStringLiteral("blockMode")).toBool());
        readPrint(root.value(QStringLiteral("print")).toObject(), sheet.print);
        // readPrint does not check anything, so the enums are checked here: range 0 to 3 and
        // orientation 1 or 2.
        if (sheet.print.range < 0 || sheet.print.range > 3 || sheet.print.orientation < 1 ||
            sheet.print.orientation > 2)
            return QStringLiteral("인쇄 설정이 잘못되었습니다");
        const QJsonArray cells = root.value(QStringLiteral("cells")).toArray();
        // The count is checked before any cell is read, so an oversized array is refused without
        // work.
        if (cells.size() > SheetLimits::kCells)
            return QStringLiteral("셀이 너무 많습니다 (%1개, 한도 %2개)").arg(cells.size()).arg(SheetLimits::kCells);
        for (const QJsonValue& value : cells) {
            if (QString error = readCell(value.toObject(), sheet); !error.isEmpty())
                return error;
        }
        // Before anything is laid out or printed: sizes, fonts and texts within bounds.
        return sheetLimitFault(sheet);
    }

private:
    // Each key must be a whole number from 1 to SheetLimits::kRows, and each value a number that
    // is not negative. Columns and rows both use this check.
    template <typename Set> static bool readSizes(const QJsonObject& sizes, Set set)
    {
        for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) {
            bool ok = false;
            const int index = it.key().toInt(&ok);
            if (!ok || index < 1 || index > SheetLimits::kRows || !it.value().isDouble() ||
                it.value().toDouble() < 0)
                return false;
            set(index, it.value().toDouble());
        }
        return true;
    }

    // A missing or wrongly typed key keeps the field's current value, which for a fresh sheet is
    // the SheetPrintSettings default.
    static void readPrint(const QJsonObject& json, SheetPrintSettings& print)
    {
        for (const PrintFlag& f : kPrintFlags)
            print.*f.field = json.value(QLatin1String(f.name)).toBool(print.*f.field);
        for (const PrintNumber& n : kPrintNumbers)
            print.*n.field = json.value(QLatin1String(n.name)).toInt(print.*n.field);
        print.range = qint16(json.value(QStringLiteral("range")).toInt(print.range));
        print.orientation = qint16(json.value(QStringLiteral("orientation")).toInt(print.orientation));
    }

    QString readCell(const QJsonObject& json, Sheet& sheet)
    {
        // A missing row or column reads as 0 and is refused below.
        const int row = json.value(QStringLiteral("row")).toInt();
        const int col = json.value(QStringLiteral("col")).toInt();
        if (row < 1 || col < 1)
            return QStringLiteral("셀의 위치가 잘못되었습니다");
        if (row > SheetLimits::kRows || col > SheetLimits::kCols)
            return QStringLiteral("셀 (%1, %2)의 위치가 한도(%3행, %4열)를 벗어났습니다")
                .arg(row)
                .arg(col)
                .arg(SheetLimits::kRows)
                .arg(SheetLimits::kCols);
        // Creates the cell and grows the sheet. A position that repeats reuses the same cell and
        // sets its fields again.
        SheetCell& cell = sheet.cellAt(row, col);
        cell.text = json.value(QStringLiteral("text")).toString();
        cell.fontName = json.value(QStringLiteral("font")).toString();
        cell.fontSize = json.value(QStringLiteral("size")).toDouble();
        cell.bold = json.value(QStringLiteral("bold")).toBool();
        // The fallbacks match the names save uses for unknown alignments, left and center.
        cell.alignment = alignFlag(json.value(QStringLiteral("align")).toString(), kHorizontal, Qt::AlignLeft) |
                         alignFlag(json.value(QStringLiteral("valign")).toString(), kVertical, Qt::AlignVCenter);
        // A missing shade reads as -1, meaning no background.
        cell.shade = json.value(QStringLiteral("shade")).toInt(-1);
        cell.border = json.value(QStringLiteral("border")).toBool();
        const QJsonObject picture = json.value(QStringLiteral("picture")).toObject();
        if (picture.isEmpty())
            return {};
        // A "file" entry wins over "jpeg". Save itself only writes "jpeg".
        return picture.contains(QStringLiteral("file"))
                   ? readPictureFile(picture.value(QStringLiteral("file")).toString(), cell)
                   : readEmbedded(picture.value(QStringLiteral("jpeg")).toString(), row, col, cell);
    }

    QString readEmbedded(const QString& base64, int row, int col, SheetCell& cell)
    {
        const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
        // An empty string, or bytes that loadPictureBytes does not accept (non-zero result), mark
        // the cell as damaged.
        if (base64.isEmpty() || loadPictureBytes(bytes, QStringLiteral("embedded.jpg"), cell.picture, memoryLimit_) != 0)
            return QStringLiteral("(%1, %2) 셀의 그림이 손상되었습니다").arg(row).arg(col);
        // The decoded picture is added to the running total, which may fail the whole read.
        return spendPictureMemory(cell.picture);
    }

    QString readPictureFile(const QString& name, SheetCell& cell)
    {
        // A plain name only: a sheet never reaches outside its own folder.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name == QStringLiteral("..") || name == QStringLiteral("."))
            return QStringLiteral("그림 파일 이름이 잘못되었습니다: %1").arg(name);
        const QString path = folder_.filePath(name);
        QByteArray bytes;
        // Neither a link beside the sheet (it could reach any file the user can read) nor
        // a FIFO (it would hang the print) is read.
        if (const QString fault = readRegularFile(path, 2 * memoryLimit_, bytes); !fault.isEmpty())
            return QStringLiteral("그림 파일을 읽을 수 없습니다: %1 (%2)").arg(path, fault);
        // The bytes are moved in, since they are not needed afterwards.
        if (const int code = loadPictureBytes(std::move(bytes), name, cell.picture, memoryLimit_); code != 0)
            return QStringLiteral("그림 파일을 읽을 수 없습니다: %1 (%2)").arg(path, DecodeError(code));
        return spendPictureMemory(cell.picture);
    }

    // Each picture is within the limit on its own; printing holds them all at once, so
    // together they must be too.
    QString spendPictureMemory(const Picture& picture)
    {
        // Counted at 3 bytes per pixel: a 2000 x 1500 picture adds 9,000,000 bytes to the total of
        // every picture read so far.
        pictureBytes_ += qint64(picture.width()) * picture.height() * 3;
        if (pictureBytes_ > memoryLimit_)
            return QStringLiteral("그림이 모두 %1 MB를 넘어 인쇄할 메모리가 모자랍니다").arg(memoryLimit_ >> 20);
        return {};
    }

    QDir folder_;
    qint64 memoryLimit_;
    // The sum of all pictures read so far, in bytes.
    qint64 pictureBytes_ = 0;
};

} // namespace

QString SheetFile::save(const Sheet& sheet, const QString& path)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("maxCols"), sheet.maxCols());
    root.insert(QStringLiteral("maxRows"), sheet.maxRows());
    root.insert(QStringLiteral("defaultFont"), QJsonObject{{QStringLiteral("name"), sheet.defaultFontName()},
                                                           {QStringLiteral("size"), sheet.defaultFontSize()}});
    root.insert(QStringLiteral("colWidths"), sizesToJson(sheet.colWidths()));
    root.insert(QStringLiteral("rowHeights"), sizesToJson(sheet.rowHeights()));
    root.insert(QStringLiteral("blockMode"), sheet.blockMode());
    const SheetBlock& b = sheet.block();
    root.insert(QStringLiteral("block"), QJsonObject{{QStringLiteral("col"), b.col},
                                                     {QStringLiteral("row"), b.row},
                                                     {QStringLiteral("col2"), b.col2},
                                                     {QStringLiteral("row2"), b.row2}});
    root.insert(QStringLiteral("print"), printToJson(sheet.print));
    QJsonArray cells;
    for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it) {
        const SheetCell& cell = *it;
        // The map key holds the row first and the column second.
        QJsonObject json{{QStringLiteral("row"), it.key().first}, {QStringLiteral("col"), it.key().second}};
        if (!cell.text.isEmpty())
            json.insert(QStringLiteral("text"), cell.text);
        if (!cell.fontName.isEmpty())
            json.insert(QStringLiteral("font"), cell.fontName);
        // Only non-default values are written; the reader's defaults (size 0, shade -1, false)
        // fill in the rest.
        if (cell.fontSize > 0)
            json.insert(QStringLiteral("size"), cell.fontSize);
        if (cell.bold)
            json.insert(QStringLiteral("bold"), true);
        // Both alignment names are always written.
        json.insert(QStringLiteral("align"), alignName(cell.alignment, kHorizontal, "left"));
        json.insert(QStringLiteral("valign"), alignName(cell.alignment, kVertical, "center"));
        if (cell.shade >= 0)
            json.insert(QStringLiteral("shade"), cell.shade);
        if (cell.border)
            json.insert(QStringLiteral("border"), true);
        if (cell.picture.holdsPicture())
            json.insert(QStringLiteral("picture"),
                        QJsonObject{{QStringLiteral("jpeg"), pictureToBase64(cell.picture)}});
        cells.append(json);
    }
    root.insert(QStringLiteral("cells"), cells);

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("시트 파일을 쓸 수 없습니다: %1 (%2)").arg(path, file.errorString());
    // QSaveFile remembers a failed write and then fails commit, so a write error is reported
    // below.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return QStringLiteral("시트 파일을 쓸 수 없습니다: %1 (%2)").arg(path, file.errorString());
    return {};
}

QString SheetFile::load(const QString& path, Sheet& out, qint64 pictureMemoryLimit)
{
    QByteArray bytes;
    // The sheet path is read with LastLink::Followed, unlike picture files, which are read with
    // the default, and is capped at SheetLimits::kFileBytes.
    if (const QString fault = readRegularFile(path, SheetLimits::kFileBytes, bytes, LastLink::Followed);
        !fault.isEmpty())
        return QStringLiteral("시트 파일을 열 수 없습니다: %1 (%2)").arg(path, fault);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The raw bytes are freed before the sheet and its pictures are built.
    bytes.clear();
    // Valid JSON whose root is not an object, such as an array, is refused too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("시트 파일이 손상되었습니다: %1 (%2)").arg(path, parseError.errorString());
    // Reading goes into a fresh sheet, so out is left untouched when any step fails.
    Sheet sheet;
    if (const QString error = Reader(path, pictureMemoryLimit).read(document.object(), sheet); !error.isEmpty())
        return QStringLiteral("시트 파일을 읽을 수 없습니다: %1: %2").arg(path, error);
    // The sheet is moved, not copied, into out.
    out = std::move(sheet);
    return {};
}

} // namespace ortivue

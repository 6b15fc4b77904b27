#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace ortivue::test {

// Writes BMP files field by field, so a test can state exactly which field lies.
struct BmpBytes {
    int infoSize = 40; // 12 for the OS/2 core header
    qint32 width = 4;
    qint32 height = 2; // negative for top-down rows
    int bits = 24;
    quint32 compression = 0;
    QList<quint32> palette; // 0xRRGGBB entries
    quint32 coloursUsed = 0;
    QList<quint32> masks; // written after a 40-byte header or inside a larger one
    QByteArray data;
    quint32 imageSize = 0;
    quint32 fileSizeField = 0;  // 0: the real size
    qint64 dataOffsetShift = 0; // added to the true offset of the data

    static void put(QByteArray& out, quint32 value, int size)
    {
        for (int i = 0; i < size; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    }

    QByteArray file() const
    {
        QByteArray info;
        put(info, quint32(infoSize), 4);
        if (infoSize == 12) {
            put(info, quint32(width), 2);
            put(info, quint32(height), 2);
            put(info, 1, 2);
            put(info, quint32(bits), 2);
        } else {
            put(info, quint32(width), 4);
            put(info, quint32(height), 4);
            put(info, 1, 2);
            put(info, quint32(bits), 2);
            put(info, compression, 4);
            put(info, imageSize, 4);
            put(info, 2835, 4); // 72 dpi
            put(info, 2835, 4);
            put(info, coloursUsed, 4);
            put(info, 0, 4);
            if (infoSize == 40) {
                for (quint32 mask : masks)
                    put(info, mask, 4);
            } else {
                for (int i = 0; i < (infoSize - 40) / 4; ++i)
                    put(info, i < masks.size() ? masks.at(i) : 0, 4);
            }
        }
        for (quint32 colour : palette) {
            put(info, colour, 3); // blue, green, red
            if (infoSize != 12)
                info.append('\0');
        }
        QByteArray out("BM");
        const qint64 offset = 14 + info.size();
        const qint64 total = offset + data.size();
        put(out, fileSizeField ? fileSizeField : quint32(total), 4);
        put(out, 0, 4);
        put(out, quint32(offset + dataOffsetShift), 4);
        return out + info + data;
    }
};

} // namespace ortivue::test

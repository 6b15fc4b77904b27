#include "platform/ondemand/Sha256.h"

#include <QFile>
#include <QTest>

using namespace ortivue;

namespace {

// Whether the process has mapped a library file whose name starts so.
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + library);
}

} // namespace

class Sha256Test : public QObject {
    Q_OBJECT
private slots:
    // libcrypto is mapped only once a digest is made.
    void libcryptoComesWithTheFirstDigest()
    {
        QVERIFY(!mapped("libcrypto.so"));
        QCOMPARE(Sha256::hexOf("abc"), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QVERIFY(mapped("libcrypto.so"));
    }

    // Known digests, fed whole and in pieces, and a digest started over after use.
    void digests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("piece");
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("abc whole") << QByteArray("abc") << 3;
        QTest::newRow("two blocks in odd pieces")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq") << 7;
        QTest::newRow("a million a's in 4 KiB pieces") << QByteArray(1000000, 'a') << 4096;
    }
    void digests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, piece);
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        Sha256 hash;
        hash.add("thrown away", 11);
        hash.reset();
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            hash.add(bytes.constData() + at, qMin<qsizetype>(piece, bytes.size() - at));
        QCOMPARE(hash.hex(), expected);
        hash.add(bytes.constData(), bytes.size());
        QCOMPARE(hash.hex(), expected); // started over
        QCOMPARE(Sha256::hexOf(bytes), expected);
    }
};

QTEST_GUILESS_MAIN(Sha256Test)
#include "Sha256Test.moc"

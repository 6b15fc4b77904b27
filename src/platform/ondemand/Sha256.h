#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <memory>

namespace ortivue {

// SHA-256 of bytes fed in pieces. libcrypto's own uses the processor's SHA and vector
// instructions (hashing a filed picture then costs about what reading it does); it is loaded
// the first time a digest is made, since mapping and relocating it made every start wait
// though no window needs it to open. Where libcrypto cannot be had, Qt's code hashes.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Starts a new digest, dropping what was fed.
    void reset();
    void add(const char* data, qsizetype size);
    // The digest of what was fed since the start, as lower-case hex; empty when hashing
    // failed. Starts a new digest.
    QByteArray hex();

    static QByteArray hexOf(const QByteArray& bytes);

private:
    struct Crypto;
    const Crypto* crypto_ = nullptr;
    void* context_ = nullptr; // libcrypto's EVP_MD_CTX
    bool ok_ = true;
    std::unique_ptr<QCryptographicHash> fallback_;
};

} // namespace ortivue

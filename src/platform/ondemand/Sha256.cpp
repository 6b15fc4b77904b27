/*
 * Hashes through libcrypto's EVP interface when the library loads, otherwise through
 * QCryptographicHash. Crypto::get resolves the functions and the SHA-256 implementation once per
 * process and keeps the answer, a failure included; each Sha256 owns one EVP context. The ok_ flag
 * carries a failed libcrypto step through to an empty hex().
 */
#include "platform/ondemand/Sha256.h"

#include "platform/ondemand/OnDemandLibrary.h"

#include <openssl/evp.h>

namespace ortivue {

struct Sha256::Crypto {
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    const EVP_MD* digest = nullptr;

    // Null when libcrypto or one of its functions cannot be had.
    static const Crypto* get()
    {
        // A local static is initialised once even when threads race to it, so the library is
        // loaded once and a failed load is not retried.
        static const Crypto* const loaded = [] () -> const Crypto* {
            static Crypto crypto;
            const auto resolve = [](auto& function, const char* name) {
                // Each pointer's type is its field's declared type; libcrypto is requested with
                // version 3.
                function = onDemandFunction<std::remove_reference_t<decltype(function)>>("crypto", 3, name);
                return function != nullptr;
            };
            decltype(&EVP_MD_fetch) fetch = nullptr;
            decltype(&EVP_sha256) sha256 = nullptr;
            if (!resolve(crypto.contextNew, "EVP_MD_CTX_new") || !resolve(crypto.contextFree, "EVP_MD_CTX_free")
                || !resolve(crypto.init, "EVP_DigestInit_ex") || !resolve(crypto.update, "EVP_DigestUpdate")
                || !resolve(crypto.final, "EVP_DigestFinal_ex") || !resolve(fetch, "EVP_MD_fetch")
                || !resolve(sha256, "EVP_sha256"))
                return nullptr;
            // The implementation is looked up once, not for every digest: each look-up takes
            // a lock that all the hashing threads share.
            crypto.digest = fetch(nullptr, "SHA256", nullptr);
            if (!crypto.digest)
                crypto.digest = sha256();
            return crypto.digest ? &crypto : nullptr;
        }();
        return loaded;
    }
};

Sha256::Sha256()
    : crypto_(Crypto::get())
{
    if (crypto_)
        context_ = crypto_->contextNew();
    // Both a missing library and a failed context lead to Qt's hash.
    if (!context_)
        fallback_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    reset();
}

Sha256::~Sha256()
{
    if (context_)
        crypto_->contextFree(static_cast<EVP_MD_CTX*>(context_));
}

void Sha256::reset()
{
    if (fallback_) {
        fallback_->reset();
        ok_ = true;
        return;
    }
    // After a failed init, add does nothing and hex answers empty until a reset succeeds.
    ok_ = crypto_->init(static_cast<EVP_MD_CTX*>(context_), crypto_->digest, nullptr) == 1;
}

void Sha256::add(const char* data, qsizetype size)
{
    if (fallback_)
        fallback_->addData(QByteArrayView(data, size));
    else if (ok_)
        ok_ = crypto_->update(static_cast<EVP_MD_CTX*>(context_), data, size_t(size)) == 1;
}

QByteArray Sha256::hex()
{
    QByteArray result;
    if (fallback_) {
        result = fallback_->result().toHex();
    } else if (ok_) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // For SHA-256, length comes back as 32, giving 64 hex characters.
        if (crypto_->final(static_cast<EVP_MD_CTX*>(context_), digest, &length) == 1)
            result = QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
    }
    // Resetting after final readies the context for the next digest.
    reset();
    return result;
}

QByteArray Sha256::hexOf(const QByteArray& bytes)
{
    Sha256 hash;
    hash.add(bytes.constData(), bytes.size());
    return hash.hex();
}

} // namespace ortivue

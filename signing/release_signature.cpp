#include "signing/release_signature.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace signing {
namespace {

constexpr std::string_view kScheme = "ed25519:";
constexpr size_t kMaxLengthDigits = 12;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using SigningContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Key noKey() {
    return Key(nullptr, &EVP_PKEY_free);
}

Bio readingBio(std::string_view pem) {
    return Bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
}

// The key, when the text is an Ed25519 key of the kind asked for.
Key readKey(std::string_view pem, bool privateKey) {
    if (pem.empty() || pem.size() > 16 * 1024) {
        return noKey();
    }
    Bio bio = readingBio(pem);
    if (!bio) {
        return noKey();
    }
    // An encrypted key is refused rather than asked for a pass phrase on the terminal.
    pem_password_cb* noPassPhrase = [](char*, int, int, void*) { return 0; };
    Key key(privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr)
                       : PEM_read_bio_PUBKEY(bio.get(), nullptr, noPassPhrase, nullptr),
            &EVP_PKEY_free);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        return noKey();
    }
    return key;
}

std::optional<std::string> writePem(EVP_PKEY* key, bool privateKey) {
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio) {
        return std::nullopt;
    }
    const int written = privateKey
                            ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                            : PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    if (written != 1 || size <= 0) {
        return std::nullopt;
    }
    return std::string(data, static_cast<size_t>(size));
}

} // namespace

std::string signatureText(const ReleaseSignature& signature) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(kScheme);
    text += std::to_string(signature.lengthBytes) + ":";
    for (const unsigned char byte : signature.bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::optional<ReleaseSignature> parseSignatureText(std::string_view text) {
    if (!text.starts_with(kScheme)) {
        return std::nullopt;
    }
    text.remove_prefix(kScheme.size());
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > kMaxLengthDigits || text.front() == '0' ||
        !std::all_of(text.begin(), text.begin() + colon, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    ReleaseSignature signature;
    const auto [end, error] = std::from_chars(text.data(), text.data() + colon, signature.lengthBytes);
    const std::string_view hex = text.substr(colon + 1);
    if (error != std::errc() || end != text.data() + colon || hex.size() != 2 * kSignatureBytes) {
        return std::nullopt;
    }
    for (size_t i = 0; i < kSignatureBytes; ++i) {
        const int high = OPENSSL_hexchar2int(static_cast<unsigned char>(hex[2 * i]));
        const int low = OPENSSL_hexchar2int(static_cast<unsigned char>(hex[2 * i + 1]));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        signature.bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return signature;
}

std::optional<KeyPairPem> generateKeyPair() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key) {
        return std::nullopt;
    }
    auto privatePem = writePem(key.get(), true);
    auto publicPem = writePem(key.get(), false);
    if (!privatePem || !publicPem) {
        return std::nullopt;
    }
    return KeyPairPem{std::move(*privatePem), std::move(*publicPem)};
}

bool isPublicKeyPem(std::string_view publicPem) {
    return readKey(publicPem, false) != nullptr;
}

std::optional<std::string> publicKeyOf(std::string_view privatePem) {
    const Key key = readKey(privatePem, true);
    return key ? writePem(key.get(), false) : std::nullopt;
}

std::optional<ReleaseSignature> signStatement(std::string_view privatePem,
                                              const ReleaseStatement& statement) {
    const Key key = readKey(privatePem, true);
    const auto message = statementText(statement);
    SigningContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !message || !context ||
        EVP_DigestSignInit_ex(context.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) != 1) {
        return std::nullopt;
    }
    ReleaseSignature signature;
    signature.lengthBytes = statement.lengthBytes;
    size_t size = signature.bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(message->data());
    if (EVP_DigestSign(context.get(), signature.bytes.data(), &size, data, message->size()) != 1 ||
        size != kSignatureBytes) {
        return std::nullopt;
    }
    return signature;
}

bool verifyStatement(std::string_view publicPem, const ReleaseStatement& statement,
                     const ReleaseSignature& signature) {
    const Key key = readKey(publicPem, false);
    const auto message = statementText(statement);
    SigningContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !message || !context || signature.lengthBytes != statement.lengthBytes ||
        EVP_DigestVerifyInit_ex(context.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) != 1) {
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(message->data());
    return EVP_DigestVerify(context.get(), signature.bytes.data(), signature.bytes.size(), data,
                            message->size()) == 1;
}

} // namespace signing

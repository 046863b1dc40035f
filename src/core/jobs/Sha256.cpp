/*
 * Computes SHA-256 digests through OpenSSL, from memory or from a file read block by block.
 * Constructing a context starts the digest, update feeds it bytes in order and hex finishes it, so
 * a context serves for one digest.
 */
#include "core/jobs/Sha256.h"

#include "core/util/FileError.h"

#include <memory>

#include <QFile>
#include <openssl/evp.h>

namespace qv {

namespace {

constexpr qint64 blockSize = 1048576;

struct DigestContext
{
    DigestContext()
        : context(EVP_MD_CTX_new())
    {
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }
    ~DigestContext() { EVP_MD_CTX_free(context); }
    // Copying is ruled out because two owners would free the same OpenSSL context.
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;

    void update(const char* data, size_t size) { EVP_DigestUpdate(context, data, size); }

    QString hex()
    {
        // The buffer fits the largest digest OpenSSL has; length then tells how much was written,
        // 32 bytes here, which become 64 digits.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length)).toHex());
    }

    EVP_MD_CTX* context;
};

} // namespace

QString sha256Hex(QByteArrayView data)
{
    DigestContext digest;
    digest.update(data.data(), size_t(data.size()));
    return digest.hex();
}

QString sha256HexOfFile(const QString& path)
{
    QFile file(path);
    // Unbuffered: every read is a whole block, straight into our buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Could not open the file: %1.").arg(file.errorString()), path);
    DigestContext digest;
    const std::unique_ptr<char[]> block(new char[blockSize]);
    for (;;) {
        // A read may return less than a block, so only the bytes read are hashed. A file of
        // 1500000 bytes can give 1048576, then 451424, then 0 at the end.
        const qint64 read = file.read(block.get(), blockSize);
        if (read < 0)
            throw FileError(QStringLiteral("Could not read the file: %1.").arg(file.errorString()), path);
        if (read == 0)
            break;
        digest.update(block.get(), size_t(read));
    }
    return digest.hex();
}

} // namespace qv

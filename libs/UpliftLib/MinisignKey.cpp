/*
 * Reads a minisign public key and checks detached minisign signatures against it with libsodium.
 * Parse splits the key text into lines, decodes the base64 line and keeps its key id and Ed25519
 * key. Load only reads the file, capped in size, and hands its text to Parse. Verify first checks
 * the signature line against the data, hashed with BLAKE2b-512 for the "ED" form. It then checks
 * the global signature over those signature bytes followed by the trusted comment, and hands out
 * the comment only when both hold. Timestamp reads the "timestamp:" field of that comment.
 */
#include "MinisignKey.h"

#include <QList>
#include <algorithm>
#include <sodium.h>

#include "AtomicFile.h"

namespace {

// The byte limit passed to ReadWholeFile for a key file, which holds only two short lines.
constexpr qint64 kMaxKeyFileBytes = 4096;
// The Ed25519 signature length, used for both the signature line and the global signature line.
constexpr qsizetype kSignatureBytes = 64;

// Stores why only when a place for it is given, and returns false so that a check can fail in one
// statement.
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The lines of a small text file without their line ends.
QList<QByteArray> Lines(const QByteArray& text)
{
    // Splits at '\n' and drops a trailing '\r', so LF and CRLF files give the same lines.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // A final newline does not count as a line: "a\n\n" gives one line, and an empty text gives
    // none.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QByteArray> Base64(const QByteArray& text, qsizetype expectedSize)
{
    // Strict decoding of the trimmed text: nullopt on any base64 error or on the wrong byte count,
    // e.g. anything but 42 bytes for a key line.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedSize)
        return std::nullopt;
    return decoded.decoded;
}

bool ReadySodium()
{
    // sodium_init runs once, on the first call; its result is kept, so a failure is not retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<CMinisignKey> CMinisignKey::Parse(const QByteArray& text, QString* error)
{
    const QList<QByteArray> lines = Lines(text);
    // Exactly two lines, so any extra text makes the key unreadable.
    if (lines.size() != 2 || !lines[0].startsWith("untrusted comment:")) {
        Fail(error, QStringLiteral("no minisign public key"));
        return std::nullopt;
    }
    // The key line decodes to 2 algorithm bytes, 8 key id bytes and 32 key bytes, 42 in all.
    const std::optional<QByteArray> bytes = Base64(lines[1], 2 + 8 + 32);
    if (!bytes || !bytes->startsWith("Ed")) {
        Fail(error, QStringLiteral("no Ed25519 public key"));
        return std::nullopt;
    }
    CMinisignKey key;
    // Bytes 2 to 9 are the key id, bytes 10 to 41 the key itself.
    std::copy_n(bytes->constData() + 2, 8, key.m_keyId.begin());
    std::copy_n(bytes->constData() + 10, 32, key.m_key.begin());
    return key;
}

std::optional<CMinisignKey> CMinisignKey::Load(const QString& path, QString* error)
{
    const std::optional<QByteArray> text = ReadWholeFile(path, kMaxKeyFileBytes);
    if (!text) {
        Fail(error, QStringLiteral("the public key file cannot be read"));
        return std::nullopt;
    }
    return Parse(*text, error);
}

bool CMinisignKey::Verify(const QByteArray& data, const QByteArray& signature, QString* error,
                          QByteArray* trustedComment) const
{
    if (!ReadySodium())
        return Fail(error, QStringLiteral("no signature library"));
    // Only the first 4096 bytes of the signature text are split into lines.
    const QList<QByteArray> lines = Lines(signature.left(4096));
    // Four lines in this order: untrusted comment, signature, trusted comment, global signature.
    if (lines.size() != 4 || !lines[0].startsWith("untrusted comment:") || !lines[2].startsWith("trusted comment: "))
        return Fail(error, QStringLiteral("no minisign signature"));
    // The signature line decodes to 2 algorithm bytes, 8 key id bytes and 64 signature bytes, 74
    // in all.
    const std::optional<QByteArray> bytes = Base64(lines[1], 2 + 8 + kSignatureBytes);
    const std::optional<QByteArray> global = Base64(lines[3], kSignatureBytes);
    if (!bytes || !global)
        return Fail(error, QStringLiteral("no minisign signature"));
    // "ED" means the data was hashed before signing; "Ed" means the data itself was signed. Any
    // other prefix is rejected.
    const bool prehashed = bytes->startsWith("ED");
    if (!prehashed && !bytes->startsWith("Ed"))
        return Fail(error, QStringLiteral("unknown signature algorithm"));
    // The key id is compared before any signature work, so a file signed with another key gets its
    // own message.
    if (!std::equal(m_keyId.begin(), m_keyId.end(), reinterpret_cast<const unsigned char*>(bytes->constData()) + 2))
        return Fail(error, QStringLiteral("signed with another key"));
    const auto* signatureBytes = reinterpret_cast<const unsigned char*>(bytes->constData()) + 10;

    // For "Ed" the message is the data itself; for "ED" it is replaced by the unkeyed 64-byte
    // BLAKE2b hash of the data.
    QByteArray message = data;
    if (prehashed) {
        message.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), crypto_generichash_BYTES_MAX,
                           reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<unsigned long long>(data.size()), nullptr, 0);
    }
    // The signature bytes start at offset 10, after the algorithm and the key id.
    if (crypto_sign_verify_detached(signatureBytes, reinterpret_cast<const unsigned char*>(message.constData()),
                                    static_cast<unsigned long long>(message.size()), m_key.data()) != 0)
        return Fail(error, QStringLiteral("the signature does not match"));
    // The trusted comment is signed together with the signature.
    const QByteArray trusted = lines[2].mid(int(sizeof "trusted comment: ") - 1);
    // The global signature covers the 64 signature bytes followed by the comment text, so a
    // comment cannot be moved to another signature.
    const QByteArray comment = QByteArray(reinterpret_cast<const char*>(signatureBytes), kSignatureBytes) + trusted;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->constData()),
                                    reinterpret_cast<const unsigned char*>(comment.constData()),
                                    static_cast<unsigned long long>(comment.size()), m_key.data()) != 0)
        return Fail(error, QStringLiteral("the trusted comment does not match"));
    // The comment is handed out only after both checks have passed.
    if (trustedComment)
        *trustedComment = trusted;
    return true;
}

std::optional<qint64> CMinisignKey::Timestamp(const QByteArray& trustedComment)
{
    // Fields are tab-separated, and the first "timestamp:" field decides, even when it is
    // malformed.
    for (const QByteArray& field : trustedComment.split('\t')) {
        if (!field.startsWith("timestamp:"))
            continue;
        const QByteArray digits = field.mid(int(sizeof "timestamp:") - 1);
        // At most 18 digits always fit a qint64. An empty value, a sign or a blank gives nullopt.
        if (digits.isEmpty() || digits.size() > 18 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return digits.toLongLong();
    }
    return std::nullopt;
}

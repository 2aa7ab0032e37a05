#pragma once
// A publisher's Ed25519 public key in the format of the minisign tool, and the check of a
// detached minisign signature (".minisig") against it. Publishers sign the update list with
// that standard tool; the component installs nothing from a list whose signature fails.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class CMinisignKey
{
public:
    // The key of a public key file: an "untrusted comment:" line and the base64 of "Ed",
    // the 8-byte key id and the 32-byte key. nullopt (and why) for anything else.
    static std::optional<CMinisignKey> Parse(const QByteArray& text, QString* error = nullptr);
    static std::optional<CMinisignKey> Load(const QString& path, QString* error = nullptr);

    // Whether signature (the text of a ".minisig" file) is this key's signature of data,
    // with its trusted comment signed too. Both the prehashed ("ED", BLAKE2b-512 of the
    // data) and the legacy ("Ed") form are accepted. trustedComment receives the signed
    // comment when the signature holds.
    bool Verify(const QByteArray& data, const QByteArray& signature, QString* error = nullptr,
                QByteArray* trustedComment = nullptr) const;

    // The seconds of the "timestamp:" field of a trusted comment (fields are separated by tabs,
    // as the tool writes them); nullopt when there is none.
    static std::optional<qint64> Timestamp(const QByteArray& trustedComment);

private:
    std::array<unsigned char, 8> m_keyId{};
    std::array<unsigned char, 32> m_key{};
};

// Public key files and list signatures come from an installation or an update source: no
// input may crash their reader, and none may pass as a signature of the seed key.
#include "FuzzTarget.h"
#include "MinisignKey.h"

namespace {

// The public key of the seed signatures (tests/data/fuzz/minisign).
const CMinisignKey& SeedKey()
{
    static const CMinisignKey key = *CMinisignKey::Parse("untrusted comment: minisign public key EA6EB14064CE1A0\n"
                                                         "RWSg4UwGFOumDhj+G4D4zdH8u4f+zAknVtBw9lVZvDHxKww4RxCw77JV\n");
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto key = CMinisignKey::Parse(content))
        key->Verify(content, content);
    // The seed signatures sign "hello\n"; a changed signature must not pass for another text.
    if (SeedKey().Verify("hello, world\n", content))
        FuzzFail("a signature passed for a text it does not sign");
    QByteArray comment;
    if (SeedKey().Verify("hello\n", content, nullptr, &comment))
        CMinisignKey::Timestamp(comment);
    CMinisignKey::Timestamp(content);
    return 0;
}

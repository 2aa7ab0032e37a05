/*
 * Checks the MD5 class against known digests, split updates, file hashing and misuse. Digest runs
 * one update over a whole string, then finalize, then hex_digest; a digest is only read after
 * finalize.
 */
#include <gtest/gtest.h>

#include "MD5.h"
#include "TestSupport.h"

namespace {
std::string Digest(const std::string& text)
{
    MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    md5.finalize();
    return md5.hex_digest();
}
} // namespace

TEST(MD5, Rfc1321TestSuite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Digest(input), expected) << input;
}

TEST(MD5, PiecewiseUpdatesAcrossBlockBoundaries)
{
    // The 1000 bytes are fed 37 at a time, as 27 full pieces and a last piece of 1 byte. The
    // pieces straddle the 64-byte block edges and must still give the same digest as one update.
    const std::string text(1000, 'q');
    MD5 md5;
    for (std::size_t at = 0; at < text.size(); at += 37)
        md5.update(reinterpret_cast<const unsigned char*>(text.data() + at),
                   std::min<std::size_t>(37, text.size() - at));
    md5.finalize();
    EXPECT_EQ(md5.hex_digest(), Digest(text));
    EXPECT_EQ(md5.raw_digest().size(), 16u);
}

TEST(MD5, FileDigestAndUnreadableFile)
{
    CTestFolder folder;
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content.append(static_cast<char>(i * 7));
    folder.Write("f.bin", content);
    EXPECT_EQ(FileMD5(folder.File("f.bin")), Digest(content.toStdString()));
    MD5 missing;
    // A file that cannot be opened makes update_file return false and adds nothing, so the digest
    // is that of empty input.
    EXPECT_FALSE(missing.update_file(folder.File("missing")));
    missing.finalize();
    EXPECT_EQ(missing.hex_digest(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5, MisuseIsRefusedAndChangesNothing)
{
    MD5 md5;
    // Before finalize there is no digest, only empty strings.
    EXPECT_EQ(md5.hex_digest(), "");
    EXPECT_EQ(md5.raw_digest(), "");
    md5.update(nullptr, 0);
    md5.update(static_cast<std::FILE*>(nullptr));
    md5.finalize();
    const unsigned char more[] = "x";
    // This update after finalize is ignored, as are the null updates before it, so the result is
    // still the digest of empty input.
    md5.update(more, 1);
    md5.finalize();
    EXPECT_EQ(md5.hex_digest(), "d41d8cd98f00b204e9800998ecf8427e");
}

/*
 * Tests for the atomic file helpers, run in a fresh CTestFolder each. WriteFileAtomically must
 * replace a file's content whole or leave it as it was, with no temporary file left in the folder.
 * It must also keep or set the requested permissions. ReadWholeFile and CopyFileAtomically must
 * refuse a source larger than their cap, including one that never ends. After each refused or
 * failed copy, the target must keep its earlier content.
 */
#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "AtomicFile.h"
#include "TestSupport.h"

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile)
{
    CTestFolder folder;
    folder.Write("a.xml", "old");
    ASSERT_TRUE(WriteFileAtomically(folder.File("a.xml"), "new content"));
    EXPECT_EQ(folder.Read("a.xml"), "new content");
    // Counting the folder's files shows that the temporary file used during the write was renamed
    // or removed, not left beside the target.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 1);
}

TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    CTestFolder folder;
    folder.Write("a.xml", "old");
    // A file size limit makes the write fail half-way, as a full disk would.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which by default ends the process; ignored, the
    // write instead fails with EFBIG, so WriteFileAtomically sees an ordinary error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // With a 1024-byte limit and a 4096-byte payload, the write stops after the first kilobyte of
    // the temporary file.
    limited.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    QString error;
    const bool written = WriteFileAtomically(folder.File("a.xml"), QByteArray(4096, 'x'), &error);
    // Limit and handler are restored right after the call, so nothing else in the test process
    // runs under the reduced size limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    // The failed write must leave "old" in place, and the count below shows the partial temporary
    // file was removed.
    EXPECT_EQ(folder.Read("a.xml"), "old");
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 1);
}

TEST(AtomicFile, MissingFolderFails)
{
    CTestFolder folder;
    // Parent folders are not created: a target in a missing folder fails.
    EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/a.xml"), "x"));
}

TEST(AtomicFile, PrivatePermissions)
{
    CTestFolder folder;
    // The fourth argument asks for owner-only read and write; nullptr means no error text is
    // wanted.
    ASSERT_TRUE(
        WriteFileAtomically(folder.File("secret.udl"), "Password=x", nullptr, QFile::ReadOwner | QFile::WriteOwner));
    const auto permissions = QFile::permissions(folder.File("secret.udl"));
    EXPECT_TRUE(permissions & QFile::ReadOwner);
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    // Rewriting without a wish keeps them.
    ASSERT_TRUE(WriteFileAtomically(folder.File("secret.udl"), "Password=y"));
    // A rewrite with no permissions given must carry over the owner-only bits of the replaced
    // file, not fall back to a default.
    EXPECT_EQ(QFile::permissions(folder.File("secret.udl")), permissions);
}

TEST(AtomicFile, ReadWholeFile)
{
    CTestFolder folder;
    // A NUL byte and a 0xFF byte check that the read is binary, with no text decoding or stop at
    // the NUL.
    folder.Write("b", QByteArray("\x00\xff", 2));
    EXPECT_EQ(ReadWholeFile(folder.File("b")).value(), QByteArray("\x00\xff", 2));
    EXPECT_FALSE(ReadWholeFile(folder.File("missing")).has_value());
    // With a cap: a file up to it is read, anything larger (or endless) is not.
    EXPECT_EQ(ReadWholeFile(folder.File("b"), 2).value(), QByteArray("\x00\xff", 2));
    EXPECT_FALSE(ReadWholeFile(folder.File("b"), 1).has_value());
    // /dev/zero never reaches end of file, so only the cap ends this read, which then reports no
    // value.
    EXPECT_FALSE(ReadWholeFile("/dev/zero", 4096).has_value());
}

// A copy streams from its source: an endless one is cut at the cap and leaves the old file
// and no temporary file behind.
TEST(AtomicFile, CopyStreamsAndStopsAtTheCap)
{
    CTestFolder folder;
    folder.Write("source", QByteArray(200000, 's'));
    folder.Write("a.dat", "old");
    // The cap of 200000 equals the source size exactly, so the copy is allowed.
    ASSERT_TRUE(CopyFileAtomically(folder.File("source"), folder.File("a.dat"), 200000));
    EXPECT_EQ(folder.Read("a.dat"), QByteArray(200000, 's'));

    QString error;
    // One byte under the size is refused; the endless /dev/zero below is cut at 1 MiB, and its
    // error text replaces the earlier one.
    EXPECT_FALSE(CopyFileAtomically(folder.File("source"), folder.File("a.dat"), 199999, &error));
    EXPECT_FALSE(CopyFileAtomically("/dev/zero", folder.File("a.dat"), 1 << 20, &error));
    EXPECT_TRUE(error.contains("larger than allowed")) << error.toStdString();
    EXPECT_FALSE(CopyFileAtomically(folder.File("missing"), folder.File("a.dat"), 1 << 20));
    // After three failed copies the target still holds the first copy's 200000 bytes.
    EXPECT_EQ(folder.Read("a.dat"), QByteArray(200000, 's'));
    // Two files, the source and a.dat: no temporary file survived any of the failed copies.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2);
}

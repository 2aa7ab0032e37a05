/*
 * Checks CConnectionFiles against a temporary CTestFolder: listing a folder's .udl files as bare
 * names, making names usable as file names, and creating an empty connection file. The listing
 * test also checks that the working directory is unchanged. The creation test checks the new
 * file's size and its owner-only mode through stat.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CommonFilesStrings.h"
#include "ConnectionFiles.h"
#include "TestSupport.h"

TEST(ConnectionFiles, ListsTheDataLinkFilesWithoutChangingTheWorkingDirectory)
{
    RegisterCommonFilesStrings();
    CTestFolder folder;
    for (const char* name :
         {"b.udl", "a.b.udl", "Prod 2.udl", "notes.txt", "udl", "keine Datenbankverbindung.udl", "Werk..alt.udl"})
        folder.Write(name, "");
    QDir().mkpath(folder.File("sub.udl"));
    const QString working = QDir::currentPath();

    // Three of the seven files remain, each with its suffix cut. notes.txt and udl lack the
    // suffix, sub.udl is a directory, and the two remaining files are also absent from the
    // expected list. The expected order puts a.b and b before Prod 2, so it is not plain byte
    // order.
    EXPECT_EQ(CConnectionFiles::List(folder.Path()), (QStringList{"a.b", "b", "Prod 2"}));
    EXPECT_EQ(QDir::currentPath(), working);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(CConnectionFiles::List(folder.File("missing/")).isEmpty());
}

TEST(ConnectionFiles, NamesLoseTheCharactersAFileNameCannotHold)
{
    // Each of the characters :, /, \, ? and * becomes one underscore, so the sixteen characters
    // stay sixteen.
    EXPECT_EQ(CConnectionFiles::SanitiseName("Werk:2/Halle\\3?*"), "Werk_2_Halle_3__");
    EXPECT_EQ(CConnectionFiles::SanitiseName(QString::fromUtf8("Prüfstand 1")), QString::fromUtf8("Prüfstand 1"));
}

TEST(ConnectionFiles, AnExistingConnectionIsEmptiedOnlyWhenReplacing)
{
    CTestFolder folder;
    const QString path = folder.File("Prod.udl");
    EXPECT_EQ(CConnectionFiles::CreateEmpty(path, false), CConnectionFiles::Creation::Created);
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_size, 0);
    // 0600 means read and write for the owner and nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    folder.Write("Prod.udl", "Provider=PostgreSQL;Password=geheim");
    // Without the replace flag an existing file keeps its contents; with it, the same file is
    // emptied.
    EXPECT_EQ(CConnectionFiles::CreateEmpty(path, false), CConnectionFiles::Creation::Exists);
    EXPECT_EQ(folder.Read("Prod.udl"), "Provider=PostgreSQL;Password=geheim");
    EXPECT_EQ(CConnectionFiles::CreateEmpty(path, true), CConnectionFiles::Creation::Created);
    EXPECT_EQ(folder.Read("Prod.udl"), "");

    // The parent folder does not exist, so nothing can be created.
    EXPECT_EQ(CConnectionFiles::CreateEmpty(folder.File("missing/Prod.udl"), false),
              CConnectionFiles::Creation::Failed);
}

// Message box titles are the program's name and the kind of message, taken from the
// program's own string tables as its language modules join them.

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "MessageCaption.h"
#include "ResourceStrings.h"
#include "StringModule.h"

TEST(MessageCaption, EachProgramsTitleFromItsStringTables)
{
    // The ids are each program's own (CalibrationStringIds.h, SelectionStringIds.h).
    const struct
    {
        const char* program;
        QStringList tables; // under the source folder, joined in the order of the module's build
        unsigned productId, kindId;
        const char* title;
    } cases[] = {
        {"calibration, English",
         {"calibration/strings/ostrel_en.txt", "SourceCode/CommonFiles/ReportStrings_en.txt",
          "SourceCode/CommonFiles/Scale/ScaleStrings_en.txt"},
         225,
         138,
         "OSTREL: Error"},
        {"calibration, English",
         {"calibration/strings/ostrel_en.txt", "SourceCode/CommonFiles/ReportStrings_en.txt",
          "SourceCode/CommonFiles/Scale/ScaleStrings_en.txt"},
         225,
         216,
         "OSTREL: Confirmation"},
        {"selection, German", {"selection/strings/dunmere_de.txt"}, 130, 57611, "DUNMERE: Fehler"},
        {"selection, German", {"selection/strings/dunmere_de.txt"}, 130, 57362, "DUNMERE: Achtung"},
        {"selection, English",
         {"SourceCode/CommonFiles/ReportStrings_en.txt", "selection/strings/dunmere_en.txt"},
         130,
         57362,
         "DUNMERE: Attention"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.title);
        CStringTable module;
        for (const QString& table : c.tables) {
            const std::optional<QByteArray> text = ReadWholeFile(QStringLiteral(OSR_SOURCE_DIR "/") + table);
            ASSERT_TRUE(text) << table.toStdString();
            ASSERT_TRUE(CStringModule::ParseTable(*text, module));
        }
        SetCurrentResourceModule(&module);
        EXPECT_EQ(MessageCaption(c.productId, c.kindId), QString::fromUtf8(c.title));
        EXPECT_EQ(MessageCaption(LoadResString(c.productId), LoadResString(c.kindId)), QString::fromUtf8(c.title));
        SetCurrentResourceModule(nullptr);
    }
}

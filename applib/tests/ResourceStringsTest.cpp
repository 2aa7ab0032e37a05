/*
 * LoadResString asks only the current module when one is set, so an id held only by the built-in
 * table gives "?". With no module set it asks the built-in table, and an id set to empty returns
 * empty, not "?".
 */
#include <gtest/gtest.h>

#include "ResourceStrings.h"

TEST(ResourceStrings, CurrentModuleAndMissingIds)
{
    BuiltinStringTable().Set(138, "Fehler");
    BuiltinStringTable().Set(225, "OSTREL");
    EXPECT_EQ(LoadResString(138), "Fehler");
    EXPECT_EQ(LoadResString(999999), "?");

    CStringTable english;
    english.Set(138, "Error");
    SetCurrentResourceModule(&english);
    EXPECT_EQ(LoadResString(138), "Error");
    // Only the program has it: the language module is current, so "?".
    EXPECT_EQ(LoadResString(225), "?");
    SetCurrentResourceModule(nullptr);
    EXPECT_EQ(LoadResString(225), "OSTREL");
}

TEST(ResourceStrings, AnEmptyStringIsNotMissing)
{
    BuiltinStringTable().Set(5, "");
    EXPECT_EQ(LoadResString(5), "");
}

/*
 * Checks that a Variant keeps the type tag it was made with, so equal numbers under different tags
 * compare unequal, and that the HRESULT codes and the success and failure tests give the expected
 * values.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "HResult.h"
#include "Variant.h"

TEST(Variant, KeepsTheTagAsGiven)
{
    EXPECT_EQ(Variant().vt(), VT_EMPTY);
    EXPECT_EQ(Variant::FromI4(5).vt(), VT_I4);
    EXPECT_EQ(Variant::FromInt(5).vt(), VT_INT);
    EXPECT_NE(Variant::FromI4(5), Variant::FromInt(5));
    EXPECT_EQ(Variant::FromBool(1).boolVal(), 1);
    EXPECT_EQ(Variant::FromBool(VARIANT_TRUE).boolVal(), -1);
    EXPECT_EQ(Variant::FromBytes("ab").vt(), VT_ARRAY | VT_UI1);
    // Two NaN values compare equal as Variants, unlike plain doubles.
    EXPECT_EQ(Variant::FromDouble(NAN), Variant::FromDouble(NAN));
}

TEST(HResult, CodesAndTests)
{
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_ABORT), 0x80004004u);
    EXPECT_TRUE(SUCCEEDED(7));
    EXPECT_TRUE(FAILED(CORE_E_DATABASE_INCOMPLETE));
    EXPECT_EQ(HRESULT_FROM_WIN32(2), MakeHResult(0x80070002u));
}

/*
 * Pins the exact version text, so a version change must be made here too.
 */
#include "MpegInfo/Version.h"
#include <gtest/gtest.h>

TEST(Version, IsTheLibraryName)
{
    EXPECT_EQ(MpegInfoVersion(), "MpegInfo 1.8");
}

#include "Resources.h"

#include <gtest/gtest.h>

TEST(Resources, EmbeddedPictureLoadsByName)
{
    ASSERT_TRUE(HasResource("programicon"));
    const wxImage icon = LoadResourceImage("programicon");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(icon.GetHeight(), 32);
}

TEST(Resources, UnknownNameGivesInvalidImage)
{
    EXPECT_FALSE(HasResource("nosuchpicture"));
    EXPECT_FALSE(LoadResourceImage("nosuchpicture").IsOk());
    EXPECT_FALSE(HasResource("programicon.png")) << "names are given without extension";
}

/*
 * Checks that pictures looked up by name through HasResource and LoadResourceImage load at 32 by
 * 32 pixels, that unknown names give an image that is not ok, and that names match in any letter
 * case but only whole, without an extension.
 */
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

TEST(Resources, NamesIgnoreLetterCaseButNotLength)
{
    for (const char* name : {"PROGRAMICON", "ProgramIcon", "programIcon"}) {
        EXPECT_TRUE(HasResource(name)) << name;
        const wxImage icon = LoadResourceImage(name);
        ASSERT_TRUE(icon.IsOk()) << name;
        EXPECT_EQ(icon.GetSize(), wxSize(32, 32)) << name;
    }
    // "programiconbmp" is another picture; its prefix names none.
    EXPECT_EQ(LoadResourceImage("PROGRAMICONBMP").GetSize(), wxSize(32, 32));
    // Each name is a shortened prefix, a longer name, the empty name or a name with an extension,
    // so none may match.
    for (const char* name : {"PROGRAMICO", "programiconb", "", "PROGRAMICON.PNG"})
        EXPECT_FALSE(HasResource(name)) << name;
}

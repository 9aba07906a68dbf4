// The check at start: each native function the running toolkit lacks is
// named, and every one the program and its window tests call is there.
#include "NativeToolkit.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <cstddef>

TEST(NativeToolkit, TheCheckNamesEachFunctionNotFoundInItsOrder)
{
    const NativeFunctionOf<void()> absent{"pointry_no_such_function"};
    const NativeFunctionOf<int(int)> alsoAbsent{"pointry_nor_this_one"};
    const NativeFunctionOf<std::size_t(const char*)> present{"strlen"};
    const NativeFunction* const some[] = {&absent, &present, &alsoAbsent};
    EXPECT_EQ(MissingNativeFunctions(some), "pointry_no_such_function, pointry_nor_this_one");
    const NativeFunction* const found[] = {&present};
    EXPECT_EQ(MissingNativeFunctions(found), "");
    EXPECT_EQ(present("four"), 4u);
}

#ifdef __WXGTK3__
TEST(NativeToolkit, TheToolkitHasEveryFunctionTheProgramAndItsTestsCall)
{
    EXPECT_EQ(MissingNativeFunctions(native::programFunctions), "");
    EXPECT_EQ(MissingNativeFunctions(native::windowTestFunctions), "");
}
#endif

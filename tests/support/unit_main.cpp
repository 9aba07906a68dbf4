// Entry of the pure tests: the toolkit is initialised without a display, so
// strings, colours, file names and streams work.
#include "AssertHandler.h"

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // Take the locale from the environment, as the toolkit does in the program,
    // so that a comma-decimal locale shows up in number handling.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        fprintf(stderr, "cannot initialise the toolkit\n");
        return 1;
    }
    InstallTestAssertHandler();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}

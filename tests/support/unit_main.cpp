// Entry of the pure tests: the toolkit is initialised without a display, so
// strings, colours, file names and streams work.
#include "AssertHandler.h"

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // Take the locale from the environment, as the toolkit does in the program,
    // so that a comma-decimal locale shows up in number handling.
    const char* locale = std::setlocale(LC_ALL, "");
    // The comma-decimal run is worth nothing under "C": say so and fail.
    if (std::getenv("POINTRY_EXPECT_DECIMAL_COMMA") &&
        (!locale || std::string(std::localeconv()->decimal_point) != ",")) {
        const char* wanted = std::getenv("LC_ALL");
        fprintf(stderr,
                "the comma-decimal locale %s did not take effect (decimal point \"%s\"); "
                "generate it (scripts/install-deps.sh does so as root)\n",
                wanted ? wanted : "(LC_ALL unset)", std::localeconv()->decimal_point);
        return 1;
    }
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

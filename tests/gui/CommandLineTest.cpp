// The program's command line, run as a subprocess of the real program, and
// the start file it names.
#include "MainApp.h"
#include "MainFrameTestSupport.h"
#include "ProgramRunSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/utils.h>

#include <string>
#include <vector>

namespace {
// The line the usage text must begin with.
const char* const kUsageLogo = "Pointry-Sync version 2.3 by Pellomar Software";

// The line of the usage text that follows the toolkit's own messages, if any.
bool HasUsageLogoLine(const std::string& errors)
{
    // Requires the logo followed by a newline, and "Usage: " anywhere in the error output.
    return errors.find(std::string(kUsageLogo) + "\n") != std::string::npos &&
           errors.find("Usage: ") != std::string::npos;
}
} // namespace

TEST(CommandLine, HelpAndErrorsPrintUsageAndEndWithoutWindow)
{
    struct Case
    {
        std::vector<std::string> args;
        bool display;
    };
    const Case cases[] = {
        {{"-h"}, true},         {{"--help"}, true}, {{"-x"}, true}, {{"--nonsense"}, true},
        {{"one", "two"}, true}, {{"-h"}, false},    {{"--help"}, false},
    };
    for (const Case& c : cases) {
        // Runs the real program with the given arguments, a time limit of 20000 and with or
        // without a display.
        const RunResult run = RunProgram(c.args, 20000, c.display);
        SCOPED_TRACE(c.args[0] + (c.display ? "" : " (no display)"));
        ASSERT_TRUE(run.exited) << "the program kept running";
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(HasUsageLogoLine(run.errors)) << run.errors;
        if (c.display) {
            // The logo is the first line; the parser's own error text is not shown.
            EXPECT_EQ(run.errors.rfind(kUsageLogo, 0), 0u) << run.errors;
            // "nknown" catches both "Unknown" and "unknown".
            EXPECT_EQ(run.errors.find("nknown"), std::string::npos) << run.errors;
            EXPECT_EQ(run.errors.find("Unexpected"), std::string::npos) << run.errors;
        }
    }
}

TEST(CommandLine, MissingStartFileStartsTheProgram)
{
    ScopedHome home;
    TempDir dir;
    // Still running after the splash: it opened its window instead of ending.
    const RunResult run = RunProgram({(dir.path() + "/missing.syncora").ToStdString()}, 4000);
    EXPECT_FALSE(run.exited) << "status " << run.status << ": " << run.errors;
}

TEST(CommandLine, StartFileIsMadeAbsoluteOrDropped)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("map.syncora"), "x\n"));
    const wxString previous = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(dir.path()));

    struct Case
    {
        std::vector<std::string> args;
        bool ok;
        wxString startFile;
    };
    const wxString absolute = wxFileName(dir.Path("map.syncora")).GetFullPath();
    const Case cases[] = {
        {{}, true, ""},
        {{"map.syncora"}, true, absolute},
        {{"./sub/../map.syncora"}, true, absolute},
        {{absolute.ToStdString()}, true, absolute},
        {{"missing.syncora"}, true, ""},
        {{"-h"}, false, ""},
        {{"a", "b"}, false, ""},
    };
    // The sub folder must exist for "./sub/../map.syncora" to resolve to the same file.
    wxMkdir(dir.Path("sub"));
    for (const Case& c : cases) {
        // argv[0] is the program's name and the array ends with a null pointer, as main receives
        // it.
        std::vector<wxString> texts{"Pointry-Sync"};
        for (const std::string& a : c.args)
            texts.push_back(wxString::FromUTF8(a));
        std::vector<wxChar*> argv;
        for (wxString& t : texts)
            argv.push_back(const_cast<wxChar*>(t.wc_str()));
        argv.push_back(nullptr);
        // "unchanged" must be overwritten in every case, with an empty name when the file is
        // missing or the parse fails.
        wxString startFile = "unchanged";
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        EXPECT_EQ(MainApp::ParseCommandLine(static_cast<int>(texts.size()), argv.data(), startFile),
                  c.ok);
        EXPECT_EQ(startFile, c.startFile);
    }
    // Restores the working directory for the tests that follow.
    wxSetWorkingDirectory(previous);
}

// Entry of the window tests: the program's application object on the test's
// own display, with every image handler and an active event loop.
#include "AssertHandler.h"
#include "MainApp.h"
#include "NativeToolkit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// The program's application object, for what it does around every event
// handler; the windows are made by the tests.
class TestApp : public MainApp
{
public:
    bool Initialize(int& argc, wxChar** argv) override { return wxApp::Initialize(argc, argv); }
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS(); // listing needs no display
    // The toolkit keeps the user's data and cache folders from its first look
    // at HOME (a test's own, gone by the time GTK writes its recently used
    // files at idle and at exit): they lie in a folder of this run instead,
    // removed once the toolkit has ended.
    auto toolkitHome = std::make_unique<TempDir>();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(name, toolkitHome->path().utf8_str(), 1);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    int result = 1;
    // The program's check at start, with the functions only the tests call.
    const std::string missing = MissingNativeFunctions(native::windowTestFunctions);
    if (!missing.empty())
        fprintf(stderr, "the toolkit lacks %s\n", missing.c_str());
    else if (wxTheApp->CallOnInit()) {
        wxInitAllImageHandlers();
        InstallTestAssertHandler();
        MessageBoxWatch::Install();
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    toolkitHome.reset();
    return result;
}

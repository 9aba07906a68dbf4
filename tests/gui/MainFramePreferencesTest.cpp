// The preferences file of the main window: read when the window is built,
// written only when it closes, under a temporary HOME.
#include "MainFrameTestSupport.h"
#include "PlatformServices.h"

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The fixture swaps in a recording notifier and the application name the preferences path is built
// from; TearDown runs the base teardown first, so the recording notifier and the name stay in
// place while it runs, and only then puts both back.
class MainFramePreferencesTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // InstallNotifier hands back the notifier it replaces, which TearDown installs again.
        previousNotifier = InstallNotifier(&notifier);
        // The toolkit names the preferences folder after the application.
        previousAppName = wxTheApp->GetAppName();
        wxTheApp->SetAppName("Pointry-Sync");
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        InstallNotifier(previousNotifier);
        wxTheApp->SetAppName(previousAppName);
    }

    static wxString File()
    {
        // The path is computed anew on each call, so it follows a HOME changed during a test; with
        // the subdirectory flag it ends in "/.Pointry-Sync/Pointry-Sync.conf", as the first test
        // checks.
        return wxFileConfig::GetLocalFileName("Pointry-Sync", wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR);
    }
    void Store(const std::string& text)
    {
        // The folder may not exist yet on a fresh HOME, so the whole chain is made first; a failed
        // ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(File()).GetPath(), wxS_DIR_DEFAULT,
                                      wxPATH_MKDIR_FULL));
        ASSERT_TRUE(WriteFileBytes(File(), text));
    }
    // Closes the window the way the toolkit does when the close cannot be refused.
    void CloseWindow()
    {
        // Forcing the close means no handler can veto it, and the window is destroyed only while
        // queued events are processed, after which the frame pointer reads null.
        frame->Close(true);
        PumpEvents();
        ASSERT_FALSE(frame) << "the window is destroyed";
    }
    // The stored file read back through the toolkit's own reader.
    std::unique_ptr<wxFileConfig> Stored()
    {
        // Parsing a copy of the bytes from a string stream gives a reader detached from the file,
        // so nothing it does touches the stored file.
        wxStringInputStream text(wxString::FromUTF8(ReadFileBytes(File())));
        return std::make_unique<wxFileConfig>(text);
    }
    std::vector<wxString> Notices() const
    {
        std::vector<wxString> texts;
        for (const auto& note : notifier.notes)
            texts.push_back(note.message);
        return texts;
    }

    RecordingNotifier notifier;
    Notifier* previousNotifier = nullptr;
    wxString previousAppName;
};

// Only the group's own entries are listed, not its subgroups, so "/Recent" yields nine file keys
// without "RecentSettings"; sorting removes any dependence on the order the writer used, and
// resetting the path to the root leaves later reads unaffected.
std::vector<wxString> Entries(wxFileConfig& config, const wxString& group)
{
    std::vector<wxString> names;
    config.SetPath(group);
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstEntry(name, index); more; more = config.GetNextEntry(name, index))
        names.push_back(name);
    config.SetPath("/");
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(MainFramePreferencesTest, FirstRunWritesTheFoldersWindowAndBothHistories)
{
    // Precondition: the fresh HOME holds no preferences, which is what makes this a first run.
    ASSERT_FALSE(wxFileName::FileExists(File()));
    Make();
    PumpEvents();
    EXPECT_TRUE(frame->maximised) << "no file: the first run opens maximised";
    // Not even the folder exists yet: building and showing the window writes nothing.
    EXPECT_FALSE(wxFileName::DirExists(wxFileName(File()).GetPath())) << "nothing before the close";
    const wxString documents = wxStandardPaths::Get().GetAppDocumentsDir();
    EXPECT_EQ(frame->lastPath, documents);
    const wxSize size = frame->GetSize();
    // Read while the window still exists; LAST_X and LAST_Y are expected only when the window is
    // not maximised at the close.
    const bool maximisedAtClose = frame->IsMaximized();
    CloseWindow();

    EXPECT_TRUE(File().EndsWith("/.Pointry-Sync/Pointry-Sync.conf")) << File();
    ASSERT_TRUE(wxFileName::FileExists(File()));
    auto stored = Stored();
    std::vector<wxString> init = {"LAST_PATH", "SET_PATH", "IMAGE_PATH", "MAX"};
    if (!maximisedAtClose) {
        init.push_back("LAST_X");
        init.push_back("LAST_Y");
    }
    std::sort(init.begin(), init.end());
    EXPECT_EQ(Entries(*stored, "/INIT"), init);
    EXPECT_EQ(stored->Read("/INIT/LAST_PATH", "?"), documents);
    EXPECT_EQ(stored->Read("/INIT/SET_PATH", "?"), documents);
    EXPECT_EQ(stored->Read("/INIT/IMAGE_PATH", "?"), documents);
    // The default is the opposite of the expected value, so a missing key fails instead of passing
    // by chance.
    EXPECT_EQ(stored->ReadBool("/INIT/MAX", !maximisedAtClose), maximisedAtClose);
    if (!maximisedAtClose) {
        EXPECT_EQ(stored->ReadLong("/INIT/LAST_X", 0), size.x);
        EXPECT_EQ(stored->ReadLong("/INIT/LAST_Y", 0), size.y);
    }
    // Each history always writes nine keys; on a first run all are empty, as the check on file1
    // shows.
    const std::vector<wxString> nine = {"file1", "file2", "file3", "file4", "file5",
                                        "file6", "file7", "file8", "file9"};
    EXPECT_EQ(Entries(*stored, "/Recent"), nine);
    EXPECT_EQ(Entries(*stored, "/Recent/RecentSettings"), nine);
    EXPECT_EQ(stored->Read("/Recent/file1", "?"), "");
    EXPECT_TRUE(notifier.notes.empty());
    // Booleans are written as 1 and 0.
    const std::string text = ReadFileBytes(File());
    EXPECT_NE(text.find(maximisedAtClose ? "MAX=1" : "MAX=0"), std::string::npos) << text;
}

TEST_F(MainFramePreferencesTest, StoredPreferencesRestoreSizeAndFolders)
{
    TempDir folders;
    const wxString points = folders.Path("points"), sync = folders.Path("sync");
    ASSERT_TRUE(wxFileName::Mkdir(points));
    ASSERT_TRUE(wxFileName::Mkdir(sync));
    // The minimum comes from a window made before any file is stored and then thrown away, so it
    // is the window's own fitted minimum.
    wxSize minimum;
    {
        MainFrame* fitted = Make();
        minimum = fitted->GetMinSize();
        Discard();
    }
    // A stored size below the window's minimum gives the minimum.
    for (const wxSize stored : {wxSize(1250, 900), wxSize(900, 700)}) {
        // The pictures folder was removed since: its nearest existing parent.
        Store("[INIT]\nLAST_PATH=" + std::string(points.utf8_str()) + "\nSET_PATH=" +
              std::string(sync.utf8_str()) + "\nIMAGE_PATH=" +
              std::string(folders.Path("gone/deeper").utf8_str()) +
              wxString::Format("\nMAX=0\nLAST_X=%d\nLAST_Y=%d\n", stored.x, stored.y).ToStdString());
        MainFrame* window = Make();
        EXPECT_EQ(window->lastPath, points);
        EXPECT_EQ(window->settingsPath, sync);
        // "gone/deeper" does not exist and neither does "gone", so the folder falls back two
        // levels to the temporary folder itself.
        EXPECT_EQ(window->imagePath, folders.path());
        EXPECT_FALSE(window->maximised);
        // Taking the larger value per axis makes the expectation hold whether a stored size is
        // above or below the minimum: 900×700 against a larger minimum gives the minimum on that
        // axis.
        EXPECT_EQ(window->GetSize(),
                  wxSize(std::max(stored.x, minimum.x), std::max(stored.y, minimum.y)));
        const wxRect screen = wxDisplay(0u).GetClientArea();
        const wxRect placed = window->GetRect();
        // Two pixels of slack covers the rounding when halving odd widths and heights.
        EXPECT_NEAR(placed.x + placed.width / 2, screen.x + screen.width / 2, 2) << "centred";
        EXPECT_NEAR(placed.y + placed.height / 2, screen.y + screen.height / 2, 2) << "centred";
        window->Show();
        PumpEvents();
        EXPECT_FALSE(window->IsMaximized());
        // The first show measures the fields anew, which can raise the minimum.
        const wxSize shownMinimum = window->GetMinSize();
        EXPECT_GE(shownMinimum.x, minimum.x);
        EXPECT_GE(shownMinimum.y, minimum.y);
        EXPECT_EQ(window->GetSize(),
                  wxSize(std::max(stored.x, shownMinimum.x), std::max(stored.y, shownMinimum.y)));
        Discard();
    }
}

TEST_F(MainFramePreferencesTest, AStalledRememberedFolderDoesNotHoldTheStart)
{
    TempDir folders;
    const wxString share = folders.Path("share"), points = folders.Path("points");
    ASSERT_TRUE(wxFileName::Mkdir(share));
    ASSERT_TRUE(wxFileName::Mkdir(points));
    const wxString onShare = share + "/maps";
    Store("[INIT]\nLAST_PATH=" + std::string(onShare.utf8_str()) +
          "\nSET_PATH=" + std::string(points.utf8_str()) +
          "\nIMAGE_PATH=" + std::string(folders.Path("gone/deeper").utf8_str()) + "\n");
    // The share's server never answers while the window is made.
    ScopedStalledFolder stalled(share);
    MainFrame* window = Make();
    // At least one lookup of the stalled share shows the start did try the folder and did not wait
    // for it.
    EXPECT_GE(stalled.Asked(), 1);
    // Kept as stored: the chooser looks for it again, with its own limit.
    EXPECT_EQ(window->lastPath, onShare);
    // The other folders are looked for as before.
    EXPECT_EQ(window->settingsPath, points);
    EXPECT_EQ(window->imagePath, folders.path());
    Discard();
}

TEST_F(MainFramePreferencesTest, MissingOrEmptyKeysKeepTheDefaults)
{
    TempDir folders;
    const wxString documents = wxStandardPaths::Get().GetAppDocumentsDir();
    struct Case
    {
        const char* what;
        std::string init;
        wxString lastPath;
    };
    // Each case stores only some usable keys; every key that is absent, empty or unparsable must
    // give the same value as a first run, with the window maximised.
    const Case cases[] = {
        {"only the points folder", "LAST_PATH=" + std::string(folders.path().utf8_str()) + "\n",
         folders.path()},
        {"empty folder texts", "LAST_PATH=\nSET_PATH=\nIMAGE_PATH=\n", documents},
        {"not a boolean or number", "MAX=perhaps\nLAST_X=wide\nLAST_Y=\n", documents},
    };
    for (const Case& c : cases) {
        Store("[INIT]\n" + c.init);
        ScopedLogRecorder log;
        MainFrame* window = Make();
        EXPECT_EQ(window->lastPath, c.lastPath) << c.what;
        EXPECT_EQ(window->settingsPath, documents) << c.what;
        EXPECT_EQ(window->imagePath, documents) << c.what;
        EXPECT_TRUE(window->maximised) << c.what;
        // The message after << is evaluated only on failure, when entries are present, so front()
        // is never called on an empty list.
        EXPECT_TRUE(log.entries().empty()) << c.what << ": " << log.entries().front().text;
        Discard();
    }
}

TEST_F(MainFramePreferencesTest, HistoriesAreWrittenMostRecentFirstWithEmptyTails)
{
    MainFrame* window = Make();
    for (const char* name : {"/maps/a.kml", "/maps/b.gpx", "/maps/c.pointry"})
        window->pointsHistory->AddFileToHistory(name);
    for (const char* name : {"/sync/old.syncora", "/sync/new.syncora"})
        window->settingsHistory->AddFileToHistory(name);
    CloseWindow();
    auto stored = Stored();
    const std::vector<wxString> points = {"/maps/c.pointry", "/maps/b.gpx", "/maps/a.kml", "", "", "",
                                          "", "", ""};
    const std::vector<wxString> settings = {"/sync/new.syncora", "/sync/old.syncora", "", "", "", "",
                                            "", "", ""};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(stored->Read(wxString::Format("/Recent/file%d", i + 1), "?"), points[i]) << i;
        EXPECT_EQ(stored->Read(wxString::Format("/Recent/RecentSettings/file%d", i + 1), "?"),
                  settings[i])
            << i;
    }
    // The next start reads both back into the File menu's histories.
    MainFrame* again = Make();
    ASSERT_EQ(again->pointsHistory->GetCount(), 3u);
    EXPECT_EQ(again->pointsHistory->GetHistoryFile(0), "/maps/c.pointry");
    ASSERT_EQ(again->settingsHistory->GetCount(), 2u);
    EXPECT_EQ(again->settingsHistory->GetHistoryFile(1), "/sync/old.syncora");
}

TEST_F(MainFramePreferencesTest, TheFileIsUntouchedUntilTheClose)
{
    TempDir folders;
    const std::string before = "[INIT]\nLAST_PATH=" + std::string(folders.path().utf8_str()) +
                               "\nMAX=0\nLAST_X=900\nLAST_Y=700\n";
    Store(before);
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    window->lastPath = "/";
    window->pointsHistory->AddFileToHistory("/maps/new.kml");
    PumpEvents();
    // Changes made after the window is shown, with events processed, leave the stored bytes
    // exactly as stored; only the close writes them.
    EXPECT_EQ(ReadFileBytes(File()), before);
    CloseWindow();
    auto stored = Stored();
    EXPECT_EQ(stored->Read("/INIT/LAST_PATH", "?"), "/");
    EXPECT_EQ(stored->Read("/Recent/file1", "?"), "/maps/new.kml");
}

TEST_F(MainFramePreferencesTest, AFolderThatCannotBeMadeGivesE2AndWritesNothing)
{
    // Only the last folder level is made: under a missing home it cannot be.
    const wxString missingHome = home.path() + "/no-such-home";
    // The save makes only the last folder level, ".Pointry-Sync", under HOME, so with HOME itself
    // missing the folder cannot be made and nothing is written.
    setenv("HOME", missingHome.utf8_str(), 1);
    Make();
    CloseWindow();
    EXPECT_EQ(Notices(), std::vector<wxString>{"Unable to save preferences. (E2)"});
    ASSERT_EQ(notifier.notes.size(), 1u);
    // The one notice is a warning, and the missing HOME has not been made.
    EXPECT_EQ(notifier.notes[0].flags, wxICON_WARNING);
    EXPECT_FALSE(wxFileName::DirExists(missingHome));
}

TEST_F(MainFramePreferencesTest, AFailedWriteGivesE1AndKeepsTheOldFile)
{
    TempDir folders;
    const std::string before = "[INIT]\nLAST_PATH=" + std::string(folders.path().utf8_str()) + "\n";
    Store(before);
    MainFrame* window = Make();
    // The folder is changed so that the close has something new to write.
    window->lastPath = "/";
    {
        ScopedSaveFailure failing(0);
        CloseWindow();
    }
    // The system's reason follows on a line of its own.
    EXPECT_EQ(Notices(), std::vector<wxString>{"Unable to save preferences. (E1)\n" +
                                               FullDiskReason()});
    EXPECT_EQ(ReadFileBytes(File()), before) << "the old file stays whole";
    // Without a notification service the same notice comes as a warning.
    notifier.notes.clear();
    // With the notifier reporting that it cannot show notices, the same text goes to the log as a
    // warning instead.
    notifier.shows = false;
    window = Make();
    window->lastPath = "/";
    ScopedLogRecorder log;
    {
        ScopedSaveFailure failing(0, true);
        CloseWindow();
    }
    EXPECT_EQ(log.Warnings(), std::vector<wxString>{"Unable to save preferences. (E1)\n" +
                                                    FullDiskReason()});
    EXPECT_EQ(ReadFileBytes(File()), before);
}

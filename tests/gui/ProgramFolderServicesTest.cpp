// The desktop services on a real display with the files the build put
// beside the program: the HTML help book, the notification popup and the
// high-resolution world picture.
#include "FlatMap.h"
#include "PanelTestSupport.h"
#include "PlatformServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>

#include <map>
#include <vector>

namespace {

// Collects the help frames among the toolkit's top-level windows, leaving out any already being
// deleted, so a frame that was closed but not yet destroyed by the event loop does not count as a
// shown help window.
std::vector<wxHtmlHelpFrame*> HelpFrames()
{
    std::vector<wxHtmlHelpFrame*> frames;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxHtmlHelpFrame*>(window))
            if (!frame->IsBeingDeleted())
                frames.push_back(frame);
    return frames;
}

// Keeps only the part of the opened page's location after its last colon, so the tests can compare
// bare file names such as "amg.html" whatever archive prefix the help viewer puts in front of
// them.
wxString OpenedPage(wxHtmlHelpFrame* frame)
{
    return frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().AfterLast(':');
}

// A help service on the built book; quits and lets its windows go at the end.
struct HelpFixture : ::testing::Test
{
    std::unique_ptr<HelpService> help = CreateHelpService();
    // Quits the service before releasing it and then pumps events, so any help frame it opened is
    // closed and destroyed before the next test counts the top-level windows.
    ~HelpFixture() override
    {
        help->Quit();
        help.reset();
        PumpEvents();
    }
    bool OpenBuiltBook() { return help->Open(BuiltProgramFile("Pointry-Sync")); }
};

} // namespace

TEST_F(HelpFixture, EverySectionOpensItsOwnPage)
{
    ScopedLogRecorder log;
    ASSERT_TRUE(OpenBuiltBook());
    // Loading the book alone must create no frame; a window appears only on the first display
    // call.
    EXPECT_TRUE(HelpFrames().empty()) << "opening the book shows nothing yet";
    const std::map<int, wxString> pages = {
        {1, "main.html"},          {2, "licence.html"},    {4, "newpoint.html"},
        {5, "majorcity.html"},     {6, "locationfile.html"}, {7, "circle.html"},
        {8, "amg.html"},           {9, "syncpoint.html"},  {10, "labellast.html"},
        {11, "maptype.html"},      {12, "threepoint.html"}, {13, "syncquery.html"},
        {14, "globeview.html"},    {15, "satellite.html"},
    };
    // Every section is shown in turn. The frame count must stay at one after each call, so the
    // service has to reuse its window instead of opening another for each section.
    for (const auto& [section, page] : pages) {
        EXPECT_TRUE(help->DisplaySection(section)) << section;
        PumpEvents();
        const auto frames = HelpFrames();
        ASSERT_EQ(frames.size(), 1u) << "one help window for every section";
        EXPECT_EQ(OpenedPage(frames[0]), page) << section;
    }
    ASSERT_TRUE(help->DisplaySection(7));
    wxHtmlHelpFrame* frame = HelpFrames().at(0);
    EXPECT_EQ(frame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle(), "Add Distance Circle");
    // The frame is sized and then awaited on screen before it is painted, so the saved screenshot
    // holds the rendered page and not an empty window.
    frame->SetSize(900, 640);
    ASSERT_TRUE(WaitUntil([&] { return frame->IsShownOnScreen(); }));
    PaintNow(frame);
    EXPECT_TRUE(SaveWindowPng(frame, ScreenshotPath("help-distance-circle")));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(HelpFixture, MinusOneAndTheContentsShowTheContentsPage)
{
    ASSERT_TRUE(OpenBuiltBook());
    EXPECT_TRUE(help->DisplaySection(-1));
    ASSERT_EQ(HelpFrames().size(), 1u);
    EXPECT_EQ(OpenedPage(HelpFrames()[0]), "index.html");
    // The toolkit numbers the book's own entry 0: its start page.
    EXPECT_TRUE(help->DisplaySection(2));
    EXPECT_TRUE(help->DisplaySection(0));
    EXPECT_EQ(OpenedPage(HelpFrames()[0]), "index.html");
    // Another page is shown first, so that DisplayContents has to switch back to index.html rather
    // than find it already open.
    EXPECT_TRUE(help->DisplaySection(12));
    EXPECT_TRUE(help->DisplayContents());
    EXPECT_EQ(OpenedPage(HelpFrames()[0]), "index.html");
}

TEST_F(HelpFixture, AnUnknownSectionLeavesNoHelpWindow)
{
    ScopedLogRecorder log;
    ASSERT_TRUE(OpenBuiltBook());
    // None of these numbers is in the section map above. Each must return false and open no
    // window, whether it is negative or past the highest section.
    for (const int section : {3, 16, 99, -2}) {
        EXPECT_FALSE(help->DisplaySection(section)) << section;
        PumpEvents();
        EXPECT_TRUE(HelpFrames().empty()) << section;
    }
    // With a window open, an unknown section leaves the page shown.
    ASSERT_TRUE(help->DisplaySection(8));
    EXPECT_FALSE(help->DisplaySection(16));
    ASSERT_EQ(HelpFrames().size(), 1u);
    EXPECT_EQ(OpenedPage(HelpFrames()[0]), "amg.html");
    // Unlike the first test, this one requires that nothing at all is logged, not only that there
    // are no errors or warnings.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(HelpFixture, WithoutABookNothingOpens)
{
    ScopedLogRecorder log;
    TempDir dir;
    // A book file that is not an archive, next to a path with no file at all, covers both an
    // unreadable and a missing book. Both opens must fail, and the display calls that follow then
    // return false.
    ASSERT_TRUE(WriteFileBytes(dir.Path("Broken.htb"), "not a zip archive"));
    EXPECT_FALSE(help->Open(dir.Path("Missing")));
    EXPECT_FALSE(help->Open(dir.Path("Broken")));
    EXPECT_FALSE(help->DisplaySection(1));
    EXPECT_FALSE(help->DisplaySection(-1));
    EXPECT_FALSE(help->DisplayContents());
    PumpEvents();
    EXPECT_TRUE(HelpFrames().empty());
    EXPECT_TRUE(log.Errors().empty()) << "a missing help book is not reported";
}

TEST_F(HelpFixture, QuitClosesTheHelpWindow)
{
    ASSERT_TRUE(OpenBuiltBook());
    ASSERT_TRUE(help->DisplaySection(1));
    ASSERT_EQ(HelpFrames().size(), 1u);
    help->Quit();
    PumpEvents();
    EXPECT_TRUE(HelpFrames().empty());
}

TEST(DesktopNotifier, WithoutANotificationServiceFailsQuietly)
{
    ScopedLogRecorder log;
    HostPtr host(new PanelHost);
    std::unique_ptr<Notifier> notifier = CreateNotifier();
    // No notification daemon runs on the test display.
    EXPECT_FALSE(notifier->Notify("Pointry-Sync", "Unable to save preferences. (E1)",
                                  wxICON_WARNING, 5, host.get()));
    EXPECT_FALSE(notifier->Notify("Pointry-Sync", "Hires map not found, using lores map.",
                                  wxICON_INFORMATION, 5, host.get()));
    // Close is called once while the parent host exists and again after the host has been
    // released; neither call may log anything.
    notifier->Close();
    host.reset();
    notifier->Close(); // the parent is gone
    notifier.reset();
    PumpEvents();
    EXPECT_TRUE(log.entries().empty());
}

TEST(BigBlueMarble, LoadsAsTheFullSizeJpegAndZoomsTheWorldMap)
{
    const wxString path = BuiltProgramFile("BigBlueMarble.jpg");
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(path, wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(picture.GetSize(), wxSize(2048, 1024));
    const wxBitmap bitmap(picture);

    HostPtr host(new PanelHost(wxSize(1000, 800)));
    auto* map = new FlatMap(host.get());
    map->SetSize(640, 480);
    map->InitBuffer();
    // Without the picture the world map does not zoom.
    bool zoom = true;
    double lat = 48.9, lon = 2.3;
    map->SetZoom(zoom, lat, lon);
    EXPECT_FALSE(zoom);

    // The field takes a non-const pointer, so const is cast away. The bitmap is declared before
    // the host, so it is destroyed after the host and the map that sits in it.
    map->mapPicture = const_cast<wxBitmap*>(&bitmap);
    zoom = true;
    lat = 48.9;
    lon = 2.3;
    map->SetZoom(zoom, lat, lon);
    ASSERT_TRUE(zoom);
    // With the 2048 by 1024 picture and a 640 by 480 panel, zooming crops a 640 by 480 region.
    // Each panel pixel then shows one picture pixel, offset by (cropX, cropY).
    EXPECT_EQ(wxSize(map->cropW, map->cropH), wxSize(640, 480)) << "one picture pixel per pixel";
    EXPECT_NEAR(lon, 2.3, 0.2);
    map->showEquator = false;
    map->DrawMap();
    const wxImage shown = map->GetBufferImage();
    // Panel pixel (p.x, p.y) must equal picture pixel (cropX + p.x, cropY + p.y) at two corners
    // and the centre. The equator is hidden first, so no line is drawn over the picture there.
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(320, 240), wxPoint(638, 478)}) {
        const int sx = map->cropX + p.x, sy = map->cropY + p.y;
        EXPECT_TRUE(IsColour(shown, p.x, p.y, picture.GetRed(sx, sy), picture.GetGreen(sx, sy),
                             picture.GetBlue(sx, sy)))
            << p.x << "," << p.y;
    }
}

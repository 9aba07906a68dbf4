// Tracing on the two panels: presses turned into positions and traced
// points with their pixel twins, breaks, the "Contour:" altitude, the right
// press zoom, presses off the picture, and rebuilding the image points.
#include "MainFrameTraceSupport.h"

#include "CWorld.h"
#include "NumericHelpers.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <cmath>
#include <optional>

struct TracingTest : FrameFixture
{
    // Makes the window as low as it goes, so a wide pane leaves a margin
    // beside the picture; sash counts from the left (negative: from the right).
    void LowWindow(int sash);
};

TEST_F(TracingTest, MapOnlyPressesAddVerticesWithoutTwins)
{
    frame->contourField->ChangeValue("250"); // hidden in this mode: not read
    PressMap(10, 20);
    PressMap(-30.5, 150);
    ASSERT_EQ(frame->traceList.size(), 2u);
    const MapPoint& first = frame->traceList.front();
    EXPECT_NEAR(first.lat, 10, 0.5);
    EXPECT_NEAR(first.lon, 20, 0.5);
    EXPECT_EQ(first.lat, frame->lineStartLat);
    EXPECT_EQ(first.alt, NoAltitude);
    EXPECT_EQ(first.type, MapPointType::Vertex);
    EXPECT_EQ(first.label, "");
    EXPECT_EQ(first.colour, wxColour(255, 0, 0));
    EXPECT_EQ(first.altMode, AltitudeMode::Absolute);
    EXPECT_EQ(frame->traceList.back().lat, frame->currentLat);
    EXPECT_EQ(frame->latField->GetValue(), FormatTrimmed(frame->currentLat, 6));
    EXPECT_TRUE(frame->imagePointList.empty());
    EXPECT_TRUE(frame->traceModified());
    EXPECT_TRUE(frame->hasTracePoints());
    EXPECT_FALSE(frame->newLine);
    EXPECT_EQ(frame->linePointCount, 2);

    // The image panel ignores every press in this mode.
    frame->currentX = 7;
    PressImage(100, 100);
    PressImage(100, 100, true);
    EXPECT_EQ(frame->currentX, 7);
    EXPECT_EQ(frame->traceList.size(), 2u);
}

TEST_F(TracingTest, TracePressesOnBothPanelsAddPointsAndTwins)
{
    StartSyncedTrace();
    frame->redoList.push_back(MapPoint());
    // On the image: the sync gives the position; the fixture puts pixel
    // (250, 125) at 45 N, 90 W.
    PressImage(250, 125);
    ASSERT_EQ(frame->traceList.size(), 1u);
    ASSERT_EQ(frame->imagePointList.size(), 1u);
    EXPECT_TRUE(frame->redoList.empty());
    const MapPoint& point = frame->traceList.back();
    double lat = 0, lon = 0;
    frame->syncSettings.ImageToLatLong(wxPoint(frame->currentX, frame->currentY), lat, lon);
    EXPECT_EQ(point.lat, lat);
    EXPECT_EQ(point.lon, lon);
    EXPECT_NEAR(point.lat, 45, 0.72);
    EXPECT_NEAR(point.lon, -90, 0.72);
    const MapPoint& twin = frame->imagePointList.back();
    EXPECT_EQ(twin.lat, frame->currentY) << "row in the latitude";
    EXPECT_EQ(twin.lon, frame->currentX) << "column in the longitude";
    EXPECT_EQ(twin.type, MapPointType::Vertex);
    EXPECT_EQ(twin.colour, point.colour);
    EXPECT_EQ(frame->xField->GetValue(), wxString::Format("%d", frame->currentX));

    // On the world map: the twin from the sync, without an altitude.
    frame->contourField->ChangeValue("250");
    PressMap(-20, 130);
    ASSERT_EQ(frame->traceList.size(), 2u);
    ASSERT_EQ(frame->imagePointList.size(), 2u);
    EXPECT_EQ(frame->traceList.back().alt, 250);
    const wxPoint pixel =
        frame->syncSettings.LatLongToImage(frame->traceList.back().lat, frame->traceList.back().lon);
    EXPECT_EQ(frame->imagePointList.back().lat, pixel.y);
    EXPECT_EQ(frame->imagePointList.back().lon, pixel.x);
    EXPECT_EQ(frame->imagePointList.back().alt, NoAltitude);
    EXPECT_EQ(wxPoint(frame->currentX, frame->currentY), pixel);
    EXPECT_EQ(frame->linePointCount, 2);
    EXPECT_EQ(frame->lineStartLat, lat);
}

TEST_F(TracingTest, ContourFieldGivesTheAltitudeOfTracedPoints)
{
    StartSyncedTrace();
    ScriptedDialogs dialogs;
    struct Case
    {
        const char* text;
        std::optional<double> alt; // nothing: the press is refused with the field's box
    };
    const std::optional<double> refused;
    for (const Case c : {Case{"250", 250}, Case{" 12.5", 12.5}, Case{"12,5", 12.5},
                         Case{"", NoAltitude}, Case{"40m", refused}, Case{"abc", refused},
                         Case{"1,234.56", refused}}) {
        SCOPED_TRACE(c.text);
        frame->contourField->ChangeValue(c.text);
        const size_t before = frame->traceList.size();
        if (!c.alt) {
            dialogs.asked.clear();
            dialogs.Box(wxID_OK);
            dialogs.Box(wxID_OK);
        }
        PressImage(300, 200);
        if (c.alt) {
            EXPECT_EQ(frame->traceList.back().alt, *c.alt) << "image press";
            EXPECT_EQ(frame->imagePointList.back().alt, *c.alt);
        }
        PressMap(10, 10);
        if (!c.alt) {
            EXPECT_EQ(frame->traceList.size(), before) << "nothing traced";
            ASSERT_EQ(dialogs.asked.size(), 2u);
            EXPECT_EQ(dialogs.asked[0].BeforeFirst(':'), "Pointry-Sync");
            EXPECT_TRUE(dialogs.asked[0].AfterFirst(' ').StartsWith("Contour: "))
                << dialogs.asked[0];
            EXPECT_EQ(wxWindow::FindFocus(), frame->contourField);
            continue;
        }
        ASSERT_EQ(frame->traceList.size(), before + 2);
        EXPECT_EQ(frame->traceList.back().alt, *c.alt) << "map press";
        EXPECT_EQ(frame->contourText, c.text);
        EXPECT_EQ(frame->contourValue, *c.alt);
    }
}

TEST_F(TracingTest, SyncModePressesOnlyMoveThePosition)
{
    frame->DoModeChange(SyncMode);
    PumpEvents();
    ShowBackground(FixturePicture());
    PressMap(33, 44);
    PressImage(100, 50);
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_TRUE(frame->imagePointList.empty());
    EXPECT_NEAR(frame->currentLat, 33, 0.5);
    EXPECT_NEAR(frame->currentX, 100, 2);
    EXPECT_NEAR(frame->currentY, 50, 2);
    EXPECT_EQ(frame->yField->GetValue(), wxString::Format("%d", frame->currentY));
}

TEST_F(TracingTest, TraceWithoutASyncAddsNothingOnTheImage)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    ShowBackground(FixturePicture());
    frame->redoList.push_back(MapPoint());
    PressImage(100, 50);
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_TRUE(frame->redoList.empty()) << "the press still empties the redo list";
    EXPECT_NEAR(frame->currentX, 100, 2);
    // A map press adds a point, with no twin.
    PressMap(5, 5);
    EXPECT_EQ(frame->traceList.size(), 1u);
    EXPECT_TRUE(frame->imagePointList.empty());
}

TEST_F(TracingTest, PositionsWithoutAPixelBreakTheLine)
{
    StartSyncedTrace();
    PressImage(300, 200);
    ASSERT_EQ(Types(frame->traceList), "V");
    // Below the picture's bottom edge (the letterbox margin of the image
    // panel) the sync would extrapolate: the press ends the line instead.
    ImageMap* image = frame->imagePanel;
    ASSERT_LT(image->plotBottom, image->bufferHeightLess1) << "a margin below the picture";
    Press(image, 100, image->plotBottom + 3);
    EXPECT_GE(frame->currentY, 500);
    EXPECT_EQ(Types(frame->traceList), "VB");
    EXPECT_EQ(Types(frame->imagePointList), "VB");
    EXPECT_TRUE(frame->newLine);
    EXPECT_EQ(frame->currentLat, -999);
    EXPECT_EQ(frame->latField->GetValue(), "-999");
    Press(image, 100, image->plotBottom + 3);
    EXPECT_EQ(Types(frame->traceList), "VB") << "one break, not two";

    // A map press whose pixel lies in column 0: a point, and a break for its twin.
    PressMap(0, 10);
    PressMap(10, -180);
    EXPECT_EQ(Types(frame->traceList), "VBVV");
    EXPECT_EQ(Types(frame->imagePointList), "VBVB");
    // The rebuild accepts column 0 (it refuses only negative pixels).
    frame->RebuildImagePoints();
    EXPECT_EQ(Types(frame->imagePointList), "VBVV");
    EXPECT_EQ(frame->imagePointList.back().lon, 0);
}

void TracingTest::LowWindow(int sash)
{
    // Wider than the screen: both sides keep their minimum widths, so only
    // a wide window gives a panel wider than twice its height.
    const wxSize size(1700, frame->GetMinSize().y);
    frame->SetSize(size);
    WaitUntil([&] { return frame->GetSize() == size; }, 3000);
    frame->splitter->SetSashPosition(sash);
    PumpEvents();
    Refresh();
}

TEST_F(TracingTest, PressesOffTheDrawnWorldAddNothing)
{
    // A tall map panel leaves a black margin below the world, a wide one
    // beside it.
    bool sawBelow = false, sawBeside = false;
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low ? "low window" : "1280 x 800");
        if (low)
            LowWindow(-100);
        FlatMap* map = frame->mapPanel;
        const bool below = map->plotBottom < map->bufferHeightLess1;
        const bool beside = map->plotRight < map->bufferWidthLess1;
        sawBelow = sawBelow || below;
        sawBeside = sawBeside || beside;
        frame->currentLat = 1;
        frame->currentLon = 2;
        if (below) {
            Press(map, map->plotRight / 2, map->plotBottom + 2);
            Press(map, map->plotRight / 2, map->plotBottom + 2, true);
        }
        if (beside) {
            Press(map, map->plotRight + 2, map->plotBottom / 2);
            Press(map, map->plotRight + 2, map->plotBottom / 2, true);
        }
        EXPECT_TRUE(frame->traceList.empty());
        EXPECT_EQ(frame->currentLat, 1);
        EXPECT_EQ(frame->currentLon, 2);
        EXPECT_TRUE(notifier.notes.empty()) << "no zoom was tried";
        // The picture's last pixel still counts.
        Press(map, map->plotRight, map->plotBottom);
        ASSERT_EQ(frame->traceList.size(), 1u);
        EXPECT_NEAR(frame->traceList.back().lat, -90, 1e-9);
        EXPECT_NEAR(frame->traceList.back().lon, 180, 1e-9);
        frame->ClearTraceData();
    }
    EXPECT_TRUE(sawBelow);
    EXPECT_TRUE(sawBeside);
}

// A press that comes before the screen shows the map at its size (the window
// just opened, the start-up box's picture still there, or a new size not yet
// painted) is not taken: the user saw no map there. The map is brought up to
// date, and the next press after the paint is traced where it landed.
TEST_F(TracingTest, PressBeforeTheMapIsShownAtItsSizeIsNotTaken)
{
    FlatMap* map = frame->mapPanel;
    const wxSize drawn = map->GetClientSize();
    map->SetSize(drawn.x * 2 / 3, drawn.y * 2 / 3);
    ASSERT_FALSE(map->BufferFitsClient());
    const int x = drawn.x / 2, y = drawn.y / 3;
    for (const bool right : {false, true}) {
        PressNow(map, x, y, right);
        EXPECT_TRUE(frame->traceList.empty());
        EXPECT_FALSE(frame->mapZoomed);
    }
    EXPECT_TRUE(map->BufferFitsClient()) << "drawn at its size for the next press";
    EXPECT_FALSE(frame->PanelShown(map)) << "not yet painted";
    PressNow(map, x, y);
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_TRUE(WaitUntil([&] { return frame->PanelShown(map); }, 5000));
    PressNow(map, x, y);
    ASSERT_EQ(frame->traceList.size(), 1u);
    double lon = 0, lat = 0;
    map->PixelToWorld(x, y, lon, lat);
    EXPECT_DOUBLE_EQ(frame->traceList.back().lat, lat);
    EXPECT_DOUBLE_EQ(frame->traceList.back().lon, lon);
}

TEST_F(TracingTest, PressesBeyondTheImageEdgeAreOffTheImage)
{
    StartSyncedTrace();
    LowWindow(300);
    ImageMap* image = frame->imagePanel;
    ASSERT_LT(image->plotRight, image->bufferWidthLess1) << "a margin beside the picture";
    PressImage(999, 499);
    ASSERT_EQ(Types(frame->traceList), "V") << "the last pixel is on the picture";
    Press(image, image->plotRight + 3, image->plotBottom / 2);
    EXPECT_GE(frame->currentX, 1000);
    EXPECT_EQ(Types(frame->traceList), "VB");
    EXPECT_EQ(frame->currentLat, -999);
}

// On a Globemap sync a press inside the picture but off the globe adds the
// point on the globe's rim.
TEST_F(TracingTest, GlobemapPressOffTheGlobeAddsThePointOnTheRim)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    ASSERT_TRUE(WriteFileBytes(folder.Path("globe.syncora"),
                               "\xEF\xBB\xBFglobe.png\n3,1.250000e-02,-1.250000e-02,0.000000e+00,"
                               "0.000000e+00,42164570.000,0.000000,140.000000,1400,1400\n\n"));
    ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("globe.syncora")));
    wxImage picture(1400, 1400);
    picture.SetRGB(wxRect(0, 0, 1400, 1400), 10, 10, 40);
    ShowBackground(picture);
    PressImage(700, 700);
    PressImage(5, 5); // a corner: the view misses the Earth
    ASSERT_EQ(Types(frame->traceList), "VV");
    const MapPoint& centre = frame->traceList.front();
    EXPECT_NEAR(centre.lat, 0, 0.2); // the press lands within a few pixels
    EXPECT_NEAR(centre.lon, 140, 0.2);
    // The rim seen from geostationary distance lies acos(R / D) from the
    // point below the viewer.
    double az1 = 0, az2 = 0, km = 0;
    CWorld::SphericalInverse(0, 140, frame->traceList.back().lat, frame->traceList.back().lon, az1,
                             az2, km);
    const double rim = std::acos(CWorld::EarthRadius / 42164570.0) * 6371.0;
    EXPECT_NEAR(km, rim, 30);
    EXPECT_GT(frame->traceList.back().lat, 0) << "up and to the left of the centre";
    EXPECT_LT(frame->traceList.back().lon, 140);
}

// Two quick presses at one place: the toolkit gives the second as a double
// click, and it is a press as the first was, on either panel and button.
TEST_F(TracingTest, TheSecondPressOfADoubleClickActsAsAPress)
{
    WriteHiresPicture(folder.path(), 3600);
    StartSyncedTrace();
    struct Case
    {
        const char* name;
        bool image, right;
        const char* traceAfter; // record types of the trace list afterwards
        const char* imageAfter; // and of the image-point list
    };
    // In this order: a break after a break is left out.
    const Case cases[] = {
        {"left, image", true, false, "VV", "VV"},
        {"right, map (zooms, then ends the line)", false, true, "VVB", "VVB"},
        {"left, map", false, false, "VVBVV", "VVBVV"},
        {"right, image (zooms, then ends the line)", true, true, "VVBVVB", "VVBVVB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second press a few pixels on, within the double-click distance.
        if (c.image) {
            PressImage(300, 200, c.right);
            PressImage(303, 202, c.right, true);
            EXPECT_NEAR(frame->currentX, 303, 1);
            if (c.right) {
                EXPECT_NEAR(frame->imageZoomX, 303, 1) << "the second press re-centres";
            }
        } else {
            PressMap(10, 20, c.right);
            const double lat = c.right ? frame->mapZoomLat + 0.1 : 10.1;
            const double lon = c.right ? frame->mapZoomLon + 0.1 : 20.1;
            PressMap(lat, lon, c.right, true);
            EXPECT_NEAR(frame->currentLat, lat, 0.1);
            if (c.right) {
                EXPECT_NEAR(frame->mapZoomLat, lat, 0.1) << "the second press re-centres";
            }
        }
        EXPECT_EQ(Types(frame->traceList), c.traceAfter);
        EXPECT_EQ(Types(frame->imagePointList), c.imageAfter);
    }
}

TEST_F(TracingTest, RightPressZoomsFirstAndBreaksWhenZoomed)
{
    WriteHiresPicture(folder.path(), 3600);
    // Map-Only: the first right press zooms without a break; the second
    // ends the line in the trace list and re-centres.
    PressMap(10, 10);
    frame->redoList.push_back(MapPoint());
    PressMap(20, 30, true);
    ASSERT_TRUE(frame->mapZoomed);
    EXPECT_EQ(Types(frame->traceList), "V");
    EXPECT_FALSE(frame->redoList.empty());
    EXPECT_NEAR(frame->mapZoomLat, 20, 0.3);
    PressMap(frame->mapZoomLat + 1, frame->mapZoomLon + 2, true);
    EXPECT_EQ(Types(frame->traceList), "VB");
    EXPECT_TRUE(frame->redoList.empty());
    EXPECT_TRUE(frame->newLine);
    EXPECT_NEAR(frame->mapZoomLat, 21, 0.3);
    EXPECT_FALSE(frame->mapZoomInButton->IsEnabled());

    // Trace mode: both lists get the break, on either panel.
    StartSyncedTrace();
    PressImage(300, 200);
    PressMap(frame->mapZoomLat, frame->mapZoomLon, true);
    EXPECT_EQ(Types(frame->traceList), "VBVB");
    EXPECT_EQ(Types(frame->imagePointList), "VB");
    PressImage(400, 200);
    PressImage(400, 200, true);
    EXPECT_TRUE(frame->imageZoomed);
    EXPECT_EQ(Types(frame->imagePointList), "VBV") << "the first image zoom adds no break";
    EXPECT_FALSE(frame->imageZoomInButton->IsEnabled());
    PressImage(410, 210, true);
    EXPECT_EQ(Types(frame->traceList), "VBVBVB");
    EXPECT_EQ(Types(frame->imagePointList), "VBVB");
    EXPECT_NEAR(frame->imageZoomX, 410, 2);

    // Sync mode: never a break.
    frame->CountTraceEdit(EditCount::Recorded);
    frame->DoModeChange(SyncMode);
    PumpEvents();
    ShowBackground(FixturePicture());
    frame->traceList.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "", *wxGREEN));
    frame->imagePointList.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "", *wxGREEN));
    PressMap(0, 0, true);
    PressMap(5, 5, true);
    PressImage(100, 100, true);
    PressImage(120, 100, true);
    EXPECT_EQ(Types(frame->traceList), "M");
    EXPECT_EQ(Types(frame->imagePointList), "M");
    EXPECT_TRUE(frame->mapZoomed);
    EXPECT_TRUE(frame->imageZoomed);
}

TEST_F(TracingTest, EndCurrentLine)
{
    ScopedLogRecorder log;
    Command(ID_MENU_END_LINE);
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_FALSE(frame->traceModified());
    EXPECT_EQ(log.Statuses().back(), "Line Break") << "reported all the same";

    StartSyncedTrace();
    PressImage(300, 200);
    frame->CountTraceEdit(EditCount::Recorded);
    frame->redoList.push_back(MapPoint());
    Command(ID_TOOL_BREAK);
    EXPECT_EQ(Types(frame->traceList), "VB");
    EXPECT_EQ(Types(frame->imagePointList), "VB");
    EXPECT_TRUE(frame->traceModified());
    EXPECT_TRUE(frame->newLine);
    EXPECT_TRUE(frame->redoList.empty());
    frame->CountTraceEdit(EditCount::Recorded);
    Command(ID_MENU_END_LINE);
    EXPECT_EQ(Types(frame->traceList), "VB");
    EXPECT_FALSE(frame->traceModified()) << "no break was added";

    // The next point starts a new line.
    PressImage(350, 210);
    EXPECT_EQ(frame->linePointCount, 1);
    EXPECT_EQ(frame->lineStartLat, frame->traceList.back().lat);

    frame->CountTraceEdit(EditCount::Recorded);
    frame->DoModeChange(SyncMode);
    PumpEvents();
    frame->traceList.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "", *wxGREEN));
    log.Clear();
    Command(ID_MENU_END_LINE);
    EXPECT_EQ(Types(frame->traceList), "M");
    EXPECT_EQ(log.Statuses(), std::vector<wxString>{""});
}

TEST_F(TracingTest, RebuildImagePointsWithADistanceCircle)
{
    StartSyncedTrace();
    Pointry& trace = frame->traceList;
    trace.push_back(MapPoint(30, 10, 12, MapPointType::Marked, "Start", *wxBLUE));
    trace.AddCircle(0, 0, 1000, *wxRED, "Ring", NoAltitude, AltitudeMode::Absolute);
    trace.push_back(MapPoint(-10, 40, NoAltitude, MapPointType::Vertex, "", *wxBLUE));
    frame->RebuildImagePoints();
    const Pointry& pixels = frame->imagePointList;
    ASSERT_EQ(pixels.size(), trace.size());
    auto t = trace.begin();
    auto p = pixels.begin();
    EXPECT_EQ(p->lat, frame->syncSettings.LatLongToImage(30, 10).y);
    EXPECT_EQ(p->lon, frame->syncSettings.LatLongToImage(30, 10).x);
    EXPECT_EQ(p->alt, 12) << "fields kept";
    EXPECT_EQ(p->label, "Start");
    ++t, ++p;
    EXPECT_EQ(p->type, MapPointType::Break);
    ++t, ++p;
    EXPECT_EQ(p->type, MapPointType::Circle);
    EXPECT_EQ(p->lat, 1000) << "the header keeps its radius";
    EXPECT_EQ(p->lon, 0);
    ++t, ++p;
    EXPECT_EQ(p->type, MapPointType::Circle);
    EXPECT_EQ(wxPoint(p->lon, p->lat), wxPoint(500, 250)) << "the centre as a pixel";
    EXPECT_EQ(p->label, "Ring");
    for (int i = 0; i < 361; ++i) {
        ++t, ++p;
        ASSERT_EQ(p->type, MapPointType::Circle);
        const wxPoint pixel = frame->syncSettings.LatLongToImage(t->lat, t->lon);
        ASSERT_EQ(wxPoint(p->lon, p->lat), pixel) << i;
    }
    const wxPoint last = frame->syncSettings.LatLongToImage(-10, 40);
    EXPECT_EQ(wxPoint(pixels.back().lon, pixels.back().lat), last);
    EXPECT_EQ(wxPoint(frame->currentX, frame->currentY), last);
    EXPECT_EQ(frame->currentLat, -10);

    // Without an image or without a sync: nothing, and the pixel 0, 0.
    frame->syncSettings.valid = false;
    frame->RebuildImagePoints();
    EXPECT_TRUE(frame->imagePointList.empty());
    EXPECT_EQ(wxPoint(frame->currentX, frame->currentY), wxPoint(0, 0));
    frame->syncSettings.valid = true;
    frame->UnloadImage();
    frame->RebuildImagePoints();
    EXPECT_TRUE(frame->imagePointList.empty());
}

TEST_F(TracingTest, TracedLineOnTheSyncedPictureScreenshot)
{
    StartSyncedTrace();
    frame->contourField->ChangeValue("40");
    // Around Australia on the picture, then across the Pacific on the map.
    for (const wxPoint p : {wxPoint(820, 290), wxPoint(870, 295), wxPoint(905, 320),
                            wxPoint(890, 360), wxPoint(840, 355), wxPoint(812, 320)})
        PressImage(p.x, p.y);
    PressMap(-35, 175);
    PressMap(-15, -150);
    PressMap(20, -110);
    Command(ID_MENU_END_LINE);
    ASSERT_EQ(frame->traceList.size(), 10u);
    ASSERT_EQ(frame->imagePointList.size(), 10u);
    frame->Refresh();
    frame->Update();
    PumpEvents();
    EXPECT_TRUE(SaveWindowPng(frame, ScreenshotPath("mainframe-trace-synced-fixture")));
}

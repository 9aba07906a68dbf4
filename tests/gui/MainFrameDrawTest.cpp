// The main window's drawing of both panels, the coordinate fields read back
// on a focus change, the panel buttons, and zooming and panning both panels.
#include "MainFrameTraceSupport.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <cmath>
#include <functional>

namespace {

using Colour = std::array<unsigned char, 3>;
// Pure colours for the markers and the magenta test points. None of them equals a grey from Plain.
const Colour Red{255, 0, 0}, Green{0, 255, 0}, Magenta{255, 0, 255};

bool Has(const wxImage& image, int x, int y, const Colour& c)
{
    // A probe off the buffer counts as absent rather than reading outside the image.
    return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() &&
           IsColour(image, x, y, c[0], c[1], c[2]);
}

// The four arm ends of the current-position plus at a buffer pixel.
bool PlusAt(const wxImage& image, int x, int y, int half, const Colour& c)
{
    // Only the four arm ends are probed, two half-sizes from the centre. For half 3 that is 6
    // pixels up, down, left and right. A centre-only check would also pass for other marks.
    const int arm = 2 * half;
    return Has(image, x, y - arm, c) && Has(image, x, y + arm, c) && Has(image, x - arm, y, c) &&
           Has(image, x + arm, y, c);
}

// A diamond touches the middle of each side of its box and not the corners; a
// square the corners.
enum class Shape
{
    Diamond,
    Square,
    Neither
};
// Here c is the half-size of the shape's box. A diamond of half-size c reaches (x ± c, y) and (x,
// y ± c) but not the corners.
Shape ShapeAt(const wxImage& image, int x, int y, int c, const Colour& colour)
{
    const bool corners = Has(image, x - c, y - c, colour) && Has(image, x + c, y - c, colour) &&
                         Has(image, x - c, y + c, colour) && Has(image, x + c, y + c, colour);
    const bool sides = Has(image, x - c, y, colour) && Has(image, x + c, y, colour) &&
                       Has(image, x, y - c, colour) && Has(image, x, y + c, colour);
    // The diamond test comes first and needs two opposite corners to be empty. A square, which
    // covers the side midpoints too, therefore reaches the square test instead.
    if (sides && !Has(image, x - c, y - c, colour) && !Has(image, x + c, y + c, colour))
        return Shape::Diamond;
    // All four corners must be set. A shape that meets neither test is Neither, so a missing
    // marker fails the comparison.
    if (corners)
        return Shape::Square;
    return Shape::Neither;
}

// The whole image is one grey, 60 by default. Any red, green or magenta pixel on it must have been
// drawn.
wxImage Plain(int width, int height, unsigned char grey = 60)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), grey, grey, grey);
    return image;
}

// Marks a buffer pixel, so a test can tell whether the panel was redrawn since.
void MarkBuffer(PlotPanel* panel)
{
    // The colour (1, 2, 3) is not used by anything drawn here, so any redraw of the buffer
    // overwrites it.
    panel->memDC->SetPen(wxPen(wxColour(1, 2, 3)));
    panel->memDC->DrawPoint(0, 0);
}
// Stays true only while nothing has redrawn the buffer since MarkBuffer.
bool StillMarked(PlotPanel* panel) { return IsColour(panel->GetBufferImage(), 0, 0, 1, 2, 3); }

} // namespace

// Separate suites, so the window tests run side by side.
struct PanelDrawingTest : FrameFixture
{
};
struct ZoomTest : FrameFixture
{
};

TEST_F(PanelDrawingTest, PositionMarkerIsGreenWhileANewLineStartsAndRedAfterAPoint)
{
    // WorldToPixel takes longitude first, then latitude.
    const auto plusOnMap = [this](const Colour& c) {
        int x = 0, y = 0;
        frame->mapPanel->WorldToPixel(frame->currentLon, frame->currentLat, x, y);
        return PlusAt(frame->mapPanel->GetBufferImage(), x, y, frame->mapPanel->markerHalf, c);
    };
    // Map-Only mode at start: no point yet, the plus at 0, 0 in green.
    EXPECT_EQ(frame->programMode, MapOnlyMode);
    // A fresh frame has no point, so the next press starts a line and the plus is green.
    EXPECT_TRUE(plusOnMap(Green));
    PressMap(20, 30);
    ASSERT_EQ(frame->traceList.size(), 1u);
    // Once the line has a point, the next press would join it, so the plus turns red.
    EXPECT_TRUE(plusOnMap(Red)) << "the line has a point";
    Command(ID_MENU_END_LINE);
    EXPECT_TRUE(plusOnMap(Green)) << "after the break";

    // Trace mode on the synced picture: the same colours on both panels.
    StartSyncedTrace();
    const auto plusOnImage = [this](const Colour& c) {
        int x = 0, y = 0;
        frame->imagePanel->WorldToPixel(frame->currentX, frame->currentY, x, y);
        return PlusAt(frame->imagePanel->GetBufferImage(), x, y, frame->imagePanel->markerHalf, c);
    };
    frame->currentX = 600;
    frame->currentY = 300;
    // The position is set directly, so DrawPanels has to be called to show it.
    frame->DrawPanels();
    EXPECT_TRUE(plusOnMap(Green));
    EXPECT_TRUE(plusOnImage(Green));
    // A press on the image traces on both panels, so the plus turns red on both.
    PressImage(300, 150);
    EXPECT_TRUE(plusOnMap(Red));
    EXPECT_TRUE(plusOnImage(Red));

    // Sync mode: always red, although the next point would start a line.
    frame->CountTraceEdit(EditCount::Recorded);
    frame->DoModeChange(SyncMode);
    PumpEvents();
    // The plus stays red in Sync mode even though the next point would start a new line.
    ASSERT_TRUE(frame->newLine);
    // The background is shown again after the mode change, which the image panel needs before it
    // can draw.
    ShowBackground(FixturePicture());
    frame->currentX = 400;
    frame->currentY = 200;
    frame->DrawPanels();
    EXPECT_TRUE(plusOnMap(Red));
    EXPECT_TRUE(plusOnImage(Red));
}

TEST_F(PanelDrawingTest, MarkedPointsAreDiamondsInSyncModeAndSquaresOtherwise)
{
    const wxColour magenta(255, 0, 255);
    struct Case
    {
        int mode;
        Shape shape;
    };
    for (const Case c : {Case{SyncMode, Shape::Diamond}, Case{TraceMode, Shape::Square},
                         Case{MapOnlyMode, Shape::Square}}) {
        SCOPED_TRACE(c.mode);
        frame->DoModeChange(c.mode);
        PumpEvents();
        // Map-Only mode has no image to draw on, so only the map panel is checked there.
        if (c.mode != MapOnlyMode)
            ShowBackground(Plain(1000, 500));
        frame->traceList.Clear();
        frame->imagePointList.Clear();
        // Map points take latitude first: (-30, 40) is latitude -30 and longitude 40, drawn at
        // WorldToPixel(40, -30).
        frame->traceList.push_back(
            MapPoint(-30, 40, NoAltitude, MapPointType::Marked, "", magenta));
        // Image points take y first: (300, 600) is drawn at x 600, y 300.
        frame->imagePointList.push_back(
            MapPoint(300, 600, NoAltitude, MapPointType::Marked, "", magenta));
        frame->DrawPanels();

        int x = 0, y = 0;
        frame->mapPanel->WorldToPixel(40, -30, x, y);
        // The marker's half-size is the box half-size that ShapeAt probes.
        EXPECT_EQ(
            ShapeAt(frame->mapPanel->GetBufferImage(), x, y, frame->mapPanel->markerHalf, Magenta),
            c.shape);
        if (c.mode != MapOnlyMode) {
            frame->imagePanel->WorldToPixel(600, 300, x, y);
            EXPECT_EQ(ShapeAt(frame->imagePanel->GetBufferImage(), x, y,
                              frame->imagePanel->markerHalf, Magenta),
                      c.shape);
        }
    }
}

TEST_F(PanelDrawingTest, ImagePanelIsWhiteWithoutABackgroundImage)
{
    StartSyncedTrace();
    PressImage(250, 125);
    PressImage(700, 300);
    ASSERT_EQ(frame->imagePointList.size(), 2u);
    // With the background and two points, the panel holds pixels other than white.
    EXPECT_FALSE(PixelsNot(frame->imagePanel->GetBufferImage(), 255, 255, 255).empty());

    frame->UnloadImage();
    // A marked point is added to the image list after the unload. It must still draw nothing.
    frame->imagePointList.push_back(
        MapPoint(100, 100, NoAltitude, MapPointType::Marked, "Label", wxColour(255, 0, 0)));
    frame->DrawPanels();
    const wxImage blank = frame->imagePanel->GetBufferImage();
    ASSERT_TRUE(blank.IsOk());
    // The blank buffer still matches the panel's client size, so painting it covers the panel.
    EXPECT_EQ(blank.GetSize(), frame->imagePanel->GetClientSize());
    EXPECT_TRUE(PixelsNot(blank, 255, 255, 255).empty()) << "no list, no marker";
}

TEST_F(PanelDrawingTest, VertexLabelsAreDrawnOnlyWithWaypointLabelsOn)
{
    StartSyncedTrace();
    const wxColour magenta(255, 0, 255);
    frame->traceList.push_back(
        MapPoint(-20, 60, NoAltitude, MapPointType::Vertex, "Harbour", magenta));
    frame->imagePointList.push_back(
        MapPoint(305, 666, NoAltitude, MapPointType::Vertex, "Harbour", magenta));
    // The current position is moved away from the vertex on both panels, so the plus is not
    // mistaken for label ink.
    frame->currentX = 100;
    frame->currentY = 100;
    frame->currentLat = 60;
    frame->currentLon = -150;

    // The label's ink: pixels that change when the labels are switched on,
    // all of them right of the point.
    struct Panel
    {
        PlotPanel* panel;
        double x, y;
    };
    // Each entry holds world coordinates in WorldToPixel order: the map vertex at longitude 60 and
    // latitude -20, the image vertex at x 666 and y 305.
    for (const Panel p : {Panel{frame->mapPanel, 60, -20}, Panel{frame->imagePanel, 666, 305}}) {
        frame->waypointLabels = false;
        frame->DrawPanels();
        const wxImage off = p.panel->GetBufferImage();
        frame->waypointLabels = true;
        frame->DrawPanels();
        const wxImage on = p.panel->GetBufferImage();
        // Every pixel that differs between the two renderings counts as ink, whatever its colour.
        PixelSet ink;
        for (int y = 0; y < on.GetHeight(); ++y)
            for (int x = 0; x < on.GetWidth(); ++x)
                if (on.GetRed(x, y) != off.GetRed(x, y) ||
                    on.GetGreen(x, y) != off.GetGreen(x, y) ||
                    on.GetBlue(x, y) != off.GetBlue(x, y))
                    ink.insert({x, y});
        int px = 0, py = 0;
        p.panel->WorldToPixel(p.x, p.y, px, py);
        // More than 20 changed pixels are required, so a stray pixel does not pass as a label.
        ASSERT_GT(ink.size(), 20u) << "the label is drawn";
        const wxRect bounds = BoundsOf(ink);
        // The label starts at or to the right of the point's pixel.
        EXPECT_GE(bounds.x, px);
        // Its rows span the point's row, from above it to below it.
        EXPECT_LE(bounds.y, py);
        EXPECT_GE(bounds.GetBottom(), py);
    }
}

TEST_F(PanelDrawingTest, FocusChangeReadsTheFieldsBackAndRedrawsOnANewPosition)
{
    struct Case
    {
        const char* lat;
        const char* lon;
        const char* x;
        double wantLat, wantLon;
        int wantX;
        bool redraw;
    };
    // In the last three cases the position stays where it was. The empty or unreadable field stops
    // the read-back, so the later fields are not read and x stays at 5 rather than 9.
    const Case cases[] = {
        {"12.5", "20", "7", 12.5, 20, 7, true},
        {"10", "20", "7", 10, 20, 7, false}, // nothing changed
        // The marker stays on its pixel: a press's position read back as
        // the field shows it draws nothing new.
        {"10.000001", "20.000001", "7", 10.000001, 20.000001, 7, false},
        {"10", "20", "9", 10, 20, 9, false}, // x alone never redraws
        {"10", "-33.25", "7", 10, -33.25, 7, true},
        {"", "30", "9", 10, 20, 5, false}, // stops at the first field that does not read
        {"abc", "30", "9", 10, 20, 5, false},
        {"10", "", "9", 10, 20, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lon + " / " + c.x);
        // Each case starts from 10, 20 and 5 shown in the fields and drawn, so a redraw can come
        // only from the read-back.
        frame->currentLat = 10;
        frame->currentLon = 20;
        frame->currentX = 5;
        frame->TransferDataToWindow();
        frame->DrawPanels();
        // ChangeValue sends no text event, so only the focus change below reads the fields.
        frame->latField->ChangeValue(c.lat);
        frame->lonField->ChangeValue(c.lon);
        frame->xField->ChangeValue(c.x);
        MarkBuffer(frame->mapPanel);
        ScopedLogRecorder log;
        // The event comes from the longitude field. Any child focus change reaches OnChangeFocus
        // through the frame's wxID_ANY row.
        wxChildFocusEvent focus(frame->lonField);
        frame->ProcessWindowEvent(focus);
        EXPECT_EQ(frame->currentLat, c.wantLat);
        EXPECT_EQ(frame->currentLon, c.wantLon);
        EXPECT_EQ(frame->currentX, c.wantX);
        EXPECT_EQ(StillMarked(frame->mapPanel), !c.redraw);
        // Every read-back, including one that stops early, sets the status once to empty.
        EXPECT_EQ(log.Statuses(), std::vector<wxString>{""}) << "the status is cleared";
    }
}

TEST_F(PanelDrawingTest, EachCommandRedrawsOnce)
{
    // With the hires picture present the map zoom buttons really zoom, which changes the layout.
    WriteHiresPicture(folder.path());
    StartSyncedTrace();
    frame->latField->SetValue("10");
    frame->lonField->SetValue("20");
    int redraws = 0;
    // The seam runs once in each DrawPanels call, so it counts redraws.
    frame->drawPanelsSeam = [&] { ++redraws; };
    struct Case
    {
        const char* name;
        std::function<void()> command;
        bool edits; // the command changes the trace
    };
    // The zoom buttons show and hide the arrows, which changes the panels'
    // height: that must not cost a second redraw.
    const Case cases[] = {
        {"trace on the map", [&] { PressMap(-10, 20); }, true},
        {"trace another", [&] { PressMap(-12, 24); }, true},
        {"Add Trace Point", [&] { Button(ID_BUTTON_ADD_SYNC); }, true},
        {"undo", [&] { Command(wxID_UNDO); }, true},
        {"redo", [&] { Command(wxID_REDO); }, true},
        {"end the line", [&] { Command(ID_MENU_END_LINE); }, true},
        {"map +", [&] { Button(ID_MAP_ZOOMIN); }, false},
        {"map up", [&] { Button(ID_MAP_UP); }, false},
        {"map down", [&] { Button(ID_MAP_DOWN); }, false},
        {"map left", [&] { Button(ID_MAP_LEFT); }, false},
        {"map right", [&] { Button(ID_MAP_RIGHT); }, false},
        {"map -", [&] { Button(ID_MAP_ZOOMOUT); }, false},
        {"right press on the map", [&] { PressMap(30, 40, true); }, false},
        {"trace on the zoomed map", [&] { PressMap(31, 41); }, true},
        {"right press on the zoomed map", [&] { PressMap(32, 42, true); }, true},
        {"map - after the press", [&] { Button(ID_MAP_ZOOMOUT); }, false},
        {"image +", [&] { Button(ID_IMAGE_ZOOMIN); }, false},
        {"image up", [&] { Button(ID_IMAGE_UP); }, false},
        {"image down", [&] { Button(ID_IMAGE_DOWN); }, false},
        {"image left", [&] { Button(ID_IMAGE_LEFT); }, false},
        {"image right", [&] { Button(ID_IMAGE_RIGHT); }, false},
        {"image -", [&] { Button(ID_IMAGE_ZOOMOUT); }, false},
        {"right press on the image", [&] { PressImage(300, 200, true); }, false},
        {"trace on the zoomed image", [&] { PressImage(310, 210); }, true},
        {"right press on the zoomed image", [&] { PressImage(320, 220, true); }, true},
        {"image - after the press", [&] { Button(ID_IMAGE_ZOOMOUT); }, false},
    };
    // A case edits the trace exactly when the size of traceList changes.
    size_t records = frame->traceList.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        redraws = 0;
        c.command();
        // What the command queued, and what the panels ask for when they
        // are painted at their new size.
        PumpEvents();
        // The panels are painted at whatever size the layout gave them. A panel that finds its
        // buffer the wrong size asks for a rebuild, which would count as a second redraw.
        PaintNow(frame->mapPanel);
        PaintNow(frame->imagePanel);
        EXPECT_EQ(frame->traceList.size() != records, c.edits);
        records = frame->traceList.size();
        // Exactly one redraw per command: not zero, and not a second one caused by the resize.
        EXPECT_EQ(redraws, 1);
        // After the paints both buffers fit their panels' client areas.
        EXPECT_TRUE(frame->mapPanel->BufferFitsClient());
        EXPECT_TRUE(frame->imagePanel->BufferFitsClient());
    }
    // Each zoom-in is followed by its zoom-out, so both panels end unzoomed.
    EXPECT_TRUE(frame->imageZoomed == false && frame->mapZoomed == false);
    frame->drawPanelsSeam = nullptr;
}

TEST_F(PanelDrawingTest, PanelButtonRules)
{
    struct Case
    {
        int mode;
        bool image;
        int x, y;
        size_t syncPoints;
        bool add, load, save, finalize;
    };
    // In Map-Only and Trace mode only the add button is enabled, even with five sync points. In
    // Sync mode load needs an image, add and save also need the pixel to leave 0,0, and finalize
    // also needs three points.
    const Case cases[] = {
        {MapOnlyMode, false, 0, 0, 0, true, false, false, false},
        {TraceMode, false, 0, 0, 5, true, false, false, false},
        {SyncMode, false, 10, 10, 0, false, false, false, false}, // no image
        {SyncMode, true, 0, 0, 0, false, true, false, false},     // pixel (0, 0)
        {SyncMode, true, 1, 0, 1, true, true, true, false},
        {SyncMode, true, 0, 1, 2, true, true, true, false},
        {SyncMode, true, 0, 1, 3, true, true, true, true},
    };
    // The finalize button sits on the toolbar, so it is looked up there by id.
    wxWindow* finalize = frame->toolBar->FindWindow(ID_BUTTON_FINALIZE);
    ASSERT_TRUE(finalize);
    const struct
    {
        int id;
        wxWindow* control;
    } buttons[] = {{ID_BUTTON_ADD_SYNC, frame->addSyncPointButton},
                   {ID_BUTTON_LOAD_LIST, frame->loadListButton},
                   {ID_BUTTON_SAVE_LIST, frame->saveListButton},
                   {ID_BUTTON_FINALIZE, finalize}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " image " << c.image << " pixel "
                                        << c.x << "," << c.y << " points " << c.syncPoints);
        frame->programMode = c.mode;
        frame->imageLoaded = c.image;
        frame->currentX = c.x;
        frame->currentY = c.y;
        frame->syncPoints.resize(c.syncPoints);
        const bool want[] = {c.add, c.load, c.save, c.finalize};
        for (int i = 0; i < 4; ++i) {
            // Each button starts opposite to what its rule must give, so a rule that does nothing
            // fails.
            buttons[i].control->Enable(!want[i]);
            wxUpdateUIEvent update(buttons[i].id);
            // The button is the sender, so the event reaches the frame's OnUpdatePanelButtons as
            // it does from the toolkit.
            update.SetEventObject(buttons[i].control);
            frame->ProcessWindowEvent(update);
            EXPECT_EQ(buttons[i].control->IsEnabled(), want[i]) << "button " << i;
        }
    }
    // The zoom buttons of the range are left to the zoom rules.
    frame->mapZoomInButton->Enable(false);
    wxUpdateUIEvent update(ID_MAP_ZOOMIN);
    frame->ProcessWindowEvent(update);
    EXPECT_FALSE(frame->mapZoomInButton->IsEnabled());
    // Map zoom-in lies inside the panel-button range but is skipped, leaving its enabled state
    // unchanged.
    EXPECT_TRUE(update.GetSkipped());
    // Restores the defaults that the other tests of this fixture start from.
    frame->programMode = MapOnlyMode;
    frame->imageLoaded = false;
}

TEST_F(PanelDrawingTest, BuffersFollowTheirPanelsWhenTheWindowIsResized)
{
    const auto matches = [this] {
        for (PlotPanel* panel : {static_cast<PlotPanel*>(frame->mapPanel),
                                 static_cast<PlotPanel*>(frame->imagePanel)}) {
            const wxSize client = panel->GetClientSize();
            // The buffer is one larger than the stored "less 1" values and at least 20 in each
            // direction. A client area 10 pixels wide gets a buffer 20 wide.
            if (panel->bufferWidthLess1 + 1 != std::max(20, client.x) ||
                panel->bufferHeightLess1 + 1 != std::max(20, client.y))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(matches());
    const wxSize before = frame->mapPanel->GetClientSize();
    // refreshes counts the frame's rebuilds. It must grow once the resized panels are painted.
    const int refreshesBefore = refreshes;
    frame->SetSize(1150, 720);
    // The new size arrives through the event loop, so the wait goes on until the layout gives the
    // panel a new size.
    ASSERT_TRUE(WaitUntil([&] { return frame->mapPanel->GetClientSize() != before; }));
    // The panel notices at its next paint and asks the frame for a rebuild.
    EXPECT_TRUE(WaitUntil([&] {
        PaintNow(frame->mapPanel);
        PaintNow(frame->imagePanel);
        return matches();
    }));
    EXPECT_GT(refreshes, refreshesBefore);
}

// Zoom and pan.

TEST_F(ZoomTest, WithoutTheHiresPictureNothingZooms)
{
    frame->currentLat = 30;
    frame->currentLon = 60;
    Button(ID_MAP_ZOOMIN);
    Button(ID_MAP_ZOOMIN);
    PressMap(-10, 20, true);
    // Both "+" presses and the right press each tried to zoom, and each one added the same note.
    ASSERT_EQ(notifier.notes.size(), 3u) << "each zoom tells";
    for (const auto& note : notifier.notes)
        EXPECT_EQ(note.message, "Hires map not found, using lores map.");
    EXPECT_FALSE(frame->mapZoomed);
    EXPECT_FALSE(frame->mapPanel->zoomed);
    EXPECT_EQ(frame->hiresMap, nullptr);
    EXPECT_TRUE(frame->mapZoomInButton->IsEnabled());
    EXPECT_FALSE(frame->mapZoomOutButton->IsEnabled());
    // The right press moved the position to about latitude -10 even without a zoom.
    EXPECT_NEAR(frame->currentLat, -10, 0.5) << "the right press still moved the position";
    // A right press adds no trace point.
    EXPECT_TRUE(frame->traceList.empty());

    // A file that is not a picture, or a picture cut short (its lower part
    // would be flat grey): no zoom and no message.
    WriteHiresPicture(folder.path());
    // The good file is read first, so its first half can be written back as the truncated case.
    const std::string whole = ReadFileBytes(folder.Path("BigBlueMarble.jpg"));
    for (const std::string& bytes :
         {std::string("not a picture"), whole.substr(0, whole.size() / 2)}) {
        ASSERT_TRUE(WriteFileBytes(folder.Path("BigBlueMarble.jpg"), bytes));
        ScopedLogRecorder log;
        Button(ID_MAP_ZOOMIN);
        // The note count stays at 3, so a bad file adds no note.
        EXPECT_EQ(notifier.notes.size(), 3u);
        // No errors or warnings are logged either.
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_TRUE(log.Warnings().empty());
        EXPECT_FALSE(frame->mapZoomed);
        EXPECT_EQ(frame->hiresMap, nullptr);
    }
}

TEST_F(ZoomTest, WithTheHiresPictureTheMapZoomsOnePicturePixelPerScreenPixel)
{
    WriteHiresPicture(folder.path());
    frame->currentLat = 20;
    frame->currentLon = 10;
    Button(ID_MAP_ZOOMIN);
    PumpEvents(); // the arrows shown may change the panel's size
    ASSERT_TRUE(frame->mapZoomed);
    ASSERT_NE(frame->hiresMap, nullptr);
    EXPECT_TRUE(notifier.notes.empty());
    EXPECT_EQ(frame->mapPanel->mapPicture, frame->hiresMap);
    EXPECT_TRUE(frame->mapPanel->zoomed);
    // The crop is as large as the buffer, so one picture pixel lands on one screen pixel.
    EXPECT_EQ(frame->mapPanel->cropW, frame->mapPanel->bufferWidthLess1 + 1);
    EXPECT_EQ(frame->mapPanel->cropH, frame->mapPanel->bufferHeightLess1 + 1);
    // The zoom is centred on the current position, to within 0.2 degrees.
    EXPECT_NEAR(frame->mapZoomLat, 20, 0.2);
    EXPECT_NEAR(frame->mapZoomLon, 10, 0.2);
    EXPECT_FALSE(frame->mapZoomInButton->IsEnabled());
    EXPECT_TRUE(frame->mapZoomOutButton->IsEnabled());
    EXPECT_TRUE(frame->mapUpButton->IsShown());

    // The buffer shows the crop of the picture pixel for pixel (leaving out
    // the graticule, the equator and the marker).
    const wxImage shown = frame->mapPanel->GetBufferImage();
    const wxImage source = frame->hiresMap->ConvertToImage();
    int same = 0, probes = 0;
    // A sparse grid is probed, 3 pixels inside the edges, with steps of 19 across and 23 down.
    for (int y = 3; y < shown.GetHeight() - 3; y += 23)
        for (int x = 3; x < shown.GetWidth() - 3; x += 19) {
            ++probes;
            // The source pixel is the crop's origin plus the buffer pixel.
            const int sx = frame->mapPanel->cropX + x, sy = frame->mapPanel->cropY + y;
            same += IsColour(shown, x, y, source.GetRed(sx, sy), source.GetGreen(sx, sy),
                             source.GetBlue(sx, sy));
        }
    // More than 95 percent must match. With 100 probes, at least 96 have to agree, which allows
    // for the lines and the marker drawn over the picture.
    EXPECT_GT(same, probes * 95 / 100) << same << " of " << probes;
    // Saves the zoomed window as an image file for looking at.
    SaveWindowPng(frame, ScreenshotPath("mainframe-zoomed-world-map"));

    // "-" shows the whole world and forgets the centre; "+" again starts
    // from the current position.
    Button(ID_MAP_ZOOMOUT);
    EXPECT_FALSE(frame->mapZoomed);
    EXPECT_EQ(frame->mapZoomLat, 0);
    EXPECT_EQ(frame->mapZoomLon, 0);
    // The hires picture stays loaded after zooming out and is used for the whole world.
    EXPECT_EQ(frame->mapPanel->mapPicture, frame->hiresMap) << "kept for the whole world";
    EXPECT_FALSE(frame->mapUpButton->IsShown());
    frame->currentLat = -15;
    frame->currentLon = 40;
    Button(ID_MAP_ZOOMIN);
    // The new zoom centres on the new position, not on the one before.
    EXPECT_NEAR(frame->mapZoomLat, -15, 0.2);
    EXPECT_NEAR(frame->mapZoomLon, 40, 0.2);
}

TEST_F(ZoomTest, ZoomButtonStates)
{
    struct Case
    {
        bool mapZoomed, image, imageZoomed;
    };
    for (const Case c :
         {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
          Case{false, true, true}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.mapZoomed << c.image << c.imageZoomed);
        frame->mapZoomed = c.mapZoomed;
        frame->imageLoaded = c.image;
        frame->imageZoomed = c.imageZoomed;
        frame->UpdateZoomButtons();
        // Map "+" is enabled only when the map is unzoomed, and "-" only when it is zoomed.
        EXPECT_EQ(frame->mapZoomInButton->IsEnabled(), !c.mapZoomed);
        EXPECT_EQ(frame->mapZoomOutButton->IsEnabled(), c.mapZoomed);
        for (wxButton* arrow : {frame->mapLeftButton, frame->mapUpButton, frame->mapDownButton,
                                frame->mapRightButton})
            EXPECT_EQ(arrow->IsShown(), c.mapZoomed);
        // Image "+" needs a loaded image and no zoom, so with no image both image zoom buttons are
        // off.
        EXPECT_EQ(frame->imageZoomInButton->IsEnabled(), c.image && !c.imageZoomed);
        EXPECT_EQ(frame->imageZoomOutButton->IsEnabled(), c.imageZoomed);
        for (wxButton* arrow : {frame->imageLeftButton, frame->imageUpButton,
                                frame->imageDownButton, frame->imageRightButton})
            EXPECT_EQ(arrow->IsShown(), c.imageZoomed);
    }
    // Restores the flags for the other tests in this fixture.
    frame->mapZoomed = frame->imageLoaded = frame->imageZoomed = false;
}

TEST_F(ZoomTest, ArrowsStepAndClamp)
{
    WriteHiresPicture(folder.path());
    FlatMap* map = frame->mapPanel;
    // Up at 85 degrees: the centre becomes 90, the panel keeps the highest
    // crop and stores its centre, below 90; again the view does not move.
    frame->currentLat = 85;
    frame->currentLon = 0;
    Button(ID_MAP_ZOOMIN);
    ASSERT_TRUE(frame->mapZoomed);
    Button(ID_MAP_UP);
    // The crop is at the picture's top row even though the centre asked for 90.
    EXPECT_EQ(map->cropY, 0);
    EXPECT_LT(frame->mapZoomLat, 90);
    const double top = frame->mapZoomLat;
    Button(ID_MAP_UP);
    // The second step up leaves the stored centre where it was.
    EXPECT_EQ(frame->mapZoomLat, top);
    EXPECT_EQ(map->cropY, 0);
    // Left at -175 stops at -180: the leftmost crop, not one near 175.
    frame->mapZoomLat = 0;
    frame->mapZoomLon = -175;
    Button(ID_MAP_LEFT);
    EXPECT_EQ(map->cropX, 0);
    // The centre stays far to the left. A wrap past -180 would put it near 175 instead.
    EXPECT_LT(frame->mapZoomLon, -100);
    // Right and down move ten degrees.
    frame->mapZoomLat = 0;
    frame->mapZoomLon = 0;
    // The step is measured between two presses, starting from where the first one left the centre.
    Button(ID_MAP_RIGHT);
    const double lon = frame->mapZoomLon;
    Button(ID_MAP_RIGHT);
    EXPECT_NEAR(frame->mapZoomLon - lon, 10, 0.2);
    const double lat = frame->mapZoomLat;
    Button(ID_MAP_DOWN);
    EXPECT_NEAR(lat - frame->mapZoomLat, 10, 0.2);

    // The image: a tenth of its size per step, clamped at its edges.
    frame->DoModeChange(TraceMode);
    PumpEvents();
    // On a 1000 by 500 image a step is 100 pixels across and 50 down.
    ShowBackground(Plain(1000, 500));
    ImageMap* image = frame->imagePanel;
    frame->currentX = 30;
    frame->currentY = 250;
    Button(ID_IMAGE_ZOOMIN);
    PumpEvents();
    ASSERT_TRUE(frame->imageZoomed);
    Button(ID_IMAGE_LEFT);
    EXPECT_EQ(image->cropX, 0) << "x = 30 - 100 becomes 0";
    frame->imageZoomX = 950;
    Button(ID_IMAGE_RIGHT);
    // The crop's last column is 999, the image's right edge.
    EXPECT_EQ(image->cropX + image->cropW - 1, 999) << "x = 950 + 100 becomes 999";
    frame->imageZoomX = 500;
    frame->imageZoomY = 250;
    Button(ID_IMAGE_DOWN);
    const int y = frame->imageZoomY;
    frame->imageZoomY = 250;
    Button(ID_IMAGE_UP);
    // From 250, down gives 300 and up gives 200. The difference of 100 is two steps of 50.
    EXPECT_EQ(y - frame->imageZoomY, 2 * (500 / 10)) << "down and up by a tenth of the height";

    // An image 9 pixels high: the steps are 0 and the centre stays.
    ShowBackground(Plain(1000, 9));
    frame->currentX = 500;
    frame->currentY = 4;
    Button(ID_IMAGE_ZOOMIN);
    PumpEvents();
    ASSERT_TRUE(frame->imageZoomed);
    // An integer tenth of 9 is 0, so the arrows cannot move the centre.
    const int stay = frame->imageZoomY;
    Button(ID_IMAGE_UP);
    EXPECT_EQ(frame->imageZoomY, stay);
    Button(ID_IMAGE_DOWN);
    EXPECT_EQ(frame->imageZoomY, stay);

    // Without an image the arrows do nothing at all.
    frame->UnloadImage();
    frame->imageZoomX = 123;
    // The map buffer is marked to detect any redraw at all.
    MarkBuffer(frame->mapPanel);
    Button(ID_IMAGE_LEFT);
    EXPECT_EQ(frame->imageZoomX, 123);
    EXPECT_TRUE(StillMarked(frame->mapPanel)) << "not even a redraw";
}

TEST_F(ZoomTest, ZoomedPanelsStayZoomedAroundTheirCentresAfterARefresh)
{
    WriteHiresPicture(folder.path());
    frame->DoModeChange(TraceMode);
    PumpEvents();
    ShowBackground(Plain(1000, 500));
    frame->currentLat = 20;
    frame->currentLon = 30;
    Button(ID_MAP_ZOOMIN);
    frame->currentX = 400;
    frame->currentY = 200;
    Button(ID_IMAGE_ZOOMIN);
    ASSERT_TRUE(frame->mapZoomed);
    ASSERT_TRUE(frame->imageZoomed);
    const double lat = frame->mapZoomLat, lon = frame->mapZoomLon;
    const int x = frame->imageZoomX, y = frame->imageZoomY;
    const wxSize before = frame->mapPanel->GetClientSize();

    frame->SetSize(1100, 700);
    ASSERT_TRUE(WaitUntil([&] { return frame->mapPanel->GetClientSize() != before; }));
    Refresh();
    EXPECT_TRUE(frame->mapZoomed);
    EXPECT_TRUE(frame->mapPanel->zoomed);
    // The crop follows the new buffer size. The centre holds to within 0.3 degrees, and the image
    // centre to within a pixel.
    EXPECT_EQ(frame->mapPanel->cropW, frame->mapPanel->bufferWidthLess1 + 1) << "new crop size";
    EXPECT_NEAR(frame->mapZoomLat, lat, 0.3);
    EXPECT_NEAR(frame->mapZoomLon, lon, 0.3);
    EXPECT_TRUE(frame->imageZoomed);
    EXPECT_NEAR(frame->imageZoomX, x, 1);
    EXPECT_NEAR(frame->imageZoomY, y, 1);

    // A refresh without the picture drops the map zoom.
    frame->mapPanel->mapPicture = nullptr;
    delete frame->hiresMap;
    frame->hiresMap = nullptr;
    wxRemoveFile(folder.Path("BigBlueMarble.jpg"));
    Refresh();
    EXPECT_FALSE(frame->mapZoomed);
}

TEST_F(PanelDrawingTest, ALongRedrawShowsTheBusyCursorWhileItRuns)
{
    // A trace long enough for the walk to look at the clock on its way.
    for (int i = 0; i < 40000; ++i)
        frame->traceList.push_back(MapPoint(i % 2 ? 10 : 11, i % 360 - 180.0, NoAltitude,
                                            MapPointType::Vertex, "", *wxRED));
    int shown = 0;
    bool busy = false;
    // The seam records each time the busy screen is shown. The previous seam is returned and put
    // back at the end of the test.
    const auto previous = SetBusyScreenSeam([&] {
        ++shown;
        // Records whether the busy cursor was already on when the screen appeared.
        busy = wxIsBusy();
    });
    struct Case
    {
        const char* name;
        long delayMs; // how long the redraw takes before its lists are drawn
        int shown;
    };
    // A quick redraw never shows the busy screen. One that stalls for 600 ms before drawing its
    // lists shows it exactly once.
    for (const Case c : {Case{"quick", 0, 0}, Case{"slow", 600, 1}}) {
        SCOPED_TRACE(c.name);
        shown = 0;
        busy = false;
        // The seam runs inside DrawPanels, so the sleep delays the redraw itself.
        frame->drawPanelsSeam = [&] { wxMilliSleep(c.delayMs); };
        frame->traceList.push_back(MapPoint(12, 0, NoAltitude, 0, "", *wxRED)); // no kept drawing
        frame->DrawPanels();
        EXPECT_EQ(shown, c.shown);
        // The busy screen appears only after the busy cursor has begun.
        EXPECT_EQ(busy, c.shown > 0) << "with the busy cursor begun";
    }
    // Clears the seam, restores the previous one and empties the trace, so no other test inherits
    // the delay or the 40000 points.
    frame->drawPanelsSeam = nullptr;
    SetBusyScreenSeam(previous);
    frame->traceList.Clear();
}

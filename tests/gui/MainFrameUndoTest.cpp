// Undo and redo of the main window: the undo floor, the current point after
// an undo, circles as centre-and-header pairs, whole contours, sync points
// with their marker records, and the guards against records that are not there.
#include "MainFrameSyncSupport.h"

#include "ColourPalette.h"
#include "LabelDlg.h"

#include <wx/menu.h>
#include <wx/stattext.h>

namespace {

// An own-text point list of points (i, 10 * i) for i = 1 ... count.
std::string OwnTextPoints(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + "," + std::to_string(10 * i) + "\n";
    return text;
}

} // namespace

struct UndoRedoTest : SyncFixture
{
    void Undo() { Command(wxID_UNDO); }
    void Redo() { Command(wxID_REDO); }
    void UndoContour() { Command(ID_MENU_UNDO_CONTOUR); }

    // A point as a press on the world map adds it.
    void Trace(double lat, double lon) { PressMap(lat, lon); }

    // A distance circle as the circle command appends it, after the line in progress.
    void AddCircle(double lat, double lon, double radius, const wxColour& colour,
                   const wxString& label)
    {
        frame->traceList.AddCircle(lat, lon, radius, colour, label, NoAltitude,
                                   AltitudeMode::Absolute);
        frame->newLine = true;
        frame->redoList.Clear();
    }
};

TEST_F(UndoRedoTest, UndoNeverGoesBelowTheLoadedRecords)
{
    const wxString file = folder.Path("five.pointry");
    ASSERT_TRUE(WriteFileBytes(file, OwnTextPoints(5)));
    ASSERT_TRUE(frame->DoLoadPoints(file, false));
    const size_t loaded = frame->traceList.size();
    const std::string loadedTypes = Types(frame->traceList);
    EXPECT_EQ(loaded, 6u) << "five points and the load's closing break";
    EXPECT_EQ(frame->undoFloor, loaded);
    EXPECT_FALSE(frame->CanUndo());

    const double traced[3][2] = {{-10, 20}, {-20, 40}, {-30, 60}};
    for (const auto& p : traced)
        Trace(p[0], p[1]);
    ASSERT_EQ(frame->traceList.size(), loaded + 3);
    std::vector<MapPoint> tracedRecords(std::next(frame->traceList.begin(), long(loaded)),
                                        frame->traceList.end());

    for (int i = 2; i >= 0; --i) {
        ScopedLogRecorder log;
        Undo();
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Undo"}));
        EXPECT_EQ(frame->traceList.size(), loaded + size_t(i));
        ASSERT_FALSE(frame->redoList.empty());
        EXPECT_EQ(frame->redoList.back().lat, tracedRecords[size_t(i)].lat) << "newest first";
    }
    EXPECT_FALSE(frame->traceModified()) << "back at the loaded list";
    EXPECT_FALSE(frame->CanUndo());
    {
        ScopedLogRecorder log;
        Undo(); // at the floor: nothing
        EXPECT_EQ(log.Statuses(), std::vector<wxString>{""});
        EXPECT_EQ(frame->traceList.size(), loaded);
        EXPECT_EQ(frame->redoList.size(), 3u);
        EXPECT_EQ(Types(frame->traceList), loadedTypes);
    }
    for (int i = 0; i < 3; ++i) {
        ScopedLogRecorder log;
        Redo();
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Redo"}));
        EXPECT_EQ(frame->traceList.back().lat, tracedRecords[size_t(i)].lat) << "oldest first";
        EXPECT_EQ(frame->traceList.back().lon, tracedRecords[size_t(i)].lon);
    }
    EXPECT_TRUE(frame->redoList.empty());
    EXPECT_TRUE(frame->traceModified());
    EXPECT_EQ(frame->lineStartLat, tracedRecords[0].lat) << "the three form one line again";
    EXPECT_EQ(frame->linePointCount, 3);
}

TEST_F(UndoRedoTest, UndoMakesThePointBeforeCurrent)
{
    frame->traceColour = Palette::Blue;
    Trace(10, 20);
    Trace(12, 24);
    frame->traceColour = Palette::Red;
    Trace(14, 28);
    const MapPoint second = *std::next(frame->traceList.begin());
    EXPECT_EQ(frame->linePointCount, 3);

    Undo();
    EXPECT_EQ(frame->traceColour, Palette::Blue) << "the colour of the point before";
    EXPECT_EQ(frame->traceList.defaultColour, Palette::Blue);
    EXPECT_EQ(frame->colourSwatch->GetBackgroundColour(), Palette::Blue);
    EXPECT_EQ(frame->currentLat, second.lat);
    EXPECT_EQ(frame->currentLon, second.lon);
    EXPECT_EQ(frame->latField->GetValue(), FormatTrimmed(second.lat, 6));
    EXPECT_FALSE(frame->newLine);
    EXPECT_EQ(frame->linePointCount, 2);
    EXPECT_EQ(frame->contourValue, NoAltitude);

    // The next press continues the line.
    const double start = frame->lineStartLat;
    Trace(16, 30);
    EXPECT_EQ(frame->lineStartLat, start);
    EXPECT_EQ(frame->linePointCount, 3);
    EXPECT_EQ(frame->traceList.back().colour, Palette::Blue);
    EXPECT_TRUE(frame->redoList.empty()) << "a new point empties the redo list";
    EXPECT_FALSE(MenuEnabled(wxID_REDO));
}

TEST_F(UndoRedoTest, UndoToABreakStartsANewLine)
{
    Trace(10, 20);
    Trace(12, 24);
    Command(ID_MENU_END_LINE);
    Trace(30, 40);
    ASSERT_EQ(Types(frame->traceList), "VVBV");
    Undo();
    EXPECT_EQ(Types(frame->traceList), "VVB");
    EXPECT_TRUE(frame->newLine);
    EXPECT_EQ(frame->lineStartLat, BreakCoord);
    EXPECT_EQ(frame->linePointCount, 0);
    EXPECT_TRUE(MenuEnabled(wxID_REDO));
    Trace(35, 45);
    EXPECT_EQ(frame->lineStartLat, frame->traceList.back().lat) << "a new line starts";
    EXPECT_EQ(frame->linePointCount, 1);

    // Undo down to nothing: only the new-line flag.
    for (int i = 0; i < 4; ++i)
        Undo();
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_TRUE(frame->newLine);
    EXPECT_FALSE(frame->hasTracePoints());
    EXPECT_FALSE(frame->traceModified()) << "back at the cleared list";
    EXPECT_FALSE(MenuEnabled(wxID_UNDO));
}

TEST_F(UndoRedoTest, CircleUndoneInTwoStepsAndRedoneFromItsHeader)
{
    Trace(1, 2);
    AddCircle(-20, 130, 500, Palette::Blue, "Ring");
    const size_t before = frame->traceList.size();
    ASSERT_EQ(before, 1u + 1 + 363 + 1);

    Undo(); // the closing break
    EXPECT_EQ(frame->traceList.size(), before - 1);
    EXPECT_EQ(Types(frame->redoList), "B");
    Undo(); // the whole circle
    EXPECT_EQ(Types(frame->traceList), "VB");
    ASSERT_EQ(frame->redoList.size(), 3u);
    const MapPoint centre = *std::next(frame->redoList.begin());
    EXPECT_EQ(centre.type, MapPointType::Circle);
    EXPECT_EQ(centre.lat, -20);
    EXPECT_EQ(centre.label, "Ring");
    EXPECT_EQ(frame->redoList.back().lat, 500) << "the header, radius in km, on top";
    EXPECT_TRUE(frame->newLine);

    frame->traceColour = Palette::Red;
    frame->circleRadius = 1;
    Redo();
    EXPECT_TRUE(frame->redoList.empty()) << "the break below the pair is dropped";
    EXPECT_EQ(frame->traceList.size(), before);
    EXPECT_EQ(frame->circleRadius, 500);
    EXPECT_EQ(frame->traceColour, Palette::Blue);
    EXPECT_EQ(frame->currentLat, -20);
    EXPECT_EQ(frame->currentLon, 130);
    EXPECT_TRUE(frame->newLine);
    EXPECT_EQ(frame->traceList.back().type, MapPointType::Break);
    auto header = std::next(frame->traceList.begin(), 2);
    EXPECT_EQ(header->lat, 500);
    EXPECT_EQ(std::next(header)->label, "Ring");
    EXPECT_EQ(std::next(header)->lat, -20);
    EXPECT_EQ(std::next(header)->lon, 130);
    EXPECT_TRUE(frame->traceModified());
}

TEST_F(UndoRedoTest, RedoDropsACircleHeaderWithoutItsCentre)
{
    Trace(1, 2);
    const MapPoint header(500, 0, NoAltitude, MapPointType::Circle, "", Palette::Blue);
    const MapPoint plain(5, 6, NoAltitude, MapPointType::Vertex, "P", Palette::Green);
    // Alone on the redo list, and above a record that is no centre.
    frame->redoList.push_back(header);
    ScopedLogRecorder log;
    Redo();
    EXPECT_TRUE(frame->redoList.empty());
    EXPECT_EQ(Types(frame->traceList), "V");
    frame->redoList.push_back(plain);
    frame->redoList.push_back(header);
    Redo();
    EXPECT_EQ(Types(frame->traceList), "V");
    ASSERT_EQ(frame->redoList.size(), 1u);
    Redo(); // the plain record is redone as itself
    EXPECT_EQ(Types(frame->traceList), "VV");
    EXPECT_EQ(frame->traceList.back().label, "P");
    EXPECT_EQ(frame->traceList.back().lat, 5);
    EXPECT_EQ(frame->traceColour, Palette::Green);
}

TEST_F(UndoRedoTest, WholeContourUndoneAndRedonePointByPoint)
{
    Trace(10, 20);
    Trace(11, 21);
    Command(ID_MENU_END_LINE);
    const MapPoint endOfFirst = *std::next(frame->traceList.begin());
    Trace(20, 30);
    Trace(21, 31);
    Trace(22, 32);
    ASSERT_EQ(Types(frame->traceList), "VVBVVV");
    std::vector<double> lats;
    for (auto it = std::next(frame->traceList.begin(), 3); it != frame->traceList.end(); ++it)
        lats.push_back(it->lat);

    ScopedLogRecorder log;
    UndoContour();
    EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Undo Contour"}));
    EXPECT_EQ(Types(frame->traceList), "VVB");
    EXPECT_EQ(frame->redoList.size(), 3u);
    EXPECT_EQ(frame->redoList.back().lat, lats[0]) << "the line's first point on top";
    EXPECT_TRUE(frame->newLine);
    EXPECT_EQ(frame->currentLat, endOfFirst.lat) << "at the end of the previous line";
    EXPECT_EQ(frame->currentLon, endOfFirst.lon);
    EXPECT_EQ(frame->lineStartLat, BreakCoord);
    EXPECT_EQ(frame->linePointCount, 0);

    for (const double lat : lats) {
        Redo();
        EXPECT_EQ(frame->traceList.back().lat, lat);
    }
    EXPECT_EQ(Types(frame->traceList), "VVBVVV");
    EXPECT_EQ(frame->linePointCount, 3);

    // The undo floor inside a line stops the contour undo there.
    frame->undoFloor = 4;
    UndoContour();
    EXPECT_EQ(Types(frame->traceList), "VVBV");
    EXPECT_FALSE(frame->newLine) << "the line goes on from the floor";
    EXPECT_EQ(frame->currentLat, lats[0]);
    EXPECT_TRUE(frame->traceModified());

    // In Sync mode the command changes nothing.
    frame->undoFloor = 0;
    frame->programMode = SyncMode;
    UndoContour();
    EXPECT_EQ(frame->traceList.size(), 4u);
    frame->programMode = MapOnlyMode;
}

TEST_F(UndoRedoTest, WholeContourAfterACircleMovesTheCircleAsAPair)
{
    Trace(1, 2);
    AddCircle(-20, 130, 500, Palette::Blue, "Ring");
    UndoContour();
    EXPECT_EQ(Types(frame->traceList), "VB");
    EXPECT_EQ(Types(frame->redoList), "BCC");
    Redo();
    EXPECT_TRUE(frame->redoList.empty());
    EXPECT_EQ(frame->traceList.size(), 366u);
    EXPECT_EQ(std::next(frame->traceList.begin(), 2)->lat, 500);
}

TEST_F(UndoRedoTest, TraceModeUndoKeepsThePixelTwins)
{
    StartSyncedTrace();
    PressImage(250, 125);
    PressImage(300, 150);
    PressImage(350, 175);
    ASSERT_EQ(frame->imagePointList.size(), 3u);
    Undo();
    EXPECT_EQ(frame->imagePointList.size(), 2u);
    EXPECT_EQ(frame->currentX, 300);
    EXPECT_EQ(frame->currentY, 150);
    frame->contourField->ChangeValue("55");
    Redo();
    ASSERT_EQ(frame->imagePointList.size(), 3u);
    // The twin comes from the sync again: the same pixel, to a pixel.
    EXPECT_NEAR(frame->imagePointList.back().lon, 350, 1);
    EXPECT_NEAR(frame->imagePointList.back().lat, 175, 1);
    EXPECT_EQ(frame->traceList.back().alt, NoAltitude)
        << "the record's own altitude, not the field";
}

TEST_F(UndoRedoTest, UndoLeavesBothListsAsBeforeThePressAndChangesOnlyTheirEnds)
{
    // A point off the picture has a break for twin, and none when the image
    // list ends with a break already: the lists differ in length. An undo
    // still leaves both lists as they were before the press it takes back,
    // and changes only their ends, also after a long list.
    const struct
    {
        const char* name;
        // p: a press on the map on the picture, o: west of it, n: north of it
        // (its first row), i: a press on the image panel, b: line break, u: undo
        const char* steps;
    } cases[] = {
        {"points on the picture", "pppuuu"},
        {"pressed on the image panel", "ioiipuuuuu"},
        {"points off it after one on it", "pooouuuu"},
        {"off, on and off again", "opoopuuuuu"},
        {"a break after points off it", "poobpuuuuu"},
        {"a break, then off it", "ppboouuuuu"},
        {"north of it, in its first row", "pnnpnuuuuu"},
        {"north and west of it", "onpnouuuuu"},
        {"undone and traced again", "poouopuuupuu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartSyncedTrace();
        // The picture shows 36 by 18 degrees about (0, 0): a point west of it
        // has a negative pixel, one north of it a pixel in its first row.
        ASSERT_TRUE(WriteFileBytes(folder.Path("world.syncora"),
                                   "world.png\n2,3.6e-02,-3.6e-02,0,0,1000,500\n\n"));
        ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("world.syncora")));
        // A long list before the presses: every record gone through again would show.
        for (int i = 0; i < 200; ++i) {
            frame->traceList.push_back(MapPoint(1, i % 2 ? -30 : 0.01 * i, NoAltitude,
                                                MapPointType::Vertex, wxEmptyString,
                                                Palette::Blue, AltitudeMode::Absolute));
        }
        frame->RebuildImagePoints();
        frame->undoFloor = frame->traceList.size();
        std::vector<std::pair<std::vector<MapPoint>, std::vector<MapPoint>>> before;
        int step = 0;
        for (const char* s = c.steps; *s; ++s, ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step << " (" << *s << ")");
            const double lat = step % 3, lon = 2 + step;
            if (*s != 'u')
                before.emplace_back(Records(frame->traceList), Records(frame->imagePointList));
            if (*s == 'p') {
                Trace(lat, lon);
            } else if (*s == 'o') {
                Trace(lat, -30 - lon);
            } else if (*s == 'n') {
                Trace(20 + lat, lon);
            } else if (*s == 'i') {
                PressImage(200 + 10 * step, 100 + 5 * step);
            } else if (*s == 'b') {
                Command(ID_MENU_END_LINE);
            } else {
                const Pointry::Stamp trace = frame->traceList.ChangeStamp();
                const Pointry::Stamp image = frame->imagePointList.ChangeStamp();
                Undo();
                ASSERT_FALSE(before.empty());
                ExpectSameLists(before.back().first, frame->traceList);
                ExpectSameLists(before.back().second, frame->imagePointList);
                before.pop_back();
                // Only the end changed (the new last record is read for the current point).
                EXPECT_GE(frame->traceList.UnchangedSince(trace) + 1, frame->traceList.size());
                EXPECT_GE(frame->imagePointList.UnchangedSince(image) + 1,
                          frame->imagePointList.size());
            }
        }
        EXPECT_EQ(frame->traceList.size(), frame->undoFloor);
        // A rebuild of the twins only reads the trace list.
        const Pointry::Stamp read = frame->traceList.ChangeStamp();
        frame->RebuildImagePoints();
        EXPECT_EQ(frame->traceList.UnchangedSince(read), frame->traceList.size());
        frame->redoList.Clear();
        frame->ClearTraceData();
        frame->CountTraceEdit(EditCount::Recorded);
    }
}

TEST_F(UndoRedoTest, SyncPointsUndoneAndRedoneWithTheirMarkers)
{
    StartSync();
    AddSync(250, 125, FlatLat(125), FlatLon(250));
    AddSync(750, 125, FlatLat(125), FlatLon(750));
    AddSync(500, 400, FlatLat(400), FlatLon(500));
    ASSERT_EQ(frame->syncPoints.size(), 3u);
    ASSERT_EQ(Types(frame->traceList), "MBMBMB");
    ASSERT_EQ(Types(frame->imagePointList), "MBMBMB");

    ScopedLogRecorder log;
    Undo();
    EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Undo"}));
    EXPECT_EQ(frame->syncPoints.size(), 2u);
    EXPECT_EQ(frame->syncRedo.size(), 1u);
    EXPECT_EQ(frame->syncPointCount(), 2u);
    EXPECT_EQ(frame->syncCountField->GetValue(), "2");
    EXPECT_TRUE(frame->syncUnsaved());
    EXPECT_EQ(Types(frame->traceList), "MBMB");
    EXPECT_EQ(Types(frame->imagePointList), "MBMB");
    EXPECT_EQ(frame->currentX, 750);
    EXPECT_EQ(frame->currentY, 125);
    EXPECT_EQ(frame->currentLat, FlatLat(125));
    EXPECT_TRUE(MenuEnabled(wxID_REDO));

    Redo();
    EXPECT_EQ(frame->syncPoints.size(), 3u);
    EXPECT_TRUE(frame->syncRedo.empty());
    EXPECT_EQ(frame->syncCountField->GetValue(), "3");
    ASSERT_EQ(Types(frame->traceList), "MBMBMB");
    const MapPoint marker = *std::prev(frame->traceList.end(), 2);
    EXPECT_EQ(marker.lat, FlatLat(400));
    EXPECT_EQ(marker.lon, FlatLon(500));
    EXPECT_EQ(marker.colour, Palette::Green);
    const MapPoint twin = *std::prev(frame->imagePointList.end(), 2);
    EXPECT_EQ(twin.lat, 400);
    EXPECT_EQ(twin.lon, 500);
    EXPECT_EQ(frame->currentX, 500);
    EXPECT_EQ(frame->currentY, 400);

    // All undone: nothing unsaved, the lists empty.
    for (int i = 0; i < 3; ++i)
        Undo();
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_FALSE(frame->syncUnsaved());
    EXPECT_FALSE(MenuEnabled(wxID_UNDO));
}

TEST_F(UndoRedoTest, SyncUndoNeverRemovesRecordsThatAreNotThere)
{
    StartSync();
    AddSync(250, 125, FlatLat(125), FlatLon(250));
    AddSync(750, 125, FlatLat(125), FlatLon(750));
    // The lists lost their markers (fewer than the two records an undo removes).
    frame->traceList.Clear();
    frame->imagePointList.Clear();
    frame->imagePointList.push_back(
        MapPoint(1, 1, NoAltitude, MapPointType::Marked, "", Palette::Green));
    Undo();
    EXPECT_EQ(frame->syncPoints.size(), 1u);
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_EQ(frame->imagePointList.size(), 1u);
    Undo();
    EXPECT_TRUE(frame->syncPoints.empty());
    EXPECT_EQ(frame->imagePointList.size(), 1u);
}

TEST_F(UndoRedoTest, OldOverlaySyncIsNeverEdited)
{
    StartSync();
    AddSync(250, 125, FlatLat(125), FlatLon(250));
    AddSync(750, 125, FlatLat(125), FlatLon(750));
    Undo();
    for (const int oldType : {0, 1}) {
        frame->syncSettings.mapType = oldType;
        ScopedLogRecorder log;
        Undo();
        Redo();
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", ""}));
        EXPECT_EQ(frame->syncPoints.size(), 1u);
        EXPECT_EQ(frame->syncRedo.size(), 1u);
        EXPECT_EQ(frame->traceList.size(), 2u);
    }
}

TEST_F(UndoRedoTest, RedoOfARefusedSyncPointDropsIt)
{
    StartSync();
    AddSync(250, 125, FlatLat(125), FlatLon(250));
    AddSync(750, 125, FlatLat(125), FlatLon(750));
    Undo();
    // The same point added again in between: the redo finds a duplicate.
    AddSync(750, 125, FlatLat(125), FlatLon(750));
    frame->syncRedo.push_back(frame->syncPoints.back());
    ScopedLogRecorder log;
    Redo();
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Sync List already contains this point."});
    EXPECT_EQ(log.Statuses().back(), "Redo");
    EXPECT_EQ(frame->syncPoints.size(), 2u);
    EXPECT_TRUE(frame->syncRedo.empty());
    EXPECT_EQ(frame->traceList.size(), 4u);
}

// Unsaved work stays unsaved through an undo, whatever raised the undo floor
// before it; Exit then asks the Save/Discard question.
struct UnsavedWorkTest : SyncSessionFixture
{
    void Trace(double lat, double lon) { PressMap(lat, lon); }
};

TEST_F(UnsavedWorkTest, UndoNeverCountsUnsavedWorkAsSaved)
{
    const wxString appended = folder.Path("more.pointry");
    ASSERT_TRUE(WriteFileBytes(appended, OwnTextPoints(2)));
    struct Case
    {
        const char* name;
        std::function<void()> before; // the work, and what raised the floor
    } cases[] = {
        {"mode change",
         [&] {
             for (int i = 1; i <= 5; ++i)
                 Trace(i, 2 * i);
             frame->DoModeChange(TraceMode);
             PumpEvents();
         }},
        {"append",
         [&] {
             Trace(1, 2);
             Trace(3, 4);
             ASSERT_TRUE(frame->DoLoadPoints(appended, true));
         }},
        {"label last point on a saved list",
         [&] {
             Trace(1, 2);
             Trace(3, 4);
             choosers.Choose(folder.Path("saved.pointry"));
             ASSERT_TRUE(frame->DoSavePoints());
             ASSERT_FALSE(frame->traceModified());
             dialogs.Answer([](wxDialog* dialog) {
                 auto* label = dynamic_cast<LabelDlg*>(dialog);
                 EXPECT_NE(label, nullptr) << dialog->GetTitle();
                 if (label)
                     label->label = "Gate";
                 return int(wxID_OK);
             });
             Command(ID_MENU_LABEL_LAST);
             ASSERT_EQ(frame->traceList.back().label, "Gate");
         }},
        {"cancelled picture load in Trace mode",
         [&] {
             frame->DoModeChange(TraceMode);
             PumpEvents();
             Trace(1, 2);
             Trace(3, 4);
             choosers.Cancel();
             Command(ID_MENU_LOAD_IMAGE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->DoModeChange(MapOnlyMode);
        PumpEvents();
        frame->ClearTraceData();
        c.before();
        const size_t held = frame->traceList.size();
        Trace(-5, -6);
        Command(wxID_UNDO);
        ASSERT_EQ(frame->traceList.size(), held) << "the new point is undone";
        EXPECT_TRUE(frame->traceModified());

        dialogs.asked.clear();
        dialogs.Box(wxID_CANCEL); // Save or Discard
        Command(wxID_EXIT);
        ASSERT_TRUE(frame) << "the program stays open";
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].message,
                  "There is unsaved Trace Point List data, do you want to Save or Discard?");
        EXPECT_EQ(log.Statuses().back(), "Cancelled Exit");
        EXPECT_EQ(frame->traceList.size(), held);
    }
}

// A list back where it was saved, replace-loaded or cleared counts as saved:
// an added point and its undo ask nothing; what differs from the file still asks.
TEST_F(UnsavedWorkTest, UndoBackToTheSavedListCountsAsSaved)
{
    const wxString loaded = folder.Path("three.pointry");
    ASSERT_TRUE(WriteFileBytes(loaded, OwnTextPoints(3)));
    struct Case
    {
        const char* name;
        std::function<void()> saved; // leaves a list that equals its file, or none
    } cases[] = {
        {"save",
         [&] {
             Trace(1, 2);
             Trace(3, 4);
             choosers.Choose(folder.Path("saved.pointry"));
             ASSERT_TRUE(frame->DoSavePoints());
         }},
        {"replace-load", [&] { ASSERT_TRUE(frame->DoLoadPoints(loaded, false)); }},
        {"clear",
         [&] {
             Trace(1, 2);
             dialogs.Box(wxID_NO); // Discard
             Command(ID_MENU_CLEAR_POINTS);
             ASSERT_TRUE(frame->traceList.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->DoModeChange(MapOnlyMode);
        PumpEvents();
        frame->ClearTraceData();
        Trace(7, 8); // unsaved work before
        c.saved();
        ASSERT_FALSE(frame->traceModified());
        const size_t held = frame->traceList.size();

        Trace(-5, -6);
        EXPECT_TRUE(frame->traceModified());
        Command(wxID_UNDO);
        ASSERT_EQ(frame->traceList.size(), held);
        EXPECT_FALSE(frame->traceModified()) << "the list equals its file again";
        dialogs.asked.clear();
        EXPECT_TRUE(frame->OKtoOverwritePoints());
        EXPECT_TRUE(dialogs.asked.empty()) << "Exit asks nothing";

        Command(wxID_REDO);
        EXPECT_TRUE(frame->traceModified()) << "the redone point is not in the file";
        Command(wxID_UNDO);
        EXPECT_FALSE(frame->traceModified());

        // A new point after an undo, then its undo: back at the file again;
        // two points and one undo: one point more than the file.
        Trace(-7, -8);
        Trace(-9, -10);
        Command(wxID_UNDO);
        EXPECT_TRUE(frame->traceModified());
        Command(wxID_UNDO);
        EXPECT_FALSE(frame->traceModified());
    }
}

// Undo over a rewrite (a label given to the last point, a circle's two undo
// steps) never lands on the saved count with a list that differs from the file.
TEST_F(UnsavedWorkTest, UndoAfterARewriteOrACircleStaysModified)
{
    frame->DoModeChange(MapOnlyMode);
    PumpEvents();
    Trace(1, 2);
    choosers.Choose(folder.Path("saved.pointry"));
    ASSERT_TRUE(frame->DoSavePoints());
    Trace(3, 4);
    frame->circleRadius = 50;
    dialogs.Answer([](wxDialog*) { return int(wxID_OK); }); // the circle dialog as it is
    Command(ID_MENU_DISTANCE_CIRCLE);
    ASSERT_EQ(frame->traceList.back().type, MapPointType::Break);
    Command(wxID_UNDO); // the closing break
    Command(wxID_UNDO); // the circle
    EXPECT_TRUE(frame->traceModified()) << "the point before the circle is not in the file";
}

// The sync points: back at the saved list is saved; Finalize's list save leaves
// nothing for Exit to ask about.
TEST_F(UnsavedWorkTest, SyncPointsBackAtTheSavedListAskNothing)
{
    StartSync(FixturePicture(), folder.Path("world.png"));
    AddSync(100, 100, FlatLat(100), FlatLon(100));
    AddSync(800, 150, FlatLat(150), FlatLon(800));
    AddSync(400, 400, FlatLat(400), FlatLon(400));
    ASSERT_EQ(frame->syncPoints.size(), 3u);

    dialogs.MapType(SyncMapType::Flatmap);
    dialogs.Sync(wxID_OK, SaveSyncChoice::SavePointList);
    choosers.Choose(folder.Path("list.txt"));
    Button(ID_BUTTON_FINALIZE);
    PumpEvents();
    ASSERT_TRUE(wxFileExists(folder.Path("list.txt")));
    ASSERT_TRUE(frame->syncSettings.valid);
    EXPECT_FALSE(frame->syncUnsaved());
    dialogs.asked.clear();
    EXPECT_TRUE(frame->OKtoOverwriteSettings());
    EXPECT_TRUE(dialogs.asked.empty()) << "Exit asks nothing after the list was saved";

    AddSync(600, 300, FlatLat(300), FlatLon(600));
    EXPECT_TRUE(frame->syncUnsaved());
    Command(wxID_UNDO);
    EXPECT_FALSE(frame->syncUnsaved()) << "the points equal the saved list";
    Command(wxID_UNDO);
    EXPECT_TRUE(frame->syncUnsaved()) << "one point fewer than the saved list";
    Command(wxID_REDO);
    EXPECT_TRUE(frame->syncUnsaved()) << "a redone point counts as a change";
}

// The main window's menus, the routing of every command to its handler, the
// menu enable rules, status-bar fields 1 to 3 and the recent-file entries.
#include "MainFrameTestSupport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
// Fixture for the menu, routing and status-bar tests; each test gets its frame from Make.
class MainFrameMenus : public MainFrameTest
{
};

// Reads the frame's static event table.
struct EventTableReader : MainFrame
{
    // sm_eventTable is the protected static table that wxWidgets' event-table macros declare in
    // MainFrame, so deriving from the frame is what lets this reach it. Only the static function
    // is used; the struct is never made.
    static const wxEventTable& Table() { return sm_eventTable; }
};

// The handler that the static table gives an event of this type and id
// (the first matching row), or null.
wxEventFunction RoutedHandler(wxEventType type, int id)
{
    // Walks only the frame's own rows, up to the closing row with a null function. Rows of
    // base-class tables, which wxEventTable links through baseTable, are not followed.
    for (const wxEventTableEntry* e = EventTableReader::Table().entries; e->m_fn; ++e) {
        if (e->m_eventType != type)
            continue;
        // There are three kinds of row. A wxID_ANY row matches every id. A row with no last id
        // matches its one id. A range row matches both of its ends inclusively, so a wxID_FILE1 to
        // wxID_FILE9 row matches wxID_FILE9 too.
        const bool matches = e->m_id == wxID_ANY ||
                             (e->m_lastId == wxID_ANY ? e->m_id == id
                                                      : id >= e->m_id && id <= e->m_lastId);
        // The first matching row wins. A later row for the same type and id is never reported.
        if (matches)
            return e->m_fn->GetEvtMethod();
    }
    return nullptr;
}

// These give the form of member pointer that the table stores, so a row's expected handler
// compares equal to what RoutedHandler returns.
#define COMMAND(f) wxCommandEventHandler(MainFrame::f)
#define UPDATE(f) wxUpdateUIEventHandler(MainFrame::f)

// One menu item as the frame must build it. An empty help means the item shows the stock help for
// its id.
struct MenuItemRow
{
    int id;
    const char* text;
    const char* help;
    wxItemKind kind;
    // The expected wxEVT_MENU handler for the id, compared by member pointer.
    wxEventFunction handler;
};

// There is one row per item with its own id. Their order is not checked, only that each id is
// unique. Two ids may share a handler, as both clear-points items and both polygon items do.
std::vector<MenuItemRow> MenuItems()
{
    return {
        {wxID_NEW, "&New Sync Mode Project", "Create a new Sync project", wxITEM_NORMAL, COMMAND(OnFileNewSync)},
        {ID_MENU_NEW_TRACE, "New &Trace Mode Project", "Create a new Trace project", wxITEM_NORMAL, COMMAND(OnFileNewTrace)},
        {ID_MENU_NEW_MAPONLY, "New Map-&Only Mode Project", "Create a new Map-Only project", wxITEM_NORMAL, COMMAND(OnFileNewMapOnly)},
        {ID_MENU_LOAD_IMAGE, "Load Sync &Image...", "Load the Sync image file", wxITEM_NORMAL, COMMAND(OnLoadImage)},
        {ID_MENU_UNLOAD_IMAGE, "&Unload Sync Image...", "Close the Sync image file", wxITEM_NORMAL, COMMAND(OnCloseImage)},
        {ID_MENU_LOAD_SETTINGS, "&Load Sync Settings...", "Load the Sync image settings", wxITEM_NORMAL, COMMAND(OnLoadSettings)},
        {ID_MENU_SAVE_SETTINGS, "Save S&ync Settings", "Save the Sync image settings", wxITEM_NORMAL, COMMAND(OnSaveSettings)},
        {ID_MENU_LOAD_POINTS, "Load Trace &Point List...", "Load list of Trace points from a GIS file", wxITEM_NORMAL, COMMAND(OnFileOpen)},
        {ID_MENU_SAVE_POINTS, "&Save Trace Point List", "Save current Trace Point List to a GIS file", wxITEM_NORMAL, COMMAND(OnFileSave)},
        {ID_MENU_CLEAR_POINTS, "&Clear Trace Point List", "Clear current Trace Point List", wxITEM_NORMAL, COMMAND(OnClearPoints)},
        {ID_MENU_SAVE_MAP, "Save &Map to File", "Save current Map panel as an image file", wxITEM_NORMAL, COMMAND(OnSaveMap)},
        {ID_MENU_SAVE_IMAGE, "Save Image to &File", "Save current Image panel to an image file", wxITEM_NORMAL, COMMAND(OnSaveImage)},
        {ID_MENU_CLEAR_RECENT, "&Clear Recent History", "Delete all lists of recent files", wxITEM_NORMAL, COMMAND(OnDelRecent)},
        {wxID_EXIT, "E&xit\tAlt+F4", "", wxITEM_NORMAL, COMMAND(OnFileExit)},
        {wxID_UNDO, "&Undo Trace/Sync\tCtrl+Z", "Undo the last Edit", wxITEM_NORMAL, COMMAND(OnUndo)},
        {wxID_REDO, "&Redo Trace/Sync\tCtrl+Y", "Redo the Undo", wxITEM_NORMAL, COMMAND(OnRedo)},
        {ID_MENU_UNDO_CONTOUR, "&Undo Whole Contour", "Undo the last Contour", wxITEM_NORMAL, COMMAND(OnUndoContour)},
        {ID_MENU_WAYPOINT_LABELS, "Show Waypoint Labels", "Show Waypoint Labels", wxITEM_CHECK, COMMAND(OnLabelWaypoints)},
        {ID_MENU_TRACE_COLOUR, "Change Trace Colour", "Change Trace Colour", wxITEM_NORMAL, COMMAND(OnTraceColour)},
        {ID_MENU_END_LINE, "End Current Line", "End current trace line so next point is not connected", wxITEM_NORMAL, COMMAND(OnBreakTrace)},
        {ID_MENU_LABEL_LAST, "Label Last Point...", "Add a text label to the last point", wxITEM_NORMAL, COMMAND(OnLabelLast)},
        {ID_MENU_NEW_MAP_POINT, "New Map Point...", "Select new map point", wxITEM_NORMAL, COMMAND(OnLabelNew)},
        {ID_MENU_AMG_POINT, "AMG Point", "Set map point using AMG coordinates", wxITEM_NORMAL, COMMAND(OnAMGPoint)},
        {ID_MENU_CLEAR_ALL_POINTS, "Clear All Points", "Clear all current trace data", wxITEM_NORMAL, COMMAND(OnClearPoints)},
        {ID_MENU_CLOSE_POLYGON, "Close Polygon", "Make current trace line into a closed Polygon", wxITEM_NORMAL, COMMAND(OnPolygon)},
        {ID_MENU_ADD_SYNC_POINT, "Add S&ync Point", "Add Sync at Selected Points", wxITEM_NORMAL, COMMAND(OnSyncPoint)},
        {ID_MENU_LOAD_SYNC_POINTS, "&Load list of Sync Points", "Load a new list of previously saved Sync Points from a file", wxITEM_NORMAL, COMMAND(OnLoadSyncPoints)},
        {ID_MENU_SAVE_SYNC_POINTS, "&Save list of Sync Points", "Save the current list of Sync Points to a file", wxITEM_NORMAL, COMMAND(OnSaveSyncPoints)},
        {ID_MENU_WIPE_SYNC_POINTS, "&Wipe All Sync points", "Clear All Sync points", wxITEM_NORMAL, COMMAND(OnResetSync)},
        {ID_MENU_FINALIZE_SYNC, "&Finalize Sync Settings", "Finalize Sync Settings", wxITEM_NORMAL, COMMAND(OnSyncNow)},
        {ID_MENU_FLATMAP, "Flatmap", "Flatmap", wxITEM_RADIO, COMMAND(OnFlatmap)},
        {ID_MENU_GLOBEMAP, "Globemap", "Globemap", wxITEM_RADIO, COMMAND(OnGlobemap)},
        {ID_MENU_MERCATOR, "Mercator", "Mercator", wxITEM_RADIO, COMMAND(OnMercator)},
        {ID_MENU_MERCATOR_LIKE, "Mercator-like", "Mercator-like", wxITEM_RADIO, COMMAND(OnMercPoly)},
        {ID_MENU_TOOLS_POLYGON, "Close Polygon", "Make current trace line into a closed Polygon", wxITEM_NORMAL, COMMAND(OnPolygon)},
        {ID_MENU_DISTANCE_CIRCLE, "Add Distance Circle...", "Add a circle contour of specified centre and radius", wxITEM_NORMAL, COMMAND(OnDistanceCircle)},
        {ID_MENU_THREE_POINT_CIRCLE, "Three point Circle", "Add a full circle on Image panel using last three points", wxITEM_NORMAL, COMMAND(OnTriangleCircle)},
        {ID_MENU_THREE_POINT_ARC, "Three point Arc", "Add an arc of a circle on Image panel using last three points", wxITEM_NORMAL, COMMAND(OnTriangleArc)},
        {wxID_HELP, "&View Help\tCtrl+F1", "Open help file", wxITEM_NORMAL, COMMAND(OnHelpMain)},
        {ID_MENU_LICENCE, "&Licence", "View software licence information", wxITEM_NORMAL, COMMAND(OnLicence)},
        {ID_MENU_CHECK_UPDATES, "&Check for Updates...", "Check online for program updates", wxITEM_NORMAL, COMMAND(OnCheckUpdate)},
        {wxID_ABOUT, "&About Pointry-Sync...", "", wxITEM_NORMAL, COMMAND(OnAbout)},
    };
}

// A state of the frame for the enable rules.
struct State
{
    // Names the column in a SCOPED_TRACE when a check fails.
    const char* name;
    // Applied to a fresh frame after the items have been preset, so it must change only frame
    // data, never an item's enabled state.
    std::function<void(MainFrame&)> set;
};

// Gives the frame an open line of the given length. With 3 points it pushes (10, 20), (11, 21) and
// (12, 22), the latitude first.
void OpenLine(MainFrame& w, int points)
{
    for (int i = 0; i < points; ++i)
        w.traceList.push_back(MapPoint(10 + i, 20 + i, -9999, 0, "", *wxRED));
    // Only an empty line leaves the next point starting a new line.
    w.newLine = points == 0;
    // The line's start is the first point's latitude, 10. With no points it is -999, the same
    // value the "start unknown" state sets.
    w.lineStartLat = points > 0 ? 10 : -999;
    w.linePointCount = points;
}

// The columns of the enable tables.
std::vector<State> States()
{
    // The order here is the column order of every EnableRow string in both enable tables. A new
    // state needs one more character in each row, at the matching place.
    return {
        {"MapOnly fresh", [](MainFrame&) {}},
        {"MapOnly 3-point line", [](MainFrame& w) { OpenLine(w, 3); }},
        {"MapOnly 4 points, floor 4, redo", [](MainFrame& w) {
             // The undo floor equals the point count, so nothing above the floor can be undone.
             // Undo's column is '0' here while redo's is '1', because the redo list holds one
             // point.
             OpenLine(w, 4);
             w.undoFloor = 4;
             w.redoList.push_back(MapPoint());
         }},
        {"Trace valid, image, line broken", [](MainFrame& w) {
             w.programMode = TraceMode;
             w.syncSettings.valid = true;
             w.imageLoaded = true;
             OpenLine(w, 2);
             // The line is broken even though it has two points. End Current Line's column is '0'
             // here.
             w.newLine = true;
         }},
        {"Trace not valid, start unknown", [](MainFrame& w) {
             w.programMode = TraceMode;
             OpenLine(w, 3);
             // This overrides the start that OpenLine gave. Both polygon items' columns are '0'
             // here.
             w.lineStartLat = -999;
         }},
        {"Sync fresh", [](MainFrame& w) { w.programMode = SyncMode; }},
        {"Sync image, pixel 0,0, 1 point, redo", [](MainFrame& w) {
             w.programMode = SyncMode;
             w.imageLoaded = true;
             w.syncPoints.push_back(SyncPoint());
             w.syncRedo.push_back(SyncPoint());
             OpenLine(w, 3);
         }},
        {"Sync image, pixel 0,7, 3 points", [](MainFrame& w) {
             w.programMode = SyncMode;
             w.imageLoaded = true;
             w.syncSettings.valid = true;
             // A pixel other than 0,0 together with three sync points is the only column where Add
             // Sync Point and Finalize are '1'.
             w.currentY = 7;
             w.syncPoints.resize(3);
         }},
    };
}

// One item of an enable table and what its rule must give in each state.
struct EnableRow
{
    int id;
    const char* expected; // one '1' or '0' per state of States()
};

// The update-UI event goes through the frame's own handler chain so that its rule runs. The bar is
// read afterwards, not the event, because the rule sets the item directly (see
// ItemsWithoutARuleAreLeftAlone).
bool MenuEnabled(MainFrame& w, int id)
{
    wxUpdateUIEvent update(id);
    // Marks the frame as the sender, the same as for an event that the toolkit raises.
    update.SetEventObject(&w);
    w.GetEventHandler()->ProcessEvent(update);
    return w.GetMenuBar()->IsEnabled(id);
}

// The items of an enable table: how to enable one directly, how to read it
// after its update-UI rule ran, and its name in a failure.
struct EnableTarget
{
    // Sets an item's enabled state without going through any rule.
    std::function<void(MainFrame&, int id, bool enable)> set;
    // Runs the item's rule and reports whether the item is enabled afterwards.
    std::function<bool(MainFrame&, int id)> enabledAfterRule;
    // Text for the SCOPED_TRACE of a failing item.
    std::function<std::string(MainFrame&, int id)> name;
};

// Each state of States() on a fresh frame from make: every item starts in the
// wrong state, so that a missing rule shows, and its rule must put it right.
void CheckEnableRules(const std::function<MainFrame*()>& make, const std::vector<EnableRow>& rows,
                      const EnableTarget& target)
{
    const std::vector<State> states = States();
    for (size_t s = 0; s < states.size(); ++s) {
        SCOPED_TRACE(states[s].name);
        // Each state gets a new frame, so nothing from an earlier column carries over.
        MainFrame* w = make();
        for (const EnableRow& row : rows)
            target.set(*w, row.id, row.expected[s] != '1');
        // The state goes in after the preset. It changes only data, so the items stay wrong until
        // their rules run.
        states[s].set(*w);
        for (const EnableRow& row : rows) {
            SCOPED_TRACE(target.name(*w, row.id));
            // expected[s] indexes the same column as states[s]. A row shorter than States() would
            // read past its string.
            EXPECT_EQ(target.enabledAfterRule(*w, row.id), row.expected[s] == '1');
        }
    }
}
} // namespace

TEST_F(MainFrameMenus, EveryItemTextHelpKindAndHandler)
{
    MainFrame* w = Make();
    wxMenuBar* bar = w->GetMenuBar();
    // There are exactly five top-level menus. Fewer would make the loop below read missing menus.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const char* titles[] = {"&File", "&Edit", "&Sync-Image", "&Tools", "&Help"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    // The frame keeps pointers to the first four menus and the tests use them. The Help menu has
    // none.
    EXPECT_EQ(w->fileMenu, bar->GetMenu(0));
    EXPECT_EQ(w->editMenu, bar->GetMenu(1));
    EXPECT_EQ(w->syncMenu, bar->GetMenu(2));
    EXPECT_EQ(w->toolsMenu, bar->GetMenu(3));

    std::set<int> seen;
    for (const MenuItemRow& row : MenuItems()) {
        SCOPED_TRACE(row.text);
        // A repeated id would make FindItem and the routing check find the same item twice.
        EXPECT_TRUE(seen.insert(row.id).second) << "ids are unique";
        wxMenuItem* item = bar->FindItem(row.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemLabel(), row.text);
        // An empty help text of a stock item shows the toolkit's own.
        EXPECT_EQ(item->GetHelp(), *row.help ? wxString(row.help) : wxGetStockHelpString(row.id));
        EXPECT_EQ(item->GetKind(), row.kind);
        // The item must reach the handler named in its row through the static table, not through a
        // Bind.
        EXPECT_EQ(RoutedHandler(wxEVT_MENU, row.id), row.handler);
    }
    // The two recent-file submenus come after "Save Image to &File", empty on a first run.
    const wxMenuItemList& file = w->fileMenu->GetMenuItems();
    std::vector<wxString> submenus;
    for (wxMenuItem* item : file)
        if (item->IsSubMenu()) {
            submenus.push_back(item->GetItemLabel());
            // The submenus start empty, which needs a file history with no entries from earlier
            // runs.
            EXPECT_EQ(item->GetSubMenu()->GetMenuItemCount(), 0u);
        }
    // These are the only submenus of File, in this order: points first, then settings.
    EXPECT_EQ(submenus, (std::vector<wxString>{"&Recent Trace Point List Files", "&Recent Settings Files"}));
    // The check mark mirrors the frame's waypointLabels flag when the frame starts.
    EXPECT_TRUE(w->editMenu->IsChecked(ID_MENU_WAYPOINT_LABELS) == w->waypointLabels);
    // Flatmap, the first of the four radio items, starts as the chosen projection.
    EXPECT_TRUE(w->syncMenu->IsChecked(ID_MENU_FLATMAP));
}

TEST_F(MainFrameMenus, EveryOtherEventReachesItsHandler)
{
    struct Row
    {
        wxEventType type;
        int id;
        wxEventFunction handler;
    };
    // For the recent-file ranges only the two ends are listed, so each range must be inclusive. A
    // null handler means no row of that type matches: wxID_EXIT and ID_RECENT_SETTINGS1 have no
    // update rule, while wxID_FILE1 does reach OnUpdateMenuItems. Rows with wxID_ANY stand for the
    // window events that carry no id.
    const Row rows[] = {
        {wxEVT_MENU, wxID_REFRESH, COMMAND(OnRefresh)},
        {wxEVT_MENU, wxID_HELP_CONTEXT, COMMAND(OnHelpContext)},
        {wxEVT_MENU, ID_SYSMENU_ABOUT, COMMAND(OnAbout)},
        {wxEVT_MENU, wxID_FILE1, COMMAND(OnRecentPoints)},
        {wxEVT_MENU, wxID_FILE9, COMMAND(OnRecentPoints)},
        {wxEVT_MENU, ID_RECENT_SETTINGS1, COMMAND(OnRecentSettings)},
        {wxEVT_MENU, ID_RECENT_SETTINGS9, COMMAND(OnRecentSettings)},
        {wxEVT_CHOICE, ID_MODE_CHOICE, COMMAND(OnModeChange)},
        {wxEVT_MENU, ID_TOOL_COLOUR, COMMAND(OnTraceColour)},
        {wxEVT_MENU, ID_TOOL_BREAK, COMMAND(OnBreakTrace)},
        {wxEVT_MENU, ID_TOOL_UNDO, COMMAND(OnUndo)},
        {wxEVT_MENU, ID_TOOL_REDO, COMMAND(OnRedo)},
        {wxEVT_MENU, ID_TOOL_REMOVE, COMMAND(OnClearPoints)},
        {wxEVT_MENU, ID_TOOL_POLYGON, COMMAND(OnPolygon)},
        {wxEVT_MENU, ID_TOOL_CIRCLE, COMMAND(OnDistanceCircle)},
        {wxEVT_MENU, ID_TOOL_TRICIRCLE, COMMAND(OnTriangleCircle)},
        {wxEVT_MENU, ID_TOOL_TRIARC, COMMAND(OnTriangleArc)},
        {wxEVT_MENU, ID_TOOL_LABELPREV, COMMAND(OnLabelLast)},
        {wxEVT_MENU, ID_TOOL_LABEL, COMMAND(OnLabelNew)},
        {wxEVT_BUTTON, ID_MAP_ZOOMIN, COMMAND(OnZoominMap)},
        {wxEVT_BUTTON, ID_MAP_ZOOMOUT, COMMAND(OnZoomoutMap)},
        {wxEVT_BUTTON, ID_MAP_DOWN, COMMAND(OnMapDown)},
        {wxEVT_BUTTON, ID_MAP_LEFT, COMMAND(OnMapLeft)},
        {wxEVT_BUTTON, ID_MAP_RIGHT, COMMAND(OnMapRight)},
        {wxEVT_BUTTON, ID_MAP_UP, COMMAND(OnMapUp)},
        {wxEVT_BUTTON, ID_IMAGE_ZOOMIN, COMMAND(OnZoominImage)},
        {wxEVT_BUTTON, ID_IMAGE_ZOOMOUT, COMMAND(OnZoomoutImage)},
        {wxEVT_BUTTON, ID_IMAGE_DOWN, COMMAND(OnImageDown)},
        {wxEVT_BUTTON, ID_IMAGE_LEFT, COMMAND(OnImageLeft)},
        {wxEVT_BUTTON, ID_IMAGE_RIGHT, COMMAND(OnImageRight)},
        {wxEVT_BUTTON, ID_IMAGE_UP, COMMAND(OnImageUp)},
        {wxEVT_BUTTON, ID_BUTTON_ADD_SYNC, COMMAND(OnSyncPoint)},
        {wxEVT_BUTTON, ID_BUTTON_LOAD_LIST, COMMAND(OnLoadSyncPoints)},
        {wxEVT_BUTTON, ID_BUTTON_SAVE_LIST, COMMAND(OnSaveSyncPoints)},
        {wxEVT_BUTTON, ID_BUTTON_FINALIZE, COMMAND(OnSyncNow)},
        {wxEVT_UPDATE_UI, wxID_NEW, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, wxID_UNDO, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, wxID_REDO, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, ID_MENU_LICENCE, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, ID_MENU_CLOSE_POLYGON, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, ID_MENU_CHECK_UPDATES, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, ID_STATUSBAR, UPDATE(OnUpdateStatusBar)},
        {wxEVT_UPDATE_UI, ID_MODE_CHOICE, UPDATE(OnUpdateToolBar)},
        {wxEVT_UPDATE_UI, ID_TOOL_LABEL, UPDATE(OnUpdateToolBar)},
        {wxEVT_UPDATE_UI, ID_BUTTON_ADD_SYNC, UPDATE(OnUpdatePanelButtons)},
        {wxEVT_UPDATE_UI, ID_IMAGE_ZOOMOUT, UPDATE(OnUpdatePanelButtons)},
        {wxEVT_UPDATE_UI, wxID_EXIT, nullptr},
        {wxEVT_UPDATE_UI, wxID_FILE1, UPDATE(OnUpdateMenuItems)},
        {wxEVT_UPDATE_UI, ID_RECENT_SETTINGS1, nullptr},
        {wxEVT_CLOSE_WINDOW, wxID_ANY, wxCloseEventHandler(MainFrame::OnClose)},
        {wxEVT_SIZE, wxID_ANY, wxSizeEventHandler(MainFrame::OnSize)},
        {wxEVT_CHAR_HOOK, wxID_ANY, wxCharEventHandler(MainFrame::OnCharHook)},
        {wxEVT_SHOW, wxID_ANY, wxShowEventHandler(MainFrame::OnShow)},
        {wxEVT_CHILD_FOCUS, wxID_ANY, wxChildFocusEventHandler(MainFrame::OnChangeFocus)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // A mismatch names the id through SCOPED_TRACE, because the member pointers print as
        // bytes.
        EXPECT_EQ(RoutedHandler(row.type, row.id), row.handler);
    }
    // The own ids are one block in table order, clear of the stock ids.
    EXPECT_EQ(ID_LAST - ID_STATUSBAR, 77);
    // With a difference of 8 there are nine settings ids, the same count as wxID_FILE1 to
    // wxID_FILE9.
    EXPECT_EQ(ID_RECENT_SETTINGS9 - ID_RECENT_SETTINGS1, 8);
    EXPECT_EQ(ID_TOOL_LABEL - ID_MODE_CHOICE, 11);
    EXPECT_EQ(ID_MENU_CHECK_UPDATES - ID_MENU_LICENCE, 35);
    EXPECT_EQ(ID_IMAGE_ZOOMOUT - ID_BUTTON_ADD_SYNC, 17);
    // The whole block lies either below wxID_LOWEST or above wxID_HIGHEST, never across the stock
    // range.
    EXPECT_TRUE(ID_LAST < wxID_LOWEST || ID_STATUSBAR > wxID_HIGHEST);
    // The system-menu id is the one multiple of 16 in ID_LAST + 1 to ID_LAST + 16. With ID_LAST at
    // 100 that can only be 112.
    EXPECT_EQ(ID_SYSMENU_ABOUT % 16, 0);
    EXPECT_GT(ID_SYSMENU_ABOUT, ID_LAST);
    EXPECT_LE(ID_SYSMENU_ABOUT, ID_LAST + 16);
}

// The rules for the menu items, checked in each of the eight states.
TEST_F(MainFrameMenus, EnableRulesByState)
{
    // Columns: the states of States(), in order. The items without a rule
    // are in ItemsWithoutARuleAreLeftAlone.
    const std::vector<EnableRow> rows = {
        {ID_MENU_LOAD_IMAGE,         "00010111"},
        {ID_MENU_UNLOAD_IMAGE,       "00010011"},
        {ID_MENU_LOAD_SETTINGS,      "00011000"},
        {ID_MENU_SAVE_SETTINGS,      "00010001"},
        {ID_MENU_LOAD_POINTS,        "11111000"},
        {ID_MENU_SAVE_POINTS,        "01111010"},
        {ID_MENU_CLEAR_POINTS,       "01111010"},
        {ID_MENU_SAVE_MAP,           "01111010"},
        {ID_MENU_SAVE_IMAGE,         "00010000"},
        {wxID_UNDO,                  "01011011"},
        {wxID_REDO,                  "00100010"},
        {ID_MENU_UNDO_CONTOUR,       "01011000"},
        {ID_MENU_TRACE_COLOUR,       "11111000"},
        {ID_MENU_END_LINE,           "01101000"},
        {ID_MENU_LABEL_LAST,         "01101000"},
        {ID_MENU_NEW_MAP_POINT,      "11111011"},
        {ID_MENU_AMG_POINT,          "11111011"},
        {ID_MENU_CLEAR_ALL_POINTS,   "01111000"},
        {ID_MENU_CLOSE_POLYGON,      "01100000"},
        {ID_MENU_ADD_SYNC_POINT,     "00000001"},
        {ID_MENU_LOAD_SYNC_POINTS,   "00000011"},
        {ID_MENU_SAVE_SYNC_POINTS,   "00000011"},
        {ID_MENU_WIPE_SYNC_POINTS,   "00000011"},
        {ID_MENU_FINALIZE_SYNC,      "00000001"},
        {ID_MENU_FLATMAP,            "00000011"},
        {ID_MENU_GLOBEMAP,           "00000011"},
        {ID_MENU_MERCATOR,           "00000011"},
        {ID_MENU_MERCATOR_LIKE,      "00000011"},
        {ID_MENU_TOOLS_POLYGON,      "01100000"},
        {ID_MENU_DISTANCE_CIRCLE,    "11111000"},
        {ID_MENU_THREE_POINT_CIRCLE, "01001000"},
        {ID_MENU_THREE_POINT_ARC,    "01001000"},
    };
    // Menu items are set and read on the bar and named by their label in a failure.
    const EnableTarget menuItems = {
        [](MainFrame& w, int id, bool enable) { w.GetMenuBar()->Enable(id, enable); }, MenuEnabled,
        [](MainFrame& w, int id) {
            // FindItem returning null would crash here. The id checks in
            // EveryItemTextHelpKindAndHandler fail first in that case.
            return w.GetMenuBar()->FindItem(id)->GetItemLabel().utf8_string();
        }};
    CheckEnableRules([this] { return Make(); }, rows, menuItems);
}

// These ids do reach OnUpdateMenuItems, according to the routing rows above. The handler must skip
// them and leave the item as it found it.
TEST_F(MainFrameMenus, ItemsWithoutARuleAreLeftAlone)
{
    MainFrame* w = Make();
    for (int id : std::initializer_list<int>{wxID_NEW, ID_MENU_NEW_TRACE, ID_MENU_NEW_MAPONLY, ID_MENU_CLEAR_RECENT,
                   ID_MENU_WAYPOINT_LABELS, ID_MENU_LICENCE, ID_MENU_CHECK_UPDATES}) {
        wxUpdateUIEvent update(id);
        // The item is disabled first, so a handler that enabled it would show up.
        w->GetMenuBar()->Enable(id, false);
        w->GetEventHandler()->ProcessEvent(update);
        // A skipped event means that no handler claimed it.
        EXPECT_TRUE(update.GetSkipped()) << id;
        EXPECT_FALSE(w->GetMenuBar()->IsEnabled(id)) << "nothing is changed";
    }
    wxUpdateUIEvent undo(wxID_UNDO);
    w->GetEventHandler()->ProcessEvent(undo);
    // Undo is claimed by its rule, unlike the items above.
    EXPECT_FALSE(undo.GetSkipped());
    // GetSetEnabled is true only when the handler called Enable on the event. It stays false here
    // because the rule sets the menu item itself.
    EXPECT_FALSE(undo.GetSetEnabled()) << "the item is set directly, not through the event";
}

TEST_F(MainFrameMenus, StatusFieldsShowTheFileNames)
{
    MainFrame* w = Make();
    // The event starts at the status bar, like the toolkit's own update events. Being a command
    // event, it travels up to the frame's OnUpdateStatusBar.
    auto update = [&] {
        wxUpdateUIEvent event(ID_STATUSBAR);
        event.SetEventObject(w->statusBar);
        w->statusBar->GetEventHandler()->ProcessEvent(event); // rises to the frame
    };
    update();
    // A fresh frame shows no file in fields 1 to 3. Field 0 is not checked.
    for (int field = 1; field <= 3; ++field)
        EXPECT_EQ(w->statusBar->GetStatusText(field), "");

    w->traceList.push_back(MapPoint());
    // Only the final path part is shown: "/data/maps/coast.kml" gives "coast.kml". The list must
    // also be non-empty, because an empty list shows no name even when it has a file name.
    w->traceList.fileName = "/data/maps/coast.kml";
    w->syncSettings.valid = true;
    // A space in the name is kept as it stands: "old map.syncora".
    w->syncSettings.settingsPath = "/data/sync/old map.syncora";
    // Without imageLoaded, field 3 stays empty whatever imageFile holds.
    w->imageLoaded = true;
    w->imageFile = "/data/images/old map.jpg";
    update();
    EXPECT_EQ(w->statusBar->GetStatusText(1), "coast.kml");
    EXPECT_EQ(w->statusBar->GetStatusText(2), "old map.syncora");
    EXPECT_EQ(w->statusBar->GetStatusText(3), "old map.jpg");

    // Nothing loaded any more (a cleared list, a failed load): no old name.
    w->traceList.Clear();
    w->syncSettings.valid = false;
    w->imageLoaded = false;
    update();
    for (int field = 1; field <= 3; ++field)
        EXPECT_EQ(w->statusBar->GetStatusText(field), "");

    // A list made by clicks alone has no file.
    w->traceList.push_back(MapPoint());
    update();
    // A list with points but without a file name still shows an empty field 1.
    EXPECT_EQ(w->statusBar->GetStatusText(1), "");
}

TEST_F(MainFrameMenus, ThirdRecentEntryHasIndexTwo)
{
    MainFrame* w = Make();
    TempDir files;
    for (const char* name : {"a.kml", "b.kml", "c.kml"}) {
        // Each added file goes to the top of the history. After a, b and c the order is c, b, a,
        // so the third entry is a.kml.
        w->pointsHistory->AddFileToHistory(files.Path(name));
        w->settingsHistory->AddFileToHistory(files.Path(wxString(name) + ".syncora"));
    }
    struct Case
    {
        wxFileHistory* history;
        // Turns a history item's command id into its index in the history.
        int (*index)(wxWindowID);
        wxEventFunction handler;
    };
    for (const Case& c : {Case{w->pointsHistory, RecentPointsIndex, COMMAND(OnRecentPoints)},
                          Case{w->settingsHistory, RecentSettingsIndex, COMMAND(OnRecentSettings)}}) {
        // Each history is attached to exactly one menu, the recent submenu of File.
        ASSERT_EQ(c.history->GetMenus().GetCount(), 1u);
        // The node's data is the menu that the history fills.
        wxMenu* submenu = static_cast<wxMenu*>(c.history->GetMenus().GetFirst()->GetData());
        ASSERT_EQ(submenu->GetMenuItemCount(), 3u);
        wxMenuItem* third = submenu->FindItemByPosition(2);
        // The third entry's id falls inside its handler's routed range, not just the first id.
        EXPECT_EQ(RoutedHandler(wxEVT_MENU, third->GetId()), c.handler);
        // The third entry, at position 2, must map to history index 2. An off-by-one mapping would
        // open b.kml or c.kml instead.
        EXPECT_EQ(c.index(third->GetId()), 2);
        // Index 2 holds a.kml, the first file added. The settings history holds the same name with
        // ".syncora" appended.
        EXPECT_EQ(c.history->GetHistoryFile(c.index(third->GetId())), files.Path("a.kml") + (c.history == w->settingsHistory ? ".syncora" : ""));
    }
}

namespace {
// Fixture for the toolbar layout and its enable rules.
class MainFrameToolBar : public MainFrameTest
{
};

struct ToolRow
{
    int id;
    const char* picture;
    const char* label;
    const char* shortHelp;
    const char* longHelp;
};

// Built when called: the ids are set up by another file's initialisers.
std::vector<ToolRow> Tools()
{
    return {
    {ID_TOOL_COLOUR, "TOOLCOLOUR", "Trace Colour", "Change Trace Colour", "Change Trace Colour"},
    {ID_TOOL_BREAK, "TOOLBREAK", "End Current Line", "End Current Line",
     "End current trace line so next point is not connected"},
    {ID_TOOL_UNDO, "TOOLUNDO", "Undo", "Undo Trace/Sync", "Undo the last Edit"},
    {ID_TOOL_REDO, "TOOLREDO", "Redo", "Redo Trace/Sync", "Redo the Undo"},
    {ID_TOOL_REMOVE, "TOOLREMOVE", "Clear All Points", "Clear All Points",
     "Clear all current trace data"},
    {ID_TOOL_POLYGON, "TOOLPOLYGON", "Close Polygon", "Close Polygon",
     "Make current trace line into a closed Polygon"},
    {ID_TOOL_CIRCLE, "TOOLCIRCLE", "Distance Circle", "Distance Circle",
     "Add a circle contour of specified centre and radius"},
    {ID_TOOL_TRICIRCLE, "TOOLTRICIRCLE", "Three point Circle", "Three point Circle",
     "Add a full circle on Image panel using last three points"},
    {ID_TOOL_TRIARC, "TOOLTRIARC", "Three point Arc", "Three point Arc",
     "Add an arc of a circle on Image panel using last three points"},
    {ID_TOOL_LABELPREV, "TOOLLABELPREV", "Label Last Point", "Label Last Point",
     "Add a text label to the last point"},
    {ID_TOOL_LABEL, "TOOLLABEL", "New Map Point", "New Map Point",
     "Add a new map point specifying lat,long and optional label"},
    };
}
} // namespace

TEST_F(MainFrameToolBar, ItemsInOrderWithTheirHelp)
{
    MainFrame* w = Make();
    wxToolBar* bar = w->toolBar;
    ASSERT_EQ(w->GetToolBar(), bar);
    // What the bar holds, left to right: 's' separator, 'c' control, 't' tool.
    std::string kinds;
    std::vector<int> toolIds;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        kinds += tool->IsSeparator() ? 's' : tool->IsControl() ? 'c' : 't';
        // Only buttons are collected. The mode choice, swatch, contour field and finalize button
        // count as controls.
        if (tool->IsButton())
            toolIds.push_back(tool->GetId());
    }
    // The pieces are separated only for reading; C++ joins the literals into one string. It holds
    // 10 separators, 8 controls and 11 tools.
    EXPECT_EQ(kinds, "scc" "s" "tc" "tttt" "s" "tttt" "s" "tt" "s" "cc" "ss" "c" "s");
    std::vector<int> expectedIds;
    for (const ToolRow& row : Tools())
        expectedIds.push_back(row.id);
    // The buttons must appear in the order of Tools(). A tool whose picture failed to load and was
    // left out would break this.
    EXPECT_EQ(toolIds, expectedIds) << "every picture is built in, so no tool is left out";

    for (const ToolRow& row : Tools()) {
        SCOPED_TRACE(row.label);
        const wxToolBarToolBase* tool = bar->FindById(row.id);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetLabel(), row.label);
        EXPECT_EQ(tool->GetShortHelp(), row.shortHelp);
        EXPECT_EQ(tool->GetLongHelp(), row.longHelp);
        // Every tool has a usable bitmap.
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    }
    EXPECT_EQ(w->modeLabel->GetLabel(), "Program mode: ");
    ASSERT_EQ(w->modeChoice->GetCount(), 3u);
    EXPECT_EQ(w->modeChoice->GetString(0), "Sync Mode");
    EXPECT_EQ(w->modeChoice->GetString(1), "Trace Mode");
    EXPECT_EQ(w->modeChoice->GetString(2), "Map-Only Mode");
    // The mode choice is a toolbar control with its own label, separate from the static text
    // before it.
    EXPECT_EQ(bar->FindById(ID_MODE_CHOICE)->GetLabel(), "Program Mode");
    // The swatch starts in the frame's trace colour.
    EXPECT_EQ(w->colourSwatch->GetBackgroundColour(), w->traceColour);
    EXPECT_EQ(w->colourSwatch->GetSize().x, 30);
    EXPECT_EQ(w->contourLabel->GetLabel(), "Contour:");
    // Only a minimum width is required, so that the contour field can grow with the layout.
    EXPECT_GE(w->contourField->GetSize().x, 50);
    EXPECT_EQ(w->finalizeButton->GetLabel(), "Finalize Sync Settings");
    EXPECT_EQ(w->finalizeButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(MainFrameToolBar, EnableRulesByState)
{
    // These are the same eight columns as the menu table. Each tool's string equals the string of
    // its matching menu item, so a tool and its menu item turn on and off together. The mode
    // choice is always enabled.
    const std::vector<EnableRow> rows = {
        {ID_MODE_CHOICE,    "11111111"},
        {ID_TOOL_COLOUR,    "11111000"},
        {ID_TOOL_CIRCLE,    "11111000"},
        {ID_TOOL_LABEL,     "11111000"},
        {ID_TOOL_REMOVE,    "01111000"},
        {ID_TOOL_BREAK,     "01101000"},
        {ID_TOOL_LABELPREV, "01101000"},
        {ID_TOOL_UNDO,      "01011011"},
        {ID_TOOL_REDO,      "00100010"},
        {ID_TOOL_POLYGON,   "01100000"},
        {ID_TOOL_TRICIRCLE, "01001000"},
        {ID_TOOL_TRIARC,    "01001000"},
    };
    const EnableTarget tools = {
        [](MainFrame& w, int id, bool enable) { w.toolBar->EnableTool(id, enable); },
        [](MainFrame& w, int id) {
            // Only reported when it fails. A missing tool makes the reads below meaningless rather
            // than crashing.
            EXPECT_NE(w.toolBar->FindById(id), nullptr);
            wxUpdateUIEvent update(id);
            w.GetEventHandler()->ProcessEvent(update);
            // Every tool rule claims its event. A skipped one would leave the preset state
            // standing.
            EXPECT_FALSE(update.GetSkipped());
            return w.toolBar->GetToolEnabled(id);
        },
        [](MainFrame&, int id) { return std::to_string(id); }};
    CheckEnableRules([this] { return Make(); }, rows, tools);
}

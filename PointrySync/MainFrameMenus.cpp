// The main window's command vocabulary: control ids, menus, the event table,
// the menu enable rules and status-bar fields 1 to 3.
#include "MainFrame.h"

#include "Preferences.h"
#include "ProgramInfo.h"
#include "pwxFileCommon.h"

#include <wx/filehistory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <memory>

// Gives the main window its command vocabulary: a block of window ids drawn once from the toolkit,
// the menus built on them, the event table that routes menu, tool, button and update-UI events to
// MainFrame handlers, the enable rules for menu items, and the file names in status-bar fields 1
// to 3. The ids are made while globals start, before the event table reads them. BuildMenuBar
// keeps the File, Edit, Sync-Image and Tools menus in members, and OnUpdateMenuItems enables items
// through them. Both recent-file histories are loaded from the preferences file while the File
// menu is built, and ShowMode reads ProgramModeNames at the mode's index for its status text.
const char* const ProgramModeNames[3] = {"Sync Mode", "Trace Mode", "Map-Only Mode"};
const char* const kHiresMapFileName = "BigBlueMarble.jpg";

namespace {
// Must equal the highest order passed to OwnId below, which is ID_LAST's 78; an id given a higher
// order would fall outside the reserved block and could meet ids drawn elsewhere.
constexpr int kOwnIdCount = 78; // ID_STATUSBAR ... ID_LAST

// Takes kOwnIdCount consecutive ids from the toolkit's counter in one step,
// whoever else draws ids and in whatever order the files start up.
wxWindowID ReserveOwnIds()
{
    // The lambda runs once, for whichever global's initialiser calls first. Every later call
    // returns the same first id, so OwnId(n) has one value everywhere.
    static const wxWindowID first = [] {
        wxWindowID id = wxNewId();
        // If the first id is f, the block runs from f to f+77. When that would reach the stock
        // range, the counter is moved past wxID_HIGHEST and a fresh id is drawn above it.
        if (id + kOwnIdCount > wxID_LOWEST) {
            // The block must not run into the toolkit's stock ids.
            wxRegisterId(wxID_HIGHEST);
            id = wxNewId();
        }
        // Registering the block's last id moves the toolkit's counter beyond it, so the next
        // wxNewId anywhere returns f+78 or more.
        wxRegisterId(id + kOwnIdCount - 1);
        return id;
    }();
    return first;
}
// Orders start at 1: OwnId(1) is the first reserved id f, and OwnId(78) is f+77.
wxWindowID OwnId(int order) { return ReserveOwnIds() + order - 1; }
} // namespace

// Defined here, before the event table that reads them.
const wxWindowID ID_STATUSBAR = OwnId(1);
// Orders 2 to 10 give nine consecutive ids, and only the first and last are named. The settings
// history built from ID_RECENT_SETTINGS1 and the EVT_MENU_RANGE ending at ID_RECENT_SETTINGS9 both
// rely on the seven unnamed ids between them.
const wxWindowID ID_RECENT_SETTINGS1 = OwnId(2);
const wxWindowID ID_RECENT_SETTINGS9 = OwnId(10);
// Orders 11 to 22, from ID_MODE_CHOICE to ID_TOOL_LABEL, form the range that OnUpdateToolBar
// receives, so a new toolbar id needs an order inside it.
const wxWindowID ID_MODE_CHOICE = OwnId(11);
const wxWindowID ID_TOOL_COLOUR = OwnId(12);
const wxWindowID ID_TOOL_BREAK = OwnId(13);
const wxWindowID ID_TOOL_UNDO = OwnId(14);
const wxWindowID ID_TOOL_REDO = OwnId(15);
const wxWindowID ID_TOOL_REMOVE = OwnId(16);
const wxWindowID ID_TOOL_POLYGON = OwnId(17);
const wxWindowID ID_TOOL_CIRCLE = OwnId(18);
const wxWindowID ID_TOOL_TRICIRCLE = OwnId(19);
const wxWindowID ID_TOOL_TRIARC = OwnId(20);
const wxWindowID ID_TOOL_LABELPREV = OwnId(21);
const wxWindowID ID_TOOL_LABEL = OwnId(22);
// Orders 23 to 58, from ID_MENU_LICENCE to ID_MENU_CHECK_UPDATES, are the update-UI range sent to
// OnUpdateMenuItems; a menu id placed outside it gets no enable rule.
const wxWindowID ID_MENU_LICENCE = OwnId(23);
const wxWindowID ID_MENU_LOAD_POINTS = OwnId(24);
const wxWindowID ID_MENU_SAVE_POINTS = OwnId(25);
const wxWindowID ID_MENU_NEW_TRACE = OwnId(26);
const wxWindowID ID_MENU_NEW_MAPONLY = OwnId(27);
const wxWindowID ID_MENU_CLEAR_POINTS = OwnId(28);
const wxWindowID ID_MENU_LOAD_IMAGE = OwnId(29);
const wxWindowID ID_MENU_UNLOAD_IMAGE = OwnId(30);
const wxWindowID ID_MENU_LOAD_SETTINGS = OwnId(31);
const wxWindowID ID_MENU_SAVE_SETTINGS = OwnId(32);
const wxWindowID ID_MENU_SAVE_MAP = OwnId(33);
const wxWindowID ID_MENU_SAVE_IMAGE = OwnId(34);
const wxWindowID ID_MENU_CLEAR_RECENT = OwnId(35);
const wxWindowID ID_MENU_ADD_SYNC_POINT = OwnId(36);
const wxWindowID ID_MENU_AMG_POINT = OwnId(37);
const wxWindowID ID_MENU_LOAD_SYNC_POINTS = OwnId(38);
const wxWindowID ID_MENU_SAVE_SYNC_POINTS = OwnId(39);
const wxWindowID ID_MENU_WIPE_SYNC_POINTS = OwnId(40);
const wxWindowID ID_MENU_FINALIZE_SYNC = OwnId(41);
const wxWindowID ID_MENU_FLATMAP = OwnId(42);
const wxWindowID ID_MENU_GLOBEMAP = OwnId(43);
const wxWindowID ID_MENU_MERCATOR = OwnId(44);
const wxWindowID ID_MENU_MERCATOR_LIKE = OwnId(45);
const wxWindowID ID_MENU_UNDO_CONTOUR = OwnId(46);
const wxWindowID ID_MENU_WAYPOINT_LABELS = OwnId(47);
const wxWindowID ID_MENU_TRACE_COLOUR = OwnId(48);
const wxWindowID ID_MENU_END_LINE = OwnId(49);
const wxWindowID ID_MENU_LABEL_LAST = OwnId(50);
const wxWindowID ID_MENU_NEW_MAP_POINT = OwnId(51);
const wxWindowID ID_MENU_CLEAR_ALL_POINTS = OwnId(52);
const wxWindowID ID_MENU_CLOSE_POLYGON = OwnId(53);
const wxWindowID ID_MENU_TOOLS_POLYGON = OwnId(54);
const wxWindowID ID_MENU_DISTANCE_CIRCLE = OwnId(55);
const wxWindowID ID_MENU_THREE_POINT_CIRCLE = OwnId(56);
const wxWindowID ID_MENU_THREE_POINT_ARC = OwnId(57);
const wxWindowID ID_MENU_CHECK_UPDATES = OwnId(58);
const wxWindowID ID_SPLITTER = OwnId(59);
// Orders 60 to 77 are the range that OnUpdatePanelButtons receives, and the sync-count label and
// field fall inside it too.
const wxWindowID ID_BUTTON_ADD_SYNC = OwnId(60);
const wxWindowID ID_SYNC_COUNT_LABEL = OwnId(61);
const wxWindowID ID_SYNC_COUNT = OwnId(62);
const wxWindowID ID_BUTTON_LOAD_LIST = OwnId(63);
const wxWindowID ID_BUTTON_SAVE_LIST = OwnId(64);
const wxWindowID ID_BUTTON_FINALIZE = OwnId(65);
const wxWindowID ID_MAP_LEFT = OwnId(66);
const wxWindowID ID_MAP_UP = OwnId(67);
const wxWindowID ID_MAP_DOWN = OwnId(68);
const wxWindowID ID_MAP_RIGHT = OwnId(69);
const wxWindowID ID_MAP_ZOOMIN = OwnId(70);
const wxWindowID ID_MAP_ZOOMOUT = OwnId(71);
const wxWindowID ID_IMAGE_LEFT = OwnId(72);
const wxWindowID ID_IMAGE_UP = OwnId(73);
const wxWindowID ID_IMAGE_DOWN = OwnId(74);
const wxWindowID ID_IMAGE_RIGHT = OwnId(75);
const wxWindowID ID_IMAGE_ZOOMIN = OwnId(76);
const wxWindowID ID_IMAGE_ZOOMOUT = OwnId(77);
const wxWindowID ID_LAST = OwnId(78);
// The smallest multiple of 16 above ID_LAST: if ID_LAST were 1077, (1093/16)*16 gives 1088; if it
// were 1088, the result is 1104, so it never equals ID_LAST.
const wxWindowID ID_SYSMENU_ABOUT = ((ID_LAST + 16) / 16) * 16;

// Turns a recent-points menu id into its history slot: wxID_FILE1 gives 0 and wxID_FILE9 gives 8.
int RecentPointsIndex(wxWindowID id) { return id - wxID_FILE1; }
// Does the same for the settings history: ID_RECENT_SETTINGS1 gives 0, and ID_RECENT_SETTINGS9,
// eight orders later, gives 8.
int RecentSettingsIndex(wxWindowID id) { return id - ID_RECENT_SETTINGS1; }

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MENU(wxID_REFRESH, MainFrame::OnRefresh)
    EVT_MENU(wxID_NEW, MainFrame::OnFileNewSync)
    EVT_MENU(ID_MENU_NEW_TRACE, MainFrame::OnFileNewTrace)
    EVT_MENU(ID_MENU_NEW_MAPONLY, MainFrame::OnFileNewMapOnly)
    EVT_MENU(ID_MENU_LOAD_POINTS, MainFrame::OnFileOpen)
    EVT_MENU(ID_MENU_SAVE_POINTS, MainFrame::OnFileSave)
    EVT_MENU(ID_MENU_CLEAR_POINTS, MainFrame::OnClearPoints)
    EVT_MENU(ID_MENU_LOAD_IMAGE, MainFrame::OnLoadImage)
    EVT_MENU(ID_MENU_UNLOAD_IMAGE, MainFrame::OnCloseImage)
    EVT_MENU(ID_MENU_LOAD_SETTINGS, MainFrame::OnLoadSettings)
    EVT_MENU(ID_MENU_SAVE_SETTINGS, MainFrame::OnSaveSettings)
    EVT_MENU(ID_MENU_SAVE_MAP, MainFrame::OnSaveMap)
    EVT_MENU(ID_MENU_SAVE_IMAGE, MainFrame::OnSaveImage)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainFrame::OnRecentPoints)
    EVT_MENU_RANGE(ID_RECENT_SETTINGS1, ID_RECENT_SETTINGS9, MainFrame::OnRecentSettings)
    EVT_MENU(ID_MENU_CLEAR_RECENT, MainFrame::OnDelRecent)
    EVT_MENU(wxID_EXIT, MainFrame::OnFileExit)
    EVT_MENU(wxID_UNDO, MainFrame::OnUndo)
    EVT_MENU(wxID_REDO, MainFrame::OnRedo)
    EVT_MENU(ID_MENU_UNDO_CONTOUR, MainFrame::OnUndoContour)
    EVT_MENU(ID_MENU_AMG_POINT, MainFrame::OnAMGPoint)
    EVT_MENU(ID_MENU_WAYPOINT_LABELS, MainFrame::OnLabelWaypoints)
    EVT_MENU(ID_MENU_TRACE_COLOUR, MainFrame::OnTraceColour)
    EVT_MENU(ID_MENU_END_LINE, MainFrame::OnBreakTrace)
    EVT_MENU(ID_MENU_LABEL_LAST, MainFrame::OnLabelLast)
    EVT_MENU(ID_MENU_NEW_MAP_POINT, MainFrame::OnLabelNew)
    EVT_MENU(ID_MENU_CLEAR_ALL_POINTS, MainFrame::OnClearPoints)
    EVT_MENU(ID_MENU_CLOSE_POLYGON, MainFrame::OnPolygon)
    EVT_MENU(ID_MENU_ADD_SYNC_POINT, MainFrame::OnSyncPoint)
    EVT_MENU(ID_MENU_LOAD_SYNC_POINTS, MainFrame::OnLoadSyncPoints)
    EVT_MENU(ID_MENU_SAVE_SYNC_POINTS, MainFrame::OnSaveSyncPoints)
    EVT_MENU(ID_MENU_WIPE_SYNC_POINTS, MainFrame::OnResetSync)
    EVT_MENU(ID_MENU_FINALIZE_SYNC, MainFrame::OnSyncNow)
    EVT_MENU(ID_MENU_FLATMAP, MainFrame::OnFlatmap)
    EVT_MENU(ID_MENU_GLOBEMAP, MainFrame::OnGlobemap)
    EVT_MENU(ID_MENU_MERCATOR, MainFrame::OnMercator)
    EVT_MENU(ID_MENU_MERCATOR_LIKE, MainFrame::OnMercPoly)
    EVT_MENU(ID_MENU_TOOLS_POLYGON, MainFrame::OnPolygon)
    EVT_MENU(ID_MENU_DISTANCE_CIRCLE, MainFrame::OnDistanceCircle)
    EVT_MENU(ID_MENU_THREE_POINT_CIRCLE, MainFrame::OnTriangleCircle)
    EVT_MENU(ID_MENU_THREE_POINT_ARC, MainFrame::OnTriangleArc)
    EVT_MENU(wxID_HELP, MainFrame::OnHelpMain)
    EVT_MENU(wxID_HELP_CONTEXT, MainFrame::OnHelpContext)
    EVT_MENU(ID_MENU_LICENCE, MainFrame::OnLicence)
    EVT_MENU(ID_MENU_CHECK_UPDATES, MainFrame::OnCheckUpdate)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(ID_SYSMENU_ABOUT, MainFrame::OnAbout)
    EVT_CHOICE(ID_MODE_CHOICE, MainFrame::OnModeChange)
    EVT_MENU(ID_TOOL_COLOUR, MainFrame::OnTraceColour)
    EVT_MENU(ID_TOOL_BREAK, MainFrame::OnBreakTrace)
    EVT_MENU(ID_TOOL_REMOVE, MainFrame::OnClearPoints)
    EVT_MENU(ID_TOOL_POLYGON, MainFrame::OnPolygon)
    EVT_MENU(ID_TOOL_CIRCLE, MainFrame::OnDistanceCircle)
    EVT_MENU(ID_TOOL_TRICIRCLE, MainFrame::OnTriangleCircle)
    EVT_MENU(ID_TOOL_TRIARC, MainFrame::OnTriangleArc)
    EVT_MENU(ID_TOOL_UNDO, MainFrame::OnUndo)
    EVT_MENU(ID_TOOL_REDO, MainFrame::OnRedo)
    EVT_MENU(ID_TOOL_LABELPREV, MainFrame::OnLabelLast)
    EVT_MENU(ID_TOOL_LABEL, MainFrame::OnLabelNew)
    EVT_BUTTON(ID_MAP_ZOOMIN, MainFrame::OnZoominMap)
    EVT_BUTTON(ID_MAP_ZOOMOUT, MainFrame::OnZoomoutMap)
    EVT_BUTTON(ID_MAP_DOWN, MainFrame::OnMapDown)
    EVT_BUTTON(ID_MAP_LEFT, MainFrame::OnMapLeft)
    EVT_BUTTON(ID_MAP_RIGHT, MainFrame::OnMapRight)
    EVT_BUTTON(ID_MAP_UP, MainFrame::OnMapUp)
    EVT_BUTTON(ID_IMAGE_ZOOMIN, MainFrame::OnZoominImage)
    EVT_BUTTON(ID_IMAGE_ZOOMOUT, MainFrame::OnZoomoutImage)
    EVT_BUTTON(ID_IMAGE_DOWN, MainFrame::OnImageDown)
    EVT_BUTTON(ID_IMAGE_LEFT, MainFrame::OnImageLeft)
    EVT_BUTTON(ID_IMAGE_RIGHT, MainFrame::OnImageRight)
    EVT_BUTTON(ID_IMAGE_UP, MainFrame::OnImageUp)
    EVT_BUTTON(ID_BUTTON_ADD_SYNC, MainFrame::OnSyncPoint)
    EVT_BUTTON(ID_BUTTON_LOAD_LIST, MainFrame::OnLoadSyncPoints)
    EVT_BUTTON(ID_BUTTON_SAVE_LIST, MainFrame::OnSaveSyncPoints)
    EVT_BUTTON(ID_BUTTON_FINALIZE, MainFrame::OnSyncNow)
    EVT_UPDATE_UI(wxID_NEW, MainFrame::OnUpdateMenuItems)
    EVT_UPDATE_UI(wxID_UNDO, MainFrame::OnUpdateMenuItems)
    EVT_UPDATE_UI(wxID_REDO, MainFrame::OnUpdateMenuItems)
    EVT_UPDATE_UI_RANGE(wxID_FILE1, wxID_FILE9, MainFrame::OnUpdateMenuItems)
    EVT_UPDATE_UI_RANGE(ID_MENU_LICENCE, ID_MENU_CHECK_UPDATES, MainFrame::OnUpdateMenuItems)
    EVT_UPDATE_UI(ID_STATUSBAR, MainFrame::OnUpdateStatusBar)
    EVT_UPDATE_UI_RANGE(ID_MODE_CHOICE, ID_TOOL_LABEL, MainFrame::OnUpdateToolBar)
    EVT_UPDATE_UI_RANGE(ID_BUTTON_ADD_SYNC, ID_IMAGE_ZOOMOUT, MainFrame::OnUpdatePanelButtons)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_MENU_OPEN(MainFrame::OnMenuOpen)
    EVT_MENU_CLOSE(MainFrame::OnMenuClose)
    EVT_SIZE(MainFrame::OnSize)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)
    EVT_SHOW(MainFrame::OnShow)
    EVT_CHILD_FOCUS(MainFrame::OnChangeFocus)
wxEND_EVENT_TABLE()
// clang-format on

wxMenuBar* MainFrame::BuildMenuBar()
{
    // The menu bar takes ownership of each menu appended to it. The first four are also kept in
    // members because OnUpdateMenuItems enables items through them; the Help menu has no enable
    // rule and is not kept.
    wxMenuBar* bar = new wxMenuBar;
    fileMenu = BuildFileMenu();
    bar->Append(fileMenu, _("&File"));
    editMenu = BuildEditMenu();
    bar->Append(editMenu, _("&Edit"));
    syncMenu = BuildSyncMenu();
    bar->Append(syncMenu, _("&Sync-Image"));
    toolsMenu = BuildToolsMenu();
    bar->Append(toolsMenu, _("&Tools"));
    bar->Append(BuildHelpMenu(), _("&Help"));
    return bar;
}

wxMenu* MainFrame::BuildFileMenu()
{
    wxMenu* menu = new wxMenu;
    // wxID_NEW's update-UI event reaches OnUpdateMenuItems but matches no rule there, so this item
    // stays enabled.
    menu->Append(wxID_NEW, _("&New Sync Mode Project"), _("Create a new Sync project"));
    menu->Append(ID_MENU_NEW_TRACE, _("New &Trace Mode Project"), _("Create a new Trace project"));
    menu->Append(ID_MENU_NEW_MAPONLY, _("New Map-&Only Mode Project"),
                 _("Create a new Map-Only project"));
    menu->AppendSeparator();
    menu->Append(ID_MENU_LOAD_IMAGE, _("Load Sync &Image..."), _("Load the Sync image file"));
    menu->Append(ID_MENU_UNLOAD_IMAGE, _("&Unload Sync Image..."), _("Close the Sync image file"));
    menu->AppendSeparator();
    menu->Append(ID_MENU_LOAD_SETTINGS, _("&Load Sync Settings..."),
                 _("Load the Sync image settings"));
    menu->Append(ID_MENU_SAVE_SETTINGS, _("Save S&ync Settings"), _("Save the Sync image settings"));
    menu->AppendSeparator();
    // The three trace-point-list items are not translated.
    menu->Append(ID_MENU_LOAD_POINTS, "Load Trace &Point List...",
                 "Load list of Trace points from a GIS file");
    menu->Append(ID_MENU_SAVE_POINTS, "&Save Trace Point List",
                 "Save current Trace Point List to a GIS file");
    menu->Append(ID_MENU_CLEAR_POINTS, "&Clear Trace Point List", "Clear current Trace Point List");
    menu->AppendSeparator();
    menu->Append(ID_MENU_SAVE_MAP, _("Save &Map to File"),
                 _("Save current Map panel as an image file"));
    menu->Append(ID_MENU_SAVE_IMAGE, _("Save Image to &File"),
                 _("Save current Image panel to an image file"));
    menu->AppendSeparator();

    wxMenu* pointsMenu = new wxMenu;
    // Each history has nine slots, numbered from wxID_FILE1 and from ID_RECENT_SETTINGS1. These
    // match the EVT_MENU_RANGE entries that pass a chosen entry to OnRecentPoints or
    // OnRecentSettings.
    pointsHistory = new wxFileHistory(9, wxID_FILE1);
    settingsHistory = new wxFileHistory(9, ID_RECENT_SETTINGS1);
    {
        // The config object lives only in this block and is destroyed at its end. A null config or
        // a missing preferences file leaves both histories empty.
        std::unique_ptr<wxFileConfig> config = OpenPreferences();
        if (config && PreferencesFile().FileExists()) {
            // Each history reads its own group: Recent for point lists and RecentSettings for
            // settings files.
            config->SetPath("Recent");
            pointsHistory->Load(*config);
            config->SetPath("RecentSettings");
            settingsHistory->Load(*config);
        }
    }
    // UseMenu attaches the submenu so that later history changes update it; AddFilesToMenu then
    // adds the entries just loaded.
    pointsHistory->UseMenu(pointsMenu);
    pointsHistory->AddFilesToMenu(pointsMenu);
    // Both submenu titles are passed untranslated, like the point-list items.
    menu->AppendSubMenu(pointsMenu, "&Recent Trace Point List Files");
    wxMenu* settingsMenu = new wxMenu;
    settingsHistory->UseMenu(settingsMenu);
    settingsHistory->AddFilesToMenu(settingsMenu);
    menu->AppendSubMenu(settingsMenu, "&Recent Settings Files");

    // This id has no branch in OnUpdateMenuItems, so it stays enabled in every mode.
    menu->Append(ID_MENU_CLEAR_RECENT, _("&Clear Recent History"),
                 _("Delete all lists of recent files"));
    menu->AppendSeparator();
    // The text after the tab is the shortcut shown beside the label.
    menu->Append(wxID_EXIT, _("E&xit\tAlt+F4"), wxEmptyString);
    return menu;
}

wxMenu* MainFrame::BuildEditMenu()
{
    wxMenu* menu = new wxMenu;
    // Undo and redo share their handlers with the toolbar's undo and redo tools, and
    // OnUpdateMenuItems enables them by CanUndo and by the redo list of the current mode.
    menu->Append(wxID_UNDO, _("&Undo Trace/Sync\tCtrl+Z"), _("Undo the last Edit"));
    menu->Append(wxID_REDO, _("&Redo Trace/Sync\tCtrl+Y"), _("Redo the Undo"));
    menu->Append(ID_MENU_UNDO_CONTOUR, _("&Undo Whole Contour"), _("Undo the last Contour"));
    menu->AppendSeparator();
    // A check item with no enable rule, so it stays enabled in every mode.
    menu->AppendCheckItem(ID_MENU_WAYPOINT_LABELS, _("Show Waypoint Labels"),
                          _("Show Waypoint Labels"));
    menu->Append(ID_MENU_TRACE_COLOUR, _("Change Trace Colour"), _("Change Trace Colour"));
    menu->Append(ID_MENU_END_LINE, _("End Current Line"),
                 _("End current trace line so next point is not connected"));
    // Shares OnLabelLast with the toolbar's label-previous tool, and shares its enable rule,
    // lineOpen, with End Current Line.
    menu->Append(ID_MENU_LABEL_LAST, _("Label Last Point..."), _("Add a text label to the last point"));
    menu->Append(ID_MENU_NEW_MAP_POINT, _("New Map Point..."), _("Select new map point"));
    menu->Append(ID_MENU_AMG_POINT, _("AMG Point"), _("Set map point using AMG coordinates"));
    // Routed to OnClearPoints, the same handler as the File menu's clear item and the remove tool.
    menu->Append(ID_MENU_CLEAR_ALL_POINTS, _("Clear All Points"), _("Clear all current trace data"));
    menu->AppendSeparator();
    // The Tools menu repeats this command under ID_MENU_TOOLS_POLYGON; both items reach OnPolygon
    // and both are enabled by the same polygon flag.
    menu->Append(ID_MENU_CLOSE_POLYGON, _("Close Polygon"),
                 _("Make current trace line into a closed Polygon"));
    return menu;
}

wxMenu* MainFrame::BuildSyncMenu()
{
    wxMenu* menu = new wxMenu;
    // Enabled only in Sync mode, with an image loaded and a pressed pixel held in currentX or
    // currentY.
    menu->Append(ID_MENU_ADD_SYNC_POINT, _("Add S&ync Point"), _("Add Sync at Selected Points"));
    menu->Append(ID_MENU_LOAD_SYNC_POINTS, _("&Load list of Sync Points"),
                 _("Load a new list of previously saved Sync Points from a file"));
    menu->Append(ID_MENU_SAVE_SYNC_POINTS, _("&Save list of Sync Points"),
                 _("Save the current list of Sync Points to a file"));
    menu->Append(ID_MENU_WIPE_SYNC_POINTS, _("&Wipe All Sync points"), _("Clear All Sync points"));
    menu->Append(ID_MENU_FINALIZE_SYNC, _("&Finalize Sync Settings"), _("Finalize Sync Settings"));
    menu->AppendSeparator();
    // The four consecutive radio items make one group, so checking one map type unchecks the
    // others.
    menu->AppendRadioItem(ID_MENU_FLATMAP, _("Flatmap"), _("Flatmap"));
    menu->AppendRadioItem(ID_MENU_GLOBEMAP, _("Globemap"), _("Globemap"));
    menu->AppendRadioItem(ID_MENU_MERCATOR, _("Mercator"), _("Mercator"));
    menu->AppendRadioItem(ID_MENU_MERCATOR_LIKE, _("Mercator-like"), _("Mercator-like"));
    return menu;
}

wxMenu* MainFrame::BuildToolsMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(ID_MENU_TOOLS_POLYGON, _("Close Polygon"),
                 _("Make current trace line into a closed Polygon"));
    menu->AppendSeparator();
    menu->Append(ID_MENU_DISTANCE_CIRCLE, _("Add Distance Circle..."),
                 _("Add a circle contour of specified centre and radius"));
    menu->AppendSeparator();
    // Both three-point items need the current line to hold exactly three points.
    menu->Append(ID_MENU_THREE_POINT_CIRCLE, _("Three point Circle"),
                 _("Add a full circle on Image panel using last three points"));
    menu->Append(ID_MENU_THREE_POINT_ARC, _("Three point Arc"),
                 _("Add an arc of a circle on Image panel using last three points"));
    return menu;
}

wxMenu* MainFrame::BuildHelpMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(wxID_HELP, _("&View Help\tCtrl+F1"), _("Open help file"));
    menu->AppendSeparator();
    menu->Append(ID_MENU_LICENCE, _("&Licence"), _("View software licence information"));
    menu->Append(ID_MENU_CHECK_UPDATES, _("&Check for Updates..."),
                 _("Check online for program updates"));
    menu->AppendSeparator();
    // The About label is built from the program's name and is not translated.
    menu->Append(wxID_ABOUT, "&About " + Program().appName + "...", wxEmptyString);
    return menu;
}

// Receives the update-UI events for wxID_NEW, undo, redo, the recent point files and the menu id
// range. It picks the menu that owns the id and enables the item there by a rule drawn from the
// mode and the loaded data.
void MainFrame::OnUpdateMenuItems(wxUpdateUIEvent& event)
{
    const wxWindowID id = event.GetId();
    const bool sync = programMode == SyncMode;
    const bool trace = programMode == TraceMode;
    const bool valid = syncSettings.valid;
    // Several items below share these flags: lineOpen drives End Line and Label Last, polygon
    // drives both Close Polygon items, threePoints drives both three-point tools, and mapPoint
    // drives the new-map-point and AMG items.
    const bool lineOpen = !sync && hasTracePoints() && !newLine;
    const bool polygon = !sync && !newLine && lineStartLat > -900;
    // Holds only at exactly three points: a fourth press makes linePointCount 4, which disables
    // the three-point tools until a new line begins.
    const bool threePoints = !sync && linePointCount == 3;
    // Always true outside Sync mode; in Sync mode only while an image is loaded.
    const bool mapPoint = !sync || imageLoaded;

    // menu stays null for an id without a rule, and the event is then passed on unchanged.
    wxMenu* menu = nullptr;
    bool enable = true;
    if (id == wxID_UNDO) {
        menu = editMenu;
        enable = CanUndo();
    } else if (id == wxID_REDO) {
        menu = editMenu;
        // Sync mode redoes from syncRedo, and the other modes from redoList.
        enable = sync ? !syncRedo.empty() : !redoList.empty();
    } else if (id == ID_MENU_LOAD_IMAGE) {
        menu = fileMenu;
        // Trace mode can load an image only once the sync settings are valid; Map-Only mode never
        // can.
        enable = sync || (trace && valid);
    } else if (id == ID_MENU_UNLOAD_IMAGE) {
        menu = fileMenu;
        enable = imageLoaded;
    } else if (id == ID_MENU_LOAD_SETTINGS) {
        menu = fileMenu;
        enable = trace;
    } else if (id == ID_MENU_SAVE_SETTINGS) {
        menu = fileMenu;
        // Saving settings needs both a loaded image and a valid sync.
        enable = imageLoaded && valid;
    } else if (id == ID_MENU_LOAD_POINTS || (id >= wxID_FILE1 && id <= wxID_FILE9)) {
        // A recent point list loads like the menu's load command.
        menu = fileMenu;
        // Sync mode keeps no trace points, so both the load item and the recent entries are
        // disabled there.
        enable = !sync;
    } else if (id == ID_MENU_SAVE_POINTS || id == ID_MENU_CLEAR_POINTS || id == ID_MENU_SAVE_MAP) {
        menu = fileMenu;
        // Saving points, clearing them and saving the map panel all need trace points in the list.
        enable = hasTracePoints();
    } else if (id == ID_MENU_SAVE_IMAGE) {
        menu = fileMenu;
        // Saving the image panel needs Trace mode, a loaded image, a valid sync and points to draw
        // over it.
        enable = trace && imageLoaded && valid && hasTracePoints();
    } else if (id == ID_MENU_UNDO_CONTOUR) {
        menu = editMenu;
        enable = !sync && CanUndo();
    } else if (id == ID_MENU_TRACE_COLOUR) {
        menu = editMenu;
        enable = !sync;
    } else if (id == ID_MENU_END_LINE || id == ID_MENU_LABEL_LAST) {
        menu = editMenu;
        enable = lineOpen;
    } else if (id == ID_MENU_NEW_MAP_POINT || id == ID_MENU_AMG_POINT) {
        menu = editMenu;
        enable = mapPoint;
    } else if (id == ID_MENU_CLEAR_ALL_POINTS) {
        menu = editMenu;
        enable = !sync && hasTracePoints();
    } else if (id == ID_MENU_CLOSE_POLYGON) {
        menu = editMenu;
        enable = polygon;
    } else if (id == ID_MENU_ADD_SYNC_POINT) {
        menu = syncMenu;
        // SwitchModeData zeroes currentX and currentY, so a pixel must be pressed first. A press
        // at (0, 5) counts; one at (0, 0) does not.
        enable = sync && imageLoaded && (currentX > 0 || currentY > 0);
    } else if (id == ID_MENU_LOAD_SYNC_POINTS) {
        menu = syncMenu;
        enable = sync && imageLoaded;
    } else if (id == ID_MENU_SAVE_SYNC_POINTS) {
        menu = syncMenu;
        enable = sync && syncPointCount() > 0;
    } else if (id == ID_MENU_WIPE_SYNC_POINTS) {
        menu = syncMenu;
        // Wiping stays offered while either sync points or redoable sync points remain.
        enable = sync && (syncPointCount() > 0 || !syncRedo.empty());
    } else if (id == ID_MENU_FINALIZE_SYNC) {
        menu = syncMenu;
        // Three points is the minimum, the same count that OKtoOverwriteSettings asks for before
        // it saves settings.
        enable = sync && syncPointCount() >= 3;
    } else if (id == ID_MENU_FLATMAP || id == ID_MENU_GLOBEMAP || id == ID_MENU_MERCATOR ||
               id == ID_MENU_MERCATOR_LIKE) {
        menu = syncMenu;
        // The map-type radio items use the same rule as loading sync points.
        enable = sync && imageLoaded;
    } else if (id == ID_MENU_TOOLS_POLYGON) {
        menu = toolsMenu;
        enable = polygon;
    } else if (id == ID_MENU_DISTANCE_CIRCLE) {
        menu = toolsMenu;
        enable = !sync;
    } else if (id == ID_MENU_THREE_POINT_CIRCLE || id == ID_MENU_THREE_POINT_ARC) {
        menu = toolsMenu;
        enable = threePoints;
    }
    if (!menu) {
        // No rule (new projects, recent history, waypoint labels, licence,
        // update check): the item stays enabled.
        event.Skip();
        return;
    }
    // Enable also finds ids in submenus, which is how it reaches the recent-file entries in the
    // File menu's submenu.
    menu->Enable(id, enable);
}

// Runs on the ID_STATUSBAR update-UI event. Field 0 is left to wxLogStatus, and fields 1 to 3 show
// the file names of the trace list, the settings and the image.
void MainFrame::OnUpdateStatusBar(wxUpdateUIEvent& event)
{
    // Each field names what is loaded now: a failed load leaves no old name.
    if (statusBar) {
        // show(loaded, path, field) puts the path's file name into the field, or nothing when the
        // item is not loaded.
        const auto show = [this](bool loaded, const wxString& path, int field) {
            const wxString name = loaded ? psFileCommon::GetFileName(path) : wxString();
            // Writing only when the text differs keeps the bar from being rewritten each time the
            // update-UI event fires.
            if (statusBar->GetStatusText(field) != name)
                statusBar->SetStatusText(name, field);
        };
        // The trace list has no loaded flag, so its field always follows traceList.fileName.
        show(true, traceList.fileName, 1);
        show(syncSettings.valid, syncSettings.settingsPath, 2);
        show(imageLoaded, imageFile, 3);
    }
    event.Skip();
}

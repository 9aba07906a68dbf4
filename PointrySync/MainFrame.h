#pragma once
// The main window: owner of all working data for the whole run (the trace
// list and its pixel twin, the redo list, the sync points and settings, both
// map panels and the background image). Its member functions are split over
// the MainFrame*.cpp files by concern.
#include "CircleDialog.h"
#include "EditCount.h"
#include "FileIdentity.h"
#include "FlatMap.h"
#include "FrameChange.h"
#include "ImageMap.h"
#include "Pointry.h"
#include "SyncoraSettings.h"
#include "ThreePointCircle.h"
#include "ToolBarOverflow.h"

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppBusyCursorScope;
class FocusWatch;
class ModalFocusReturn;
class Notifier;
class wxBoxSizer;
class wxButton;
class wxChoice;
class wxChildFocusEvent;
class wxFileHistory;
class wxMenu;
class wxMenuBar;
class wxPanel;
class wxSplitterWindow;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxToolBar;
class wxUpdateUIEvent;

// The three program modes, in the order of the toolbar's mode choice.
enum ProgramMode : int
{
    SyncMode = 0,
    TraceMode = 1,
    MapOnlyMode = 2
};
extern const char* const ProgramModeNames[3];

// Section ids of the help book; 0 means no dialog is open.
namespace HelpTopic {
enum : int
{
    None = 0,
    MainPage = 1,
    LicencePage = 2,
    NewMapPoint = 4,
    MajorCity = 5,
    LocationFile = 6,
    DistanceCircle = 7,
    AMGEntry = 8,
    SyncPoint = 9,
    LabelLastPoint = 10,
    ConfirmMapType = 11,
    ThreePointCircle = 12,
    SyncDataQuery = 13,
    GlobeView = 14,
    SatelliteView = 15
};
}

// Keeps the frame's help topic at a dialog's section while the dialog is
// shown, and sets it back to HelpTopic::None when the dialog has closed,
// whatever it returned:
//     int answer;
//     {
//         HelpTopicScope topic(helpTopic, HelpTopic::AMGEntry);
//         answer = dialog.ShowModal();
//     }
class HelpTopicScope
{
public:
    HelpTopicScope(int& helpTopic, int topic) : helpTopic(helpTopic) { helpTopic = topic; }
    ~HelpTopicScope() { helpTopic = HelpTopic::None; }
    HelpTopicScope(const HelpTopicScope&) = delete;
    HelpTopicScope& operator=(const HelpTopicScope&) = delete;

private:
    int& helpTopic;
};

// Seconds a notice stays on the desktop.
constexpr int kNoticeTimeoutSeconds = 5;

// The optional high-resolution world picture in the program folder.
extern const char* const kHiresMapFileName;

// The main window's own control ids: one block of consecutive ids, reserved
// together, so the ranges of the event table hold.
extern const wxWindowID ID_STATUSBAR;
extern const wxWindowID ID_RECENT_SETTINGS1; // ... ID_RECENT_SETTINGS1 + 8
extern const wxWindowID ID_RECENT_SETTINGS9;
extern const wxWindowID ID_MODE_CHOICE;
extern const wxWindowID ID_TOOL_COLOUR;
extern const wxWindowID ID_TOOL_BREAK;
extern const wxWindowID ID_TOOL_UNDO;
extern const wxWindowID ID_TOOL_REDO;
extern const wxWindowID ID_TOOL_REMOVE;
extern const wxWindowID ID_TOOL_POLYGON;
extern const wxWindowID ID_TOOL_CIRCLE;
extern const wxWindowID ID_TOOL_TRICIRCLE;
extern const wxWindowID ID_TOOL_TRIARC;
extern const wxWindowID ID_TOOL_LABELPREV;
extern const wxWindowID ID_TOOL_LABEL;
extern const wxWindowID ID_MENU_LICENCE;
extern const wxWindowID ID_MENU_LOAD_POINTS;
extern const wxWindowID ID_MENU_SAVE_POINTS;
extern const wxWindowID ID_MENU_NEW_TRACE;
extern const wxWindowID ID_MENU_NEW_MAPONLY;
extern const wxWindowID ID_MENU_CLEAR_POINTS;
extern const wxWindowID ID_MENU_LOAD_IMAGE;
extern const wxWindowID ID_MENU_UNLOAD_IMAGE;
extern const wxWindowID ID_MENU_LOAD_SETTINGS;
extern const wxWindowID ID_MENU_SAVE_SETTINGS;
extern const wxWindowID ID_MENU_SAVE_MAP;
extern const wxWindowID ID_MENU_SAVE_IMAGE;
extern const wxWindowID ID_MENU_CLEAR_RECENT;
extern const wxWindowID ID_MENU_ADD_SYNC_POINT;
extern const wxWindowID ID_MENU_AMG_POINT;
extern const wxWindowID ID_MENU_LOAD_SYNC_POINTS;
extern const wxWindowID ID_MENU_SAVE_SYNC_POINTS;
extern const wxWindowID ID_MENU_WIPE_SYNC_POINTS;
extern const wxWindowID ID_MENU_FINALIZE_SYNC;
extern const wxWindowID ID_MENU_FLATMAP;
extern const wxWindowID ID_MENU_GLOBEMAP;
extern const wxWindowID ID_MENU_MERCATOR;
extern const wxWindowID ID_MENU_MERCATOR_LIKE;
extern const wxWindowID ID_MENU_UNDO_CONTOUR;
extern const wxWindowID ID_MENU_WAYPOINT_LABELS;
extern const wxWindowID ID_MENU_TRACE_COLOUR;
extern const wxWindowID ID_MENU_END_LINE;
extern const wxWindowID ID_MENU_LABEL_LAST;
extern const wxWindowID ID_MENU_NEW_MAP_POINT;
extern const wxWindowID ID_MENU_CLEAR_ALL_POINTS;
extern const wxWindowID ID_MENU_CLOSE_POLYGON;
extern const wxWindowID ID_MENU_TOOLS_POLYGON;
extern const wxWindowID ID_MENU_DISTANCE_CIRCLE;
extern const wxWindowID ID_MENU_THREE_POINT_CIRCLE;
extern const wxWindowID ID_MENU_THREE_POINT_ARC;
extern const wxWindowID ID_MENU_CHECK_UPDATES;
extern const wxWindowID ID_SPLITTER;
extern const wxWindowID ID_BUTTON_ADD_SYNC;
extern const wxWindowID ID_SYNC_COUNT_LABEL;
extern const wxWindowID ID_SYNC_COUNT;
extern const wxWindowID ID_BUTTON_LOAD_LIST;
extern const wxWindowID ID_BUTTON_SAVE_LIST;
extern const wxWindowID ID_BUTTON_FINALIZE;
extern const wxWindowID ID_MAP_LEFT;
extern const wxWindowID ID_MAP_UP;
extern const wxWindowID ID_MAP_DOWN;
extern const wxWindowID ID_MAP_RIGHT;
extern const wxWindowID ID_MAP_ZOOMIN;
extern const wxWindowID ID_MAP_ZOOMOUT;
extern const wxWindowID ID_IMAGE_LEFT;
extern const wxWindowID ID_IMAGE_UP;
extern const wxWindowID ID_IMAGE_DOWN;
extern const wxWindowID ID_IMAGE_RIGHT;
extern const wxWindowID ID_IMAGE_ZOOMIN;
extern const wxWindowID ID_IMAGE_ZOOMOUT;
extern const wxWindowID ID_LAST;
// The system-menu About entry's id (the entry itself exists on Windows only).
extern const wxWindowID ID_SYSMENU_ABOUT;

// Altitude of a traced point from the "Contour:" field's text, read by the
// field's rules (NumberFields::Contour): no altitude when the text is empty
// or blank, nothing when it is no number the field takes.
std::optional<double> ContourAltitude(const wxString& text);

// The whole part of a pixel coordinate (a world coordinate of the image
// panel or a field of the image-point list), toward zero, kept inside int.
int PixelCoordinate(double value);

// A read-only field showing a count, its text changed only when the count is
// another.
void ShowCount(wxTextCtrl* field, size_t count);

// Index of a recent-file entry from its menu id (0 for the first entry).
int RecentPointsIndex(wxWindowID id);
int RecentSettingsIndex(wxWindowID id);

class MainFrame : public wxFrame
{
public:
    MainFrame();
    ~MainFrame() override;

    // ---- State. Public on purpose: this is the frame's state, which every
    // command reads and writes (and tests read and set directly).
    wxString startFile; // sync settings file named on the command line
    wxSplitterWindow* splitter = nullptr;
    wxPanel* mapSidePanel = nullptr;
    wxStaticText* latLabel = nullptr;
    wxTextCtrl* latField = nullptr;
    wxStaticText* lonLabel = nullptr;
    wxTextCtrl* lonField = nullptr;
    wxButton* addSyncPointButton = nullptr;
    wxStaticText* syncCountLabel = nullptr;
    wxTextCtrl* syncCountField = nullptr;
    wxButton* loadListButton = nullptr;
    wxButton* saveListButton = nullptr;
    wxButton* finalizeButton = nullptr;
    wxButton* mapZoomInButton = nullptr;
    wxButton* mapZoomOutButton = nullptr;
    wxButton* mapLeftButton = nullptr;
    wxButton* mapUpButton = nullptr;
    wxButton* mapDownButton = nullptr;
    wxButton* mapRightButton = nullptr;
    wxPanel* imageSidePanel = nullptr;
    wxStaticText* xLabel = nullptr;
    wxTextCtrl* xField = nullptr;
    wxStaticText* yLabel = nullptr;
    wxTextCtrl* yField = nullptr;
    wxStaticText* contourLabel = nullptr;
    wxTextCtrl* contourField = nullptr;
    wxButton* imageZoomInButton = nullptr;
    wxButton* imageZoomOutButton = nullptr;
    wxButton* imageLeftButton = nullptr;
    wxButton* imageUpButton = nullptr;
    wxButton* imageDownButton = nullptr;
    wxButton* imageRightButton = nullptr;
    wxStaticText* modeLabel = nullptr;
    wxChoice* modeChoice = nullptr;
    wxStaticText* colourSwatch = nullptr;
    // The notification service installed by the application (not owned);
    // null when none is installed.
    Notifier* notification = nullptr;
    wxStatusBar* statusBar = nullptr;
    wxMenu* fileMenu = nullptr;
    wxMenu* editMenu = nullptr;
    wxMenu* syncMenu = nullptr;
    wxMenu* toolsMenu = nullptr;
    wxToolBar* toolBar = nullptr;
    wxFileHistory* pointsHistory = nullptr;   // owned
    wxFileHistory* settingsHistory = nullptr; // owned
    int helpTopic = HelpTopic::None;
    wxString lastPath;  // folder of point-list files
    wxString imagePath; // folder of exported panel pictures
    bool maximised = true;
    FlatMap* mapPanel = nullptr;
    wxBitmap* hiresMap = nullptr; // owned
    ImageMap* imagePanel = nullptr;
    wxBitmap* backgroundImage = nullptr; // owned
    SyncoraSettings syncSettings;
    wxColour traceColour{255, 0, 0};
    size_t undoFloor = 0;
    Pointry redoList;
    std::vector<SyncPoint> syncRedo;
    bool newLine = true;
    double lineStartLat = 0;
    double lineStartLon = 0;
    int linePointCount = 0;
    bool waypointLabels = false;
    double circleRadius = 1000;
    wxString contourText;
    double contourValue = 0;
    bool circleRadials = false;
    int circleSpacing = 30;
    CircleSettings circleSettings;
    double currentLon = 0;
    double currentLat = 0;
    int currentY = 0;
    int currentX = 0;
    double mapZoomLon = 0;
    double mapZoomLat = 0;
    int imageZoomY = 0;
    int imageZoomX = 0;
    bool mapZoomed = false;
    bool imageZoomed = false;
    bool imageLoaded = false;
    // Full path of the loaded background image (syncSettings.imageFile, by
    // contrast, is the file name stored in a settings file).
    wxString imageFile;
    // Folder of sync settings, sync-point lists and background images
    // (syncSettings.settingsPath, by contrast, is the path of one settings file).
    wxString settingsPath;
    // The sync-point list file last loaded or saved, and what it was then.
    wxString syncListFile;
    psFileCommon::FileIdentity syncListIdentity;
    Pointry traceList;
    Pointry imagePointList; // pixel twin: image y in lat, image x in lon
    // The trace list holds records.
    bool hasTracePoints() const { return !traceList.empty(); }
    // The lengths of the trace and image lists when the image list was last
    // made to hold the trace list's twins.
    size_t twinLengths[2] = {0, 0};
    std::vector<SyncPoint> syncPoints;
    // The number of sync points, which the "Sync Points:" field shows.
    size_t syncPointCount() const { return syncPoints.size(); }
    // Where the trace list and the sync points stand in their edit history,
    // and where they stood when last saved, loaded or cleared.
    EditCount traceEdits;
    EditCount syncEdits;
    // The trace list has changes not yet saved.
    bool traceModified() const { return traceEdits.Modified(); }
    // The sync points have changes not yet saved.
    bool syncUnsaved() const { return syncEdits.Modified(); }
    // The sync points the last fit was made from and what its misfit said,
    // shown as the sync-point count field's tooltip while the points stay.
    std::vector<SyncPoint> misfitPoints;
    wxString misfitText;
    // The size of the picture the sync points were set on, once that picture
    // is unloaded (0 x 0 while it is shown); a saved list records it.
    wxSize syncPictureSize{0, 0};
    int programMode = MapOnlyMode;
    double satLat = 0;
    double satLon = 0;
    double satDistance = 42164570;
    // The command's change now under way (FrameChange), null between commands.
    FrameChange* change = nullptr;
    // A command taken back had changed the mode: the panes are split for the
    // mode again (ShowAfterFailedCommand).
    bool modeTakenBack = false;
    // The fields a user types into, in a fixed order; and their texts from
    // before a command that was taken back (what was typed comes back).
    std::array<wxTextCtrl*, 5> TypedFields() const
    {
        return {latField, lonField, xField, yField, contourField};
    }
    std::vector<wxString> textsTakenBack;

    // ---- Life cycle (MainFrame.cpp)
    bool CreateFrame();
    bool Show(bool show = true) override;
    void OnShow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnFileExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    // A close asked for while an event handler ran (MainApp counts them) or a
    // modal dialog was open, carried out now that none runs and the window
    // is enabled again; nothing when no close is held.
    void CarryOutHeldClose();
    bool HoldsClose() const { return closeHeld; }

    // ---- Layout (MainFrameLayout.cpp)
    void BuildContent();

    // ---- Menus and status bar (MainFrameMenus.cpp)
    wxMenuBar* BuildMenuBar();
    wxMenu* BuildFileMenu();
    wxMenu* BuildEditMenu();
    wxMenu* BuildSyncMenu();
    wxMenu* BuildToolsMenu();
    wxMenu* BuildHelpMenu();
    void OnUpdateMenuItems(wxUpdateUIEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);

    // ---- Toolbar (MainFrameToolBar.cpp)
    void BuildToolBar();
    void OnUpdateToolBar(wxUpdateUIEvent& event);
    // Tab and Shift+Tab between the toolbar's mode choice, "Contour:" field
    // and finalize button, in that order (GTK lets the focus into a toolbar
    // once and out again at the next Tab), those on the toolbar now; true
    // when the key moved it.
    bool TabInToolBar(const wxKeyEvent& event);
    // The entries of the "Contour:" field and the finalize button in the
    // toolbar's overflow menu, for a window narrower than the toolbar; the
    // field's entry asks for the contour.
    void GiveControlsOverflowEntries();
    // The overflow entry of the "Contour:" field.
    OverflowEntry ContourEntry();
    void AskContour();

    // ---- Drawing, refresh, coordinate fields, zoom and pan (MainFrameDraw.cpp)
    void DrawPanels();
    // Tests: runs as each DrawPanels starts, to count or slow the redraws.
    std::function<void()> drawPanelsSeam;
    // A refresh that a panel asked for (its event object), because its buffer
    // no longer fits it, is passed over once both buffers fit again: they
    // were drawn at those sizes since it was queued.
    void OnRefresh(wxCommandEvent& event);
    // New buffers of the panels' sizes, the zoom applied again, both drawn.
    void RebuildPanels();
    // A panel whose buffer no longer fits it (the zoom buttons' arrows shown
    // or hidden) gets a new buffer and its zoom applied again, so that the
    // redraw that follows is made at its new size.
    void FitPanelBuffers();
    // After a zoom flag changed: the zoom buttons, then the panel's zoom
    // applied at the size the buttons leave it (the map's, or the image's).
    void ApplyZoomChange(bool map);
    // Whether the current position's marker lies on another pixel of the
    // world map than at (oldLat, oldLon).
    bool MarkerMoves(double oldLat, double oldLon) const;
    // A press on a panel that the screen does not show yet at its size (the
    // window just opened, its first paint or the one after a new size still
    // to come, the start-up box's picture still on the screen) is not taken:
    // the user saw no map or picture there. The panel is brought up to date
    // for the next press.
    bool PanelShownForPress(PlotPanel* panel);
    // Whether the screen shows the panel drawn at its size.
    bool PanelShown(const PlotPanel* panel);
    // The panel's client size at its last paint of a buffer of that size
    // (empty before one).
    wxSize& ShownSize(const PlotPanel* panel);
    wxSize mapShownSize, imageShownSize;
    void OnSize(wxSizeEvent& event);
    void OnChangeFocus(wxChildFocusEvent& event);
    // The values to and from the coordinate fields, the sync-point count and
    // the "Contour:" field, in that order, stopping at the first field that
    // refuses. The toolkit's own walk over the validators lets no exception
    // through (one of memory running out would end the program): these walk
    // the frame's fields themselves.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // The program puts the focus into the field with its text selected, so
    // that typing replaces it (MainFrameLayout.cpp).
    void FocusField(wxTextCtrl* field);
    // A number field that gets the focus back from the program (after a
    // dialog, box or chooser closed) has its text selected.
    void SelectReturnedField(wxWindow* focused);
    // Reads the coordinate fields back; redraws when the position changed.
    void TakeCoordinateFields();
    // The typed latitude and longitude checked as the dialogs check theirs:
    // false, with the message naming the field and its range and the focus
    // in that field, when one is not a position on the globe.
    bool CheckTypedPosition();
    void OnUpdatePanelButtons(wxUpdateUIEvent& event);
    void LoadHiresMap();
    void UpdateZoomButtons();
    void OnZoominMap(wxCommandEvent& event);
    void OnZoomoutMap(wxCommandEvent& event);
    void OnMapDown(wxCommandEvent& event);
    void OnMapLeft(wxCommandEvent& event);
    void OnMapRight(wxCommandEvent& event);
    void OnMapUp(wxCommandEvent& event);
    void OnZoominImage(wxCommandEvent& event);
    void OnZoomoutImage(wxCommandEvent& event);
    void OnImageDown(wxCommandEvent& event);
    void OnImageLeft(wxCommandEvent& event);
    void OnImageRight(wxCommandEvent& event);
    void OnImageUp(wxCommandEvent& event);

    // ---- Program modes and tracing (MainFrameModes.cpp)
    bool DoModeChange(int newMode); // false when the change was refused
    // Records leave the three lists only through these: while a command's
    // change is under way, they wait aside until it is done.
    void TakeLast(Pointry& list);
    void EmptyList(Pointry& list); // as Pointry::Clear
    // The list's records replaced by those of records (records left empty);
    // the list keeps its file name.
    void ReplaceRecords(Pointry& list, Pointry& records);
    // After a command that ran out of memory and was taken back: the
    // controls, fields and panels show the data as it stands again (and the
    // panes are split as the mode splits them when the mode was changed).
    void ShowAfterFailedCommand();
    void ClearTraceData();
    // Moves the trace list's edit count (a save records it).
    void CountTraceEdit(EditCount::Kind kind);
    // Moves the sync points' edit count (a save records it).
    void CountSyncEdit(EditCount::Kind kind);
    bool OKtoOverwritePoints();   // false: the user cancelled
    bool OKtoOverwriteSettings(); // false: the user cancelled
    void OnModeChange(wxCommandEvent& event);
    void OnFileNewSync(wxCommandEvent& event);
    void OnFileNewTrace(wxCommandEvent& event);
    void OnFileNewMapOnly(wxCommandEvent& event);
    void OnMapMouse(wxMouseEvent& event);
    void OnImageMouse(wxMouseEvent& event);
    void OnBreakTrace(wxCommandEvent& event);
    // Both add a point without a redraw: the command that calls them redraws once.
    void AddPointAtPixel(const wxString& label);
    void AddMapPoint(const wxString& label, int type);
    void RebuildImagePoints();
    // After an undo took the trace list's last record (taken) off its end:
    // takes its twin off the image list as RebuildImagePoints would leave it,
    // without going through every record again. The lists differ in length
    // once a point off the picture has a break for twin that the image list
    // already ended with.
    void TakeTwinOff(const MapPoint& taken);
    // Whether the image list holds the twins RebuildImagePoints would make of
    // the trace list: as many as it has records, or the lengths left by the
    // last rebuild or TakeTwinOff.
    bool ImageTwinsInStep() const;

    // ---- Undo, redo and point-list files (MainFrameFiles.cpp)
    bool CanUndo() const;
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnUndoContour(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnRecentPoints(wxCommandEvent& event);
    int AskAppendOrReplace();
    bool DoLoadPoints(const wxString& path, bool append);
    void OnFileSave(wxCommandEvent& event);
    bool DoSavePoints(); // true only when the list was saved
    void OnClearPoints(wxCommandEvent& event);
    void OnDelRecent(wxCommandEvent& event);

    // ---- Background image, sync settings and sync points (MainFrameSync.cpp)
    void OnLoadImage(wxCommandEvent& event);
    // A picture that finds no memory brings back the one shown before, read
    // again from shownBefore (its file), and fails the command with its message.
    void LoadImageFile(const wxString& shownBefore = wxString());
    void OnCloseImage(wxCommandEvent& event);
    void UnloadImage();
    // Lets the picture shown go, the lists and zoom kept (UnloadImage's first step).
    void ReleaseShownPicture();
    // The picture of the file as the panel draws it; null after a message.
    std::unique_ptr<wxBitmap> ReadBackgroundPicture(const wxString& path);
    void OnLoadSettings(wxCommandEvent& event);
    void DoLoadSettings(const wxString& path);
    void OnSaveSettings(wxCommandEvent& event);
    bool DoSaveSettings(); // true only when the settings were saved
    void OnRecentSettings(wxCommandEvent& event);
    void OnSyncPoint(wxCommandEvent& event);
    bool CheckSyncPointList(const SyncPoint& candidate);
    // The duplicate test against any list (a sync-point list being read): the
    // index of the first point the candidate clashes with, its message in
    // message; -1 when the candidate may join.
    static int SyncPointClash(const SyncPoint& candidate, const std::vector<SyncPoint>& list,
                              wxString& message);
    // The green marker of a sync point, each record followed by a break, on
    // the trace list and (as its pixel) on the image-point list.
    void AddSyncPointMarkers(const SyncPoint& point);
    void AddSyncPointMarkers(const SyncPoint& point, Pointry& trace, Pointry& image);
    void OnResetSync(wxCommandEvent& event);
    void OnSyncNow(wxCommandEvent& event);
    void OnFlatmap(wxCommandEvent& event);
    void OnGlobemap(wxCommandEvent& event);
    void OnMercator(wxCommandEvent& event);
    void OnMercPoly(wxCommandEvent& event);
    void DoGlobemap();
    void CheckMapTypeItem(int mapType);
    void OnSaveSyncPoints(wxCommandEvent& event);
    void OnLoadSyncPoints(wxCommandEvent& event);
    bool SaveSyncPoints(); // true only when the file was written completely
    bool LoadSyncPoints(); // true when at least one sync point was read

    // ---- Point editing, circles and arcs (MainFrameTools.cpp)
    void OnTraceColour(wxCommandEvent& event);
    void OnLabelNew(wxCommandEvent& event);
    void OnLabelLast(wxCommandEvent& event);
    void OnPolygon(wxCommandEvent& event);
    void OnLabelWaypoints(wxCommandEvent& event);
    void OnAMGPoint(wxCommandEvent& event);
    void OnDistanceCircle(wxCommandEvent& event);
    void OnTriangleCircle(wxCommandEvent& event);
    void OnTriangleArc(wxCommandEvent& event);
    int ChooseCircleMethod(bool arc); // -1 when cancelled
    // False (with the reason shown, both lists as they were) when the three
    // points have no pixel twins or fit no circle on the image.
    bool ThreePointCircleOnImage(bool arc);
    bool ThreePointCircleOnGlobe(bool arc);   // true when the curve was appended
    bool ThreePointCircleOnSatView(bool arc); // true when the curve was appended

    // ---- Help, About, notifications and preferences (MainFrameHelp.cpp)
    void OnAbout(wxCommandEvent& event);
    void OnHelpMain(wxCommandEvent& event);
    void OnLicence(wxCommandEvent& event);
    void OnHelpContext(wxCommandEvent& event);
    void DoNotify(const wxString& message, int flags);
    bool LoadPreferences();
    void SavePreferences();
    // An empty text in the status bar's first field.
    void ClearStatusText();

    // ---- Panel export and the online version check (MainFrameExport.cpp)
    void OnSaveMap(wxCommandEvent& event);
    void OnSaveImage(wxCommandEvent& event);
    void OnCheckUpdate(wxCommandEvent& event);

private:
    // Field and add-button widths from the font; GTK knows a field's frame
    // only once the window is realized, so the first show measures again
    // (and fits the window's minimum to them).
    void SizeCoordinateFields();
    // The window's minimum: both sides whole side by side at the middle of
    // the window, and the toolbar of every mode.
    void FitMinimumSize();
    // The window's minimum from the content's (minimumClientSize) and the
    // room the window manager's frame, menu bar, toolbar and status bar take
    // around it now; a window smaller than that grows to it. Not while
    // maximised: the frame is another then.
    void KeepMinimumSize();
    wxSize minimumClientSize = wxDefaultSize;
    // The window no larger than the work area of its screen and centred on
    // it: when built, when given its stored size, and once its size is known
    // at its first show.
    void PlaceOnWorkArea();
    // A window taller than the work area made as tall as it, moved up only
    // as far as needed and kept where it is sideways.
    void FitIntoWorkAreaHeight();
    wxSize tallSizeFitted = wxDefaultSize; // the last too-tall size fitted
    // Looks again while a mouse button is held: a border drag goes on.
    wxTimer tallFitTimer;
    // The sash at a position as the splitter takes it (0 the middle, a
    // negative one from the right edge). While the window is on its way to
    // being maximised at its first show, the last one asked for is set again
    // once the window has its maximised size.
    void SetSash(int position);
    bool sashAwaitsMaximise = false;
    int awaitedSash = 0;
    // The "World Coordinates:" row on one line, its sync controls on a
    // second line below the coordinates, or (on a narrow side, as on an 800
    // pixel screen) the add-point button on a line of its own between them.
    void ArrangeWorldRow(int lines);
    void ArrangeWorldRowForWidth();
    void OnMapSideSize(wxSizeEvent& event);
    // Tells the focus coming back from a modal window from the user's own.
    std::unique_ptr<ModalFocusReturn> focusReturn;
    // The focus that lands nowhere, or on the mode choice without the user
    // putting it there, goes to the latitude field.
    std::unique_ptr<FocusWatch> focusWatch;
    void PlaceStrayFocus();
    wxBoxSizer* worldRow = nullptr;
    int worldRowFrame = 0; // the row's box frame and padding
    // Writes the window state and both file histories (at close).
    void SaveWindowState();
    // Menus of the menu bar (and their submenus) on the screen: their keys
    // are their own.
    int openMenus = 0;
    // A close asked for while a handler ran or a modal dialog was open: it
    // would destroy the frame under them.
    bool closeHeld = false;

    // Zoom steps shared by the zoom commands, the refresh and the loaders.
    void ApplyMapZoom();
    void ApplyImageZoom();
    void MoveMapCentre(double dLat, double dLon);
    void MoveImageCentre(int stepsX, int stepsY);

    // Mode changes: the data of the new mode, then what the window shows of it.
    void SwitchModeData(int newMode);
    void ShowMode(int newMode);
    // The controls of the mode in force shown, the others hidden.
    void ShowModeControls();
    void SelectMode(int mode);
    void ShowSyncControls(bool show);
    void ShowTraceControls(bool show);
    void DropSyncPoints();
    void EndLines();
    void StartNewProject(wxCommandEvent& event, int mode, int followUp, const wxString& status);

    // Sync: the map type asked for a picture or a finalising (false when
    // cancelled); the settings brought to a newly loaded picture's size.
    bool ConfirmMapType();
    // False when the user chose to start without the settings (a picture of
    // another shape); busy, when given, ends before a question is asked.
    bool FitToLoadedImage(AppBusyCursorScope* busy = nullptr);
    // After a fit: how well it meets its sync points, in the status text, the
    // count field's tooltip and, when a point lies too far off, a warning.
    void ReportSyncMisfit();
    // After a fit that gave no sync: why, in an error, and the status line.
    void TellSyncRefused();
    // Trace mode on a picture without a sync: says in the status line, after
    // what a command did (when given), that presses on it trace nothing.
    // False when there is nothing to say.
    bool TellNoSync(const wxString& done = wxString());
    // The count field's tooltip: the misfit while the fitted points stay.
    void UpdateSyncCountTip();

    // The trace colour, its toolbar swatch and the colour of loaded points
    // that bring none.
    void SetTraceColour(const wxColour& colour);
    // The three-point commands: the method asked, the curve drawn.
    void ThreePointCurve(bool arc);
    void AppendTraceCurve(const MapPoint points[3], const ThreePoint::Curve& curve);

    // Tracing.
    // In Trace mode the Contour field's text, when it is no number, is
    // refused with the field's box and the focus in the field: false.
    bool CheckContour();
    // The traced altitude from the Contour field (checked first).
    double ReadContourAltitude();
    void CountLinePoint(double lat, double lon);
    void BreakBothLists();
    bool PixelOnImage(int x, int y) const;
    // Trace mode with a sync: the other coordinate fields follow the point
    // last pressed, so that both pairs show one point.
    void PixelFromPosition();
    void PositionFromPixel();

    wxDECLARE_EVENT_TABLE();
};

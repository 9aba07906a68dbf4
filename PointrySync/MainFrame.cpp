// The main window's life cycle: construction, first show, the key hook and
// the close sequence.
#include "MainFrame.h"

#include "MainApp.h"
#include "ModalFocusReturn.h"
#include "PlatformServices.h"
#include "Preferences.h"
#include "ProgramInfo.h"
#include "Resources.h"
#include "ToolkitFocus.h"
#include "pwxFileCommon.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filehistory.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

MainFrame::MainFrame() : focusReturn(std::make_unique<ModalFocusReturn>(this))
{
    lastPath = wxStandardPaths::Get().GetAppDocumentsDir();
    settingsPath = lastPath;
    imagePath = lastPath;
    helpTopic = HelpTopic::None;
    if (!CreateFrame())
        return;
    FreeHelpKeys(); // Ctrl+F1 is View Help wherever the focus is
    focusWatch = std::make_unique<FocusWatch>(this, modeChoice, [this] { PlaceStrayFocus(); });
    tallFitTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!IsBeingDeleted())
            KeepMinimumSize();
    });

    SetIcon(LoadResourceIcon("programicon"));
    SetLabel(Program().appName);
    notification = InstalledNotifier();

    if (PreferencesFile().FileExists()) {
        LoadPreferences();
        std::unique_ptr<wxFileConfig> config = OpenPreferences();
        int width = -1;
        int height = -1;
        config->Read("INIT/LAST_X", &width);
        config->Read("INIT/LAST_Y", &height);
        config->Read("INIT/MAX", &maximised);
        SetSize(wxDefaultCoord, wxDefaultCoord, width, height, wxSIZE_USE_EXISTING);
        PlaceOnWorkArea();
    }

    CheckMapTypeItem(syncSettings.mapType);
    editMenu->Check(ID_MENU_WAYPOINT_LABELS, waypointLabels);
    traceList.defaultColour = traceColour;
    syncSettings.Reset(true);
    DropSyncPoints();
    ClearTraceData();
}

MainFrame::~MainFrame()
{
    // The notifier belongs to the application.
    notification = nullptr;
    delete pointsHistory;
    pointsHistory = nullptr;
    delete settingsHistory;
    settingsHistory = nullptr;
    // The panels may still point at these pictures; they go first.
    if (mapPanel)
        mapPanel->mapPicture = nullptr;
    if (imagePanel)
        imagePanel->mapPicture = nullptr;
    delete hiresMap;
    hiresMap = nullptr;
    delete backgroundImage;
    backgroundImage = nullptr;
    // The toolbar is a child window: the frame destroys it with the others.
    toolBar = nullptr;
}

bool MainFrame::CreateFrame()
{
    if (!Create(nullptr, wxID_ANY, Program().appName, wxDefaultPosition, wxDefaultSize,
                wxDEFAULT_FRAME_STYLE, "frame"))
        return false;
    BuildContent();
    // The system-menu About entry exists on Windows only; Help > About stays.
    return true;
}

bool MainFrame::Show(bool show)
{
    if (show)
        PrepareFirstShow(this);
    return wxFrame::Show(show);
}

void MainFrame::OnShow(wxShowEvent& event)
{
    if (event.IsShown()) {
        SizeCoordinateFields();
        FitMinimumSize();
        mapSidePanel->Layout();
        imageSidePanel->Layout();
        Layout();
        PlaceOnWorkArea();
        Raise();
        if (maximised) {
            Maximize(true);
            sashAwaitsMaximise = !IsMaximized();
        }
        if (programMode == MapOnlyMode) {
            SetSash(-100);
            addSyncPointButton->SetLabel("Add Trace Point");
        }
        mapPanel->InitBuffer();
        mapPanel->Show();
        if (mapZoomed && !hiresMap)
            LoadHiresMap();
        mapPanel->SetZoom(mapZoomed, mapZoomLat, mapZoomLon);
        imagePanel->InitBuffer();
        imagePanel->Show();
        imagePanel->SetZoom(imageZoomed, imageZoomX, imageZoomY);
        UpdateZoomButtons();
        TransferDataToWindow();
        DrawPanels();
        Refresh();
        if (!startFile.empty()) {
            // Loaded on the first show only, once GTK has laid the shown
            // window out (its status bar takes the load's texts).
            const wxString file = startFile;
            startFile.clear();
            CallAfter([this, file] {
                settingsPath = psFileCommon::GetFolder(file);
                FrameChange change(*this); // the switch and the load are one change
                DoModeChange(TraceMode);
                DoLoadSettings(file);
            });
        }
    }
    event.Skip();
}

void MainFrame::OnCharHook(wxKeyEvent& event)
{
    // An open menu takes Esc, F1 and the arrows itself (GTK hands the keys
    // of a menu bar's menu with no item highlighted to the frame first).
    if (IsEnabled() && openMenus == 0) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            wxPostEvent(this, exit);
            return;
        }
        if (event.GetKeyCode() == WXK_F1) {
            // Ctrl+F1 is View Help's accelerator; any other F1 is context help.
            wxCommandEvent help(wxEVT_MENU, event.ControlDown() ? wxID_HELP : wxID_HELP_CONTEXT);
            help.SetInt(0);
            wxPostEvent(this, help);
            return;
        }
        if (TabInToolBar(event))
            return;
        // Enter in the latitude or longitude field takes the typed position
        // once it is one on the globe.
        const wxWindow* focused = wxWindow::FindFocus();
        if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) &&
            focused && (focused == latField || focused == lonField)) {
            if (CheckTypedPosition())
                TakeCoordinateFields();
            return;
        }
        // GTK moves the focus out of a one-line field with Up and Down (to
        // the toolbar's mode choice, where the next Up changes the mode); the
        // fields have no use for these keys, so they do nothing there.
        const int code = event.GetKeyCode();
        if ((code == WXK_UP || code == WXK_DOWN || code == WXK_NUMPAD_UP ||
             code == WXK_NUMPAD_DOWN) &&
            event.GetModifiers() == wxMOD_NONE) {
            const auto* field = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
            if (field && field->IsSingleLine() &&
                wxGetTopLevelParent(const_cast<wxTextCtrl*>(field)) == this)
                return;
        }
    }
    event.Skip();
}

void MainFrame::OnMenuOpen(wxMenuEvent& event)
{
    ++openMenus;
    event.Skip();
}

void MainFrame::OnMenuClose(wxMenuEvent& event)
{
    openMenus = std::max(0, openMenus - 1);
    event.Skip();
}

void MainFrame::OnFileExit(wxCommandEvent& WXUNUSED(event)) { Close(false); }

void MainFrame::CarryOutHeldClose()
{
    if (closeHeld && IsEnabled() && !IsBeingDeleted()) {
        closeHeld = false;
        Close();
    }
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // A close asked for while a handler runs (Exit's own, or one reaching a
    // modal dialog's loop or a busy load) waits until the handler has
    // returned, and then asks its usual questions.
    if (event.CanVeto() && (MainApp::HandlersRunning() > 0 || !IsEnabled())) {
        event.Veto();
        closeHeld = true;
        return;
    }
    if (event.CanVeto()) {
        if (!OKtoOverwritePoints() || !OKtoOverwriteSettings()) {
            event.Veto();
            wxLogStatus("Cancelled Exit");
            return;
        }
    }
    SavePreferences();
    SaveWindowState();
    event.Skip();
}

void MainFrame::SaveWindowState()
{
    std::unique_ptr<wxFileConfig> config = OpenPreferences();
    const wxFileName file = PreferencesFile();
    if (!config || !file.IsOk() || !wxFileName::DirExists(file.GetPath()))
        return;
    if (!config->Write("INIT/MAX", IsMaximized()))
        return;
    if (!IsMaximized()) {
        const wxSize size = GetSize();
        config->Write("INIT/LAST_X", size.x);
        config->Write("INIT/LAST_Y", size.y);
    }
    if (pointsHistory) {
        config->SetPath("/Recent");
        pointsHistory->Save(*config);
    }
    if (settingsHistory) {
        config->SetPath("RecentSettings");
        settingsHistory->Save(*config);
    }
    WritePreferences(*config);
}

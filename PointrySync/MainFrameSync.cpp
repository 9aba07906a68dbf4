// Background image, sync settings files, sync points and the sync-point list.
#include "MainFrame.h"

#include <wx/menu.h>

void MainFrame::CheckMapTypeItem(int mapType)
{
    if (!syncMenu)
        return;
    wxWindowID item = ID_MENU_FLATMAP;
    if (mapType == SyncMapType::OldGlobeOverlay || mapType == SyncMapType::Globemap)
        item = ID_MENU_GLOBEMAP;
    else if (mapType == SyncMapType::Mercator)
        item = ID_MENU_MERCATOR;
    else if (mapType == SyncMapType::MercatorLike)
        item = ID_MENU_MERCATOR_LIKE;
    syncMenu->Check(item, true);
}

// Not built yet: background image and sync settings files.
void MainFrame::OnLoadImage(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::LoadImageFile() {}
void MainFrame::OnCloseImage(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::UnloadImage() {}
void MainFrame::OnLoadSettings(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::DoLoadSettings(const wxString& WXUNUSED(path)) {}
void MainFrame::OnSaveSettings(wxCommandEvent& WXUNUSED(event)) {}
bool MainFrame::DoSaveSettings() { return false; }
void MainFrame::OnRecentSettings(wxCommandEvent& WXUNUSED(event)) {}

// Not built yet: sync points and finalising the sync.
void MainFrame::OnSyncPoint(wxCommandEvent& WXUNUSED(event)) {}
bool MainFrame::CheckSyncPointList(const SyncPoint& WXUNUSED(candidate)) { return false; }
void MainFrame::OnResetSync(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnSyncNow(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnFlatmap(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnGlobemap(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnMercator(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnMercPoly(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::DoGlobemap() {}

// Not built yet: the sync-point list file.
void MainFrame::OnSaveSyncPoints(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnLoadSyncPoints(wxCommandEvent& WXUNUSED(event)) {}
bool MainFrame::SaveSyncPoints() { return false; }
bool MainFrame::LoadSyncPoints() { return false; }

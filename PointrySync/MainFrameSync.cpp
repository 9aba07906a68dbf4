// Background image, sync settings files, sync points and the sync-point list.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "NumericHelpers.h"
#include "SafeFileWriter.h"
#include "pwxFileCommon.h"

#include <wx/filehistory.h>
#include <wx/log.h>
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

void MainFrame::UnloadImage()
{
    if (imagePanel)
        imagePanel->mapPicture = nullptr;
    delete backgroundImage;
    backgroundImage = nullptr;
    imagePointList.Clear();
    syncRedo.clear();
    imageZoomed = false;
    imageLoaded = false;
}

bool MainFrame::DoSaveSettings()
{
    if (syncUnsaved)
        syncSettings.CalcSync(syncPoints);
    if (!syncSettings.valid)
        return false;
    syncUnsaved = false;
    syncRedo.clear();
    wxString path;
    if (!imageFile.empty())
        path = psFileCommon::MakeValidFileName(
            psFileCommon::RemoveExtension(psFileCommon::GetFileName(imageFile), wxEmptyString));
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, SettingsFileFilters::saveFilter, settingsPath, path, ext,
                                    SettingsFileFilters::saveTitle) != wxID_OK)
        return false;
    if (!syncSettings.SaveFile(path))
        return false; // refused or failed, with its own message; still unsaved
    wxLogStatus("Saved Settings");
    if (settingsHistory)
        settingsHistory->AddFileToHistory(path);
    return true;
}

// Not built yet: loading background images and sync settings files.
void MainFrame::OnLoadImage(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::LoadImageFile() {}
void MainFrame::OnCloseImage(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnLoadSettings(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::DoLoadSettings(const wxString& WXUNUSED(path)) {}
void MainFrame::OnSaveSettings(wxCommandEvent& WXUNUSED(event)) {}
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

bool MainFrame::SaveSyncPoints()
{
    if (syncUnsaved)
        syncSettings.CalcSync(syncPoints);
    wxString path;
    if (!imageFile.empty())
        path = psFileCommon::MakeValidFileName(
            "SyncPointsList-" +
            psFileCommon::RemoveExtension(psFileCommon::GetFileName(imageFile), wxEmptyString));
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*",
                                    settingsPath, path, ext,
                                    "Select Sync Points List Output File...") != wxID_OK)
        return false;

    AppBusyCursorScope busy;
    SafeFileWriter writer(path);
    if (!writer.Open()) {
        psFileCommon::OpenFailedMessage(path);
        return false;
    }
    syncPointCount = syncPoints.size();
    int width = 0, height = 0;
    if (backgroundImage && backgroundImage->IsOk()) {
        width = backgroundImage->GetWidth();
        height = backgroundImage->GetHeight();
    }
    // The size line, then "lat,lon,x,y" with 9 decimals, '.' whatever the locale.
    wxString text = wxString::Format("%d,%d\n", width, height);
    for (const SyncPoint& point : syncPoints)
        text += FormatFixed(point.lat, 9) + "," + FormatFixed(point.lon, 9) +
                wxString::Format(",%d,%d\n", point.x, point.y);
    writer.Write(std::string("\xEF\xBB\xBF"));
    writer.Write(text);
    if (writer.HasFailed() || !writer.Commit()) {
        psFileCommon::FileWriteErrorMessage(path);
        return false;
    }
    syncUnsaved = false;
    syncRedo.clear();
    return true;
}

// Not built yet: the sync-point list file commands and its reader.
void MainFrame::OnSaveSyncPoints(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnLoadSyncPoints(wxCommandEvent& WXUNUSED(event)) {}
bool MainFrame::LoadSyncPoints() { return false; }

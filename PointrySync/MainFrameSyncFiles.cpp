// Background image, sync settings files and sync-point list files.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "NumericHelpers.h"
#include "PictureReader.h"
#include "PlotPanel.h"
#include "SafeFileWriter.h"
#include "pwxFileCommon.h"

#include <wx/ffile.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cmath>

namespace {

const char* const kImageChooserTitle = "Select Background Image File";
const char* const kSyncListFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
const char* const kSyncListTrim = "\t ,";

// The name of a file without folder and extension, safe for a file name.
wxString SafeBaseName(const wxString& path)
{
    return psFileCommon::MakeValidFileName(
        psFileCommon::RemoveExtension(psFileCommon::GetFileName(path), wxEmptyString));
}

wxSize BitmapSize(const wxBitmap* bitmap)
{
    if (!bitmap || !bitmap->IsOk())
        return wxSize(0, 0);
    return wxSize(bitmap->GetWidth(), bitmap->GetHeight());
}

void TrimSeparators(wxString& text)
{
    psFileCommon::TrimLeftChars(text, kSyncListTrim);
    psFileCommon::TrimRightChars(text, kSyncListTrim);
}

// One value of a sync-point list line; the separators after it are skipped.
bool PopListDouble(wxString& text, double& value)
{
    value = PopDouble(text);
    psFileCommon::TrimLeftChars(text, kSyncListTrim);
    return std::isfinite(value);
}

bool PopListInt(wxString& text, int& value)
{
    const bool fits = PopWholeInt(text, value);
    psFileCommon::TrimLeftChars(text, kSyncListTrim);
    return fits;
}

// The lines of a text with LF, CR LF or CR line ends.
std::vector<wxString> TextLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString line;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.length() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Text has no control characters but tabs and line ends (a picture or another
// binary file read as text has).
bool LooksLikeText(const wxString& text)
{
    for (const wxUniChar c : text)
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

} // namespace

// ---- Background image

void MainFrame::OnLoadImage(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (syncUnsaved || syncSettings.valid) {
        wxMessageDialog question(
            this,
            "Warning: There are existing Sync Settings.\n\nDo you wish to:\n Clear All and start a "
            "New Sync Mode Project?\n Or keep the same Sync Settings with a new image file in "
            "Trace Mode?",
            "Please confirm", wxYES_NO | wxCANCEL | wxICON_WARNING);
        question.SetYesNoLabels("Clear All - &Sync Mode", "Keep Settings - &Trace Mode");
        const int answer = question.ShowModal();
        if (answer != wxID_YES && answer != wxID_NO) {
            event.Skip();
            return;
        }
        // A refused mode change (its own unsaved-data question cancelled)
        // stops here: the old picture keeps its sync points.
        if (!DoModeChange(answer == wxID_YES ? SyncMode : TraceMode)) {
            event.Skip();
            return;
        }
    }

    redoList.Clear();
    traceList.AddBreak();
    undoFloor = traceList.size();

    wxString path = imageFile, ext;
    if (psFileCommon::ChooseInFile(this, PictureOpenWildcard, settingsPath, path, ext,
                                   kImageChooserTitle) != wxID_OK) {
        event.Skip();
        return;
    }

    AppBusyCursorScope busy;
    ShowBusyScreen(this, BusyStatus("Loading", path));
    imageFile = path;
    LoadImageFile();
    if (backgroundImage) {
        imageZoomed = false;
        if (imagePanel)
            imagePanel->SetZoom(imageZoomed, imageZoomX, imageZoomY);
        syncSettings.SetImageFile(imageFile);
        FitToLoadedImage();
        TransferDataToWindow();
        DrawPanels();
        wxLogStatus("Loaded Image");
        busy.End(); // what was typed during the load does not answer the question
        if (programMode == SyncMode)
            ConfirmMapType();
    } else {
        wxLogStatus(wxEmptyString);
        DrawPanels(); // the old picture is gone
    }
    UpdateZoomButtons();
    event.Skip();
}

void MainFrame::FitToLoadedImage()
{
    const wxSize size = BitmapSize(backgroundImage);
    const int oldWidth = syncSettings.width, oldHeight = syncSettings.height;
    if ((size.x != oldWidth || size.y != oldHeight) && syncSettings.ScaleToSize(size.x, size.y))
        wxLogWarning("Warning: Current Image dimensions do not match the dimensions of\nthe image "
                     "used when saving the Sync Settings file.\n\nImage: %i x %i pixels\nSync "
                     "Settings: %i x %i pixels\n\nThe Sync Settings have been scaled to the "
                     "current image.",
                     size.x, size.y, oldWidth, oldHeight);
    if (!traceList.empty())
        RebuildImagePoints();
    if (syncSettings.valid) {
        const wxPoint pixel = syncSettings.LatLongToImage(currentLat, currentLon);
        currentX = pixel.x;
        currentY = pixel.y;
    }
}

void MainFrame::LoadImageFile()
{
    UnloadImage();
    if (!imagePanel || imageFile.empty())
        return;
    const wxString missing = psFileCommon::MissingFileReason(imageFile);
    if (!missing.empty()) {
        psFileCommon::FileNotFoundMessage(imageFile, missing);
        return;
    }
    const wxBitmapType type = BitmapTypeFromExt(imageFile);
    if (type == wxBITMAP_TYPE_INVALID) {
        wxLogError("Unsupported image file\n%s\n", imageFile);
        return;
    }
    wxString reason;
    FILE* file = psFileCommon::OpenForReading(imageFile, reason);
    if (!file) {
        psFileCommon::OpenFailedMessage(imageFile, reason);
        return;
    }
    // A picture its decoder reports as damaged is refused: syncing against
    // made-up rows would give wrong positions. The decoder's words are the reason.
    wxImage picture;
    if (!ReadPicture(file, type, picture, reason)) {
        psFileCommon::FileReadErrorMessage(imageFile, reason);
        return;
    }
    backgroundImage = new wxBitmap(picture);
    if (!backgroundImage->IsOk()) {
        UnloadImage();
        return;
    }
    imageLoaded = true;
    imagePanel->mapPicture = backgroundImage;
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

void MainFrame::OnCloseImage(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    UnloadImage();
    UpdateZoomButtons();
    DrawPanels();
    wxLogStatus("Unloaded Image");
    event.Skip();
}

// ---- Sync settings files

void MainFrame::OnLoadSettings(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (OKtoOverwriteSettings()) {
        wxString path, ext;
        if (psFileCommon::ChooseInFile(this, SettingsFileFilters::openFilter, settingsPath, path,
                                       ext, SettingsFileFilters::openTitle) == wxID_OK)
            DoLoadSettings(path);
    }
    event.Skip();
}

void MainFrame::DoLoadSettings(const wxString& path)
{
    AppBusyCursorScope busy;
    ShowBusyScreen(this, BusyStatus("Loading", path));
    UnloadImage();
    syncSettings.Reset(true);
    DropSyncPoints();

    const auto failureTail = [this, &busy] {
        wxLogStatus(wxEmptyString);
        imageFile.clear();
        syncSettings.Reset(true);
        DropSyncPoints();
        DrawPanels();
        busy.End();
    };

    if (syncSettings.LoadFile(path)) {
        satLat = syncSettings.viewLat;
        satLon = syncSettings.viewLon;
        satDistance = syncSettings.viewDist;
        if (settingsHistory)
            settingsHistory->AddFileToHistory(path);

        // The picture is looked for beside the settings, whatever folder they name.
        const wxString storedName = psFileCommon::GetFileName(syncSettings.imageFile);
        wxFileName beside(path);
        beside.SetFullName(storedName);
        imageFile = beside.GetFullPath();
        busy.End();

        if (storedName.empty() || !wxFileExists(imageFile)) {
            wxMessageDialog question(
                this,
                "The Image File specified in Sync Settings was not found in the same folder:\n" +
                    syncSettings.imageFile + "\n\nDo you want to Browse for the Image file?",
                "Please confirm", wxOK | wxCANCEL);
            question.SetOKLabel("&Browse");
            if (question.ShowModal() != wxID_OK) {
                failureTail();
                return;
            }
            wxString chosen = syncSettings.imageFile, ext;
            if (psFileCommon::ChooseInFile(this, PictureOpenWildcard, settingsPath, chosen, ext,
                                           kImageChooserTitle) != wxID_OK) {
                failureTail();
                return;
            }
            imageFile = chosen;
        }

        {
            AppBusyCursorScope loading;
            ShowBusyScreen(this, BusyStatus("Loading", imageFile));
            LoadImageFile();
        }
        if (!imageLoaded) {
            failureTail();
            return;
        }
        syncSettings.SetImageFile(psFileCommon::GetFileName(imageFile));
        imageZoomed = false;
        UpdateZoomButtons();
        if (imagePanel)
            imagePanel->SetZoom(imageZoomed, imageZoomX, imageZoomY);
        FitToLoadedImage();
        wxLogStatus("Loaded Settings");
        TransferDataToWindow();
    } else {
        wxLogStatus(wxEmptyString); // the reader has said why
    }
    CheckMapTypeItem(syncSettings.mapType);
    DrawPanels();
    busy.End();
}

void MainFrame::OnSaveSettings(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    DoSaveSettings();
    event.Skip();
}

bool MainFrame::DoSaveSettings()
{
    if (syncUnsaved)
        syncSettings.CalcSync(syncPoints);
    if (!syncSettings.valid)
        return false;
    CountSyncEdit(EditCount::Recorded);
    syncRedo.clear();
    wxString path;
    if (!imageFile.empty())
        path = SafeBaseName(imageFile);
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, SettingsFileFilters::saveFilter, settingsPath, path, ext,
                                    SettingsFileFilters::saveTitle) != wxID_OK)
        return false;
    {
        AppBusyCursorScope busy;
        ShowBusyScreen(this, BusyStatus("Saving", path));
        if (!syncSettings.SaveFile(path)) {
            wxLogStatus(wxEmptyString);
            return false; // refused or failed, with its own message; still unsaved
        }
    }
    wxLogStatus("Saved Settings");
    if (settingsHistory)
        settingsHistory->AddFileToHistory(path);
    return true;
}

void MainFrame::OnRecentSettings(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    const int index = RecentSettingsIndex(event.GetId());
    if (!settingsHistory || index < 0 || size_t(index) >= settingsHistory->GetCount()) {
        event.Skip();
        return;
    }
    const wxString file = settingsHistory->GetHistoryFile(size_t(index));
    const wxString missing = psFileCommon::MissingFileReason(file);
    if (!missing.empty()) {
        psFileCommon::FileNotFoundMessage(file, missing);
        settingsHistory->RemoveFileFromHistory(size_t(index));
        event.Skip();
        return;
    }
    if (!OKtoOverwriteSettings()) {
        event.Skip();
        return;
    }
    settingsPath = psFileCommon::GetFolder(file);
    DoModeChange(TraceMode);
    DoLoadSettings(file);
    event.Skip();
}

// ---- Sync-point list files

void MainFrame::OnSaveSyncPoints(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode == SyncMode && imageLoaded && !syncPoints.empty())
        SaveSyncPoints();
    event.Skip();
}

bool MainFrame::SaveSyncPoints()
{
    if (syncUnsaved)
        syncSettings.CalcSync(syncPoints);
    wxString path;
    if (!imageFile.empty())
        path = "SyncPointsList-" + SafeBaseName(imageFile);
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, kSyncListFilter, settingsPath, path, ext,
                                    "Select Sync Points List Output File...") != wxID_OK)
        return false;

    AppBusyCursorScope busy;
    ShowBusyScreen(this, BusyStatus("Saving", path));
    SafeFileWriter writer(path);
    if (!writer.Open()) {
        psFileCommon::OpenFailedMessage(path, writer.FailureReason());
        wxLogStatus(wxEmptyString);
        return false;
    }
    syncPointCount = syncPoints.size();
    const wxSize size = BitmapSize(backgroundImage);
    // The size line, then "lat,lon,x,y" with coordinates that read back exactly.
    wxString text = wxString::Format("%d,%d\n", size.x, size.y);
    for (const SyncPoint& point : syncPoints)
        text += FormatExact(point.lat) + "," + FormatExact(point.lon) +
                wxString::Format(",%d,%d\n", point.x, point.y);
    writer.Write(std::string("\xEF\xBB\xBF"));
    writer.Write(text);
    if (writer.HasFailed() || !writer.Commit()) {
        psFileCommon::FileWriteErrorMessage(path, writer.FailureReason());
        wxLogStatus(wxEmptyString);
        return false;
    }
    CountSyncEdit(EditCount::Recorded);
    syncRedo.clear();
    wxLogStatus("Saved Sync Points list to file");
    return true;
}

void MainFrame::OnLoadSyncPoints(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode != SyncMode || !imageLoaded) {
        event.Skip();
        return;
    }
    if (syncUnsaved &&
        wxMessageBox("Current Sync project contains unsaved Sync Points. Do you want to Overwrite "
                     "these?",
                     "Please confirm", wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        event.Skip();
        return;
    }
    if (LoadSyncPoints())
        wxLogStatus("Loaded new Sync Points list from file");
    else
        wxLogStatus(wxEmptyString); // nothing loaded; the reader has said why
    event.Skip();
}

bool MainFrame::LoadSyncPoints()
{
    // The points held stay until a new list has been read: a cancel or a
    // file that is no list loses nothing.
    wxString path, ext;
    if (psFileCommon::ChooseInFile(this, kSyncListFilter, settingsPath, path, ext,
                                   "Select Sync Points List Input File...") != wxID_OK)
        return false;

    AppBusyCursorScope busy;
    ShowBusyScreen(this, BusyStatus("Loading", path));
    wxString text;
    bool noBytes = true;
    {
        wxString reason;
        FILE* opened = psFileCommon::OpenForReading(path, reason);
        if (!opened) {
            psFileCommon::OpenFailedMessage(path, reason);
            return false;
        }
        wxFFile file(opened);
        std::string bytes;
        char buffer[65536];
        size_t got = 0;
        while ((got = file.Read(buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        noBytes = bytes.empty();
        if (!noBytes)
            text = wxString(bytes.data(), psFileCommon::TextFileConv(), bytes.size());
    }

    // A picture or another binary file is no list, whatever its bytes read as.
    if (!noBytes && (text.empty() || !LooksLikeText(text))) {
        psFileCommon::FileReadErrorMessage(path, "The file is not a text file.");
        return false;
    }
    const std::vector<wxString> lines = TextLines(text);
    std::vector<SyncPoint> loaded;
    int width = 0, height = 0;
    size_t firstRefused = 0, filled = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        wxString line = lines[i];
        TrimSeparators(line);
        if (!line.empty())
            ++filled;
        if (i == 0) {
            // Always the size line; a size that does not fit reads as none.
            if (!line.empty() && !(PopListInt(line, width) && PopListInt(line, height)))
                width = height = 0;
            continue;
        }
        if (line.empty())
            continue;
        SyncPoint point;
        const bool read = PopListDouble(line, point.lat) && PopListDouble(line, point.lon) &&
                          PopListInt(line, point.x) && PopListInt(line, point.y);
        if (!read || !(point.lat >= -90 && point.lon >= -360 && point.x >= 0 && point.y >= 0) ||
            !CheckSyncPointList(point, loaded)) {
            if (!firstRefused)
                firstRefused = i + 1;
            continue;
        }
        loaded.push_back(point);
    }

    if (loaded.empty()) {
        wxString reason;
        if (filled == 0)
            reason = psFileCommon::EmptyFileReason();
        else if (!firstRefused)
            reason = "It holds no Sync Point after the image size on line 1.";
        else
            reason = wxString::Format("Line %zu is not a Sync Point (latitude, longitude, x, y).",
                                      firstRefused);
        psFileCommon::FileReadErrorMessage(path, reason);
        return false;
    }

    // The old points' markers stay in both lists; the new ones follow.
    DropSyncPoints();
    syncSettings.Reset(false);
    for (const SyncPoint& point : loaded) {
        syncPoints.push_back(point);
        AddSyncPointMarkers(point);
    }
    CountSyncEdit(EditCount::Recorded); // the points equal their file
    syncPointCount = syncPoints.size();
    TransferDataToWindow();
    DrawPanels();
    const wxSize size = BitmapSize(backgroundImage);
    if (width != size.x || height != size.y)
        wxLogWarning("Warning: Current Image dimensions do not match the dimensions of\nthe image "
                     "used when saving the Sync Point List file.");
    return true;
}

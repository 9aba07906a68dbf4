// Background image, sync settings files and sync-point list files.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "HeldErrors.h"
#include "NumericHelpers.h"
#include "OutOfMemory.h"
#include "PictureReader.h"
#include "PlotPanel.h"
#include "LeftoverNotes.h"
#include "SafeFileWriter.h"
#include "TextDecoding.h"
#include "FileChoosers.h"
#include "FileIdentity.h"
#include "FileMessages.h"
#include "FileReading.h"
#include "pwxFileCommon.h"

#include <wx/ffile.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

const char* const kImageChooserTitle = "Select Background Image File";
const char* const kSyncListFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
const char* const kSyncListTrim = "\t ,";
// Longer than any line of a list: a file that is no list (a track, a long
// text, a file without line ends) is refused at its first line without
// being read into memory.
const size_t kLongestListLine = 4096;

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

// One value of a sync-point list line, with the text it was read from; the
// separators after it are skipped. A missing value reads as 0 (found false).
double PopListValue(wxString& text, wxString& written, bool* found = nullptr)
{
    written = text.Left(text.find_first_of(kSyncListTrim));
    const double value = PopDouble(text, found);
    psFileCommon::TrimLeftChars(text, kSyncListTrim);
    return value;
}

// A count of pixels or a pixel's column or row: a whole number from 0 that fits an int.
bool IsWholePixel(double value)
{
    return value >= 0 && value <= INT_MAX && value == std::floor(value);
}

// Line 1 of a sync-point list: the width and height of the picture the
// points were set on (0 by 0 when the line is empty). Empty, or why the line
// gives no size.
wxString ReadSizeLine(wxString line, wxSize& size)
{
    wxString written;
    bool widthFound = false, heightFound = false;
    const double width = PopListValue(line, written, &widthFound);
    const double height = PopListValue(line, written, &heightFound);
    if (!widthFound || !heightFound || !IsWholePixel(width) || !IsWholePixel(height))
        return "It does not give the image size (width and height in whole pixels).";
    size = wxSize(int(width), int(height));
    return wxString();
}

// A point line: latitude, longitude, x and y. Empty, or why the line holds
// no sync point of a picture of the recorded size (none when 0 by 0).
wxString ReadPointLine(wxString line, const wxSize& recorded, SyncPoint& point)
{
    wxString latText, lonText, xText, yText;
    bool latFound = false, lonFound = false;
    const double lat = PopListValue(line, latText, &latFound);
    const double lon = PopListValue(line, lonText, &lonFound);
    if (!latFound || !lonFound)
        return "It does not begin with a latitude and a longitude (numbers with a full stop as "
               "the decimal point).";
    const double x = PopListValue(line, xText), y = PopListValue(line, yText);
    // Text may follow the four values, a number may not: "-22,5 135,25 500
    // 350" is four values written with decimal commas, not -22, 5, 135, 25.
    const wxString fifth = line.Left(line.find_first_of(kSyncListTrim));
    double unused = 0;
    if (ParseWholeNumber(fifth, unused))
        return wxString::Format("It holds a fifth number (%s): a Sync Point line gives latitude, "
                                "longitude, x and y only, with a full stop as the decimal point.",
                                fifth);
    if (!IsReadablePosition(lat, lon)) {
        const bool latBad = !(lat >= -90 && lat <= 90);
        const double bad = latBad ? lat : lon;
        return wxString::Format("The %s %s is %s.", latBad ? "latitude" : "longitude",
                                latBad ? latText : lonText,
                                std::isnan(bad) ? "not a number"
                                : latBad        ? "out of range (-90 to 90)"
                                                : "out of range (-360 to 360)");
    }
    if (!IsWholePixel(x) || !IsWholePixel(y))
        return wxString::Format("The pixel %s,%s is no pixel of an image (x and y whole numbers "
                                "from 0).",
                                xText, yText);
    if (recorded.x > 0 && recorded.y > 0 && (x >= recorded.x || y >= recorded.y))
        return wxString::Format("The pixel %s,%s lies outside the image the list was saved with "
                                "(%i x %i pixels).",
                                xText, yText, recorded.x, recorded.y);
    point = SyncPoint{lat, lon, int(x), int(y)};
    return wxString();
}

// As much of a list line as a message shows.
wxString ShownText(const wxString& text)
{
    const size_t shown = 60;
    return text.length() > shown ? text.Left(shown) + "..." : text;
}

// How a list line is named: its number and its text.
wxString NamedLine(size_t number, const wxString& text, const char* word = "Line")
{
    return wxString::Format("%s %zu (%s)", word, number, ShownText(text));
}

// A picture of this size is a resized copy of one of that size: their
// width-to-height ratios differ by no more than a pixel's rounding of either.
bool SameShape(const wxSize& a, const wxSize& b)
{
    const long long cross = static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
    const long long slack =
        std::max(static_cast<long long>(a.x) + a.y, static_cast<long long>(b.x) + b.y);
    return std::llabs(cross) <= slack;
}

// The words of the settings file or the sync-point list in the size messages.
struct SavedWith
{
    const char* file;   // "Sync Settings file"
    const char* label;  // "Sync Settings": the size recorded
    const char* things; // "Sync Settings": what is scaled
};
const SavedWith kSettingsFile{"Sync Settings file", "Sync Settings", "Sync Settings"};
const SavedWith kSyncListFile{"Sync Point List file", "Sync Point List", "Sync Points"};

wxString SizeLines(const SavedWith& saved, const wxSize& image, const wxSize& recorded)
{
    return wxString::Format("Image: %i x %i pixels\n%s: %i x %i pixels", image.x, image.y,
                            saved.label, recorded.x, recorded.y);
}

// The warning of a picture of another size: tail says what was done.
wxString SizeWarning(const SavedWith& saved, const wxSize& image, const wxSize& recorded,
                     const wxString& tail)
{
    return wxString::Format("Warning: Current Image dimensions do not match the dimensions of\nthe "
                            "image used when saving the %s.\n\n%s\n\n%s",
                            saved.file, SizeLines(saved, image, recorded), tail);
}

// A picture of another shape than the one recorded: true when the user
// chooses to use what was recorded scaled to it, false to start without it.
bool UseScaledForOtherShape(wxWindow* parent, const SavedWith& saved, const wxSize& image,
                            const wxSize& recorded)
{
    wxMessageDialog question(
        parent,
        wxString::Format(
            "Warning: The shape of the current image differs from the shape of\nthe image used "
            "when saving the %s.\n\n%s\n\nSo the current image is not a resized copy of that "
            "image, unless it was stretched: a cropped or extended image does not fit the %s "
            "scaled to it.\n\nDo you want to use the %s scaled to the current image, or start "
            "without them?",
            saved.file, SizeLines(saved, image, recorded), saved.things, saved.things),
        "Please confirm", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    question.SetYesNoLabels(wxString::Format("Use &Scaled %s", saved.things),
                            "Start &Without Them");
    return question.ShowModal() == wxID_YES;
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
    if (syncUnsaved() || syncSettings.valid) {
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

    AppBusyCursorScope busy(this, BusyStatus("Loading", path));
    const wxString shownBefore = imageLoaded ? imageFile : wxString();
    imageFile = path;
    LoadImageFile(shownBefore);
    if (backgroundImage) {
        imageZoomed = false;
        if (imagePanel)
            imagePanel->SetZoom(imageZoomed, imageZoomX, imageZoomY);
        syncSettings.SetImageFile(imageFile);
        FitToLoadedImage(&busy);
        TransferDataToWindow();
        DrawPanels();
        if (!TellNoSync("Loaded Image"))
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

bool MainFrame::FitToLoadedImage(AppBusyCursorScope* busy)
{
    const wxSize size = BitmapSize(backgroundImage);
    const wxSize recorded(syncSettings.width, syncSettings.height);
    bool kept = true;
    if (size != recorded && syncSettings.ScaleToSize(size.x, size.y)) {
        if (SameShape(size, recorded)) {
            wxLogWarning("%s", SizeWarning(kSettingsFile, size, recorded,
                                           "The Sync Settings have been scaled to the current "
                                           "image."));
        } else {
            if (busy)
                busy->End(); // what was typed during the load does not answer the question
            if (!UseScaledForOtherShape(this, kSettingsFile, size, recorded)) {
                // The picture alone, as if it had been loaded without settings.
                const wxString name = syncSettings.imageFile;
                syncSettings.Reset(true);
                syncSettings.SetImageFile(name);
                syncSettings.width = size.x;
                syncSettings.height = size.y;
                syncSettings.unsaved = false;
                kept = false;
            }
        }
    }
    if (!traceList.empty())
        RebuildImagePoints();
    if (syncSettings.valid) {
        // A position the picture does not show gives the nearest pixel on it.
        const wxPoint pixel = syncSettings.LatLongToImage(currentLat, currentLon);
        if (pixel != wxPoint(-1, -1)) {
            currentX = std::max(0, std::min(size.x - 1, pixel.x));
            currentY = std::max(0, std::min(size.y - 1, pixel.y));
        }
    }
    return kept;
}

void MainFrame::LoadImageFile(const wxString& shownBefore)
{
    if (!imagePanel || imageFile.empty()) {
        UnloadImage();
        return;
    }
    const wxString missing = psFileCommon::MissingFileReason(imageFile);
    if (!missing.empty()) {
        UnloadImage();
        psFileCommon::FileNotFoundMessage(imageFile, missing);
        return;
    }
    if (BitmapTypeFromExt(imageFile) == wxBITMAP_TYPE_INVALID) {
        UnloadImage();
        wxLogError("Unsupported image file\n%s\n", imageFile);
        return;
    }
    // The memory of the picture shown serves the new one.
    const wxSize sizeBefore = BitmapSize(backgroundImage);
    ReleaseShownPicture();
    std::unique_ptr<wxBitmap> picture;
    try {
        psFileCommon::FileTask task(psFileCommon::FileTask::Load, imageFile);
        picture = ReadBackgroundPicture(imageFile);
    } catch (const std::bad_alloc&) {
        // A picture too large for memory is a failed load: the one shown
        // before comes back (read again, as it was), with its points and
        // sync, and the command fails with its message.
        std::unique_ptr<wxBitmap> before;
        if (!shownBefore.empty() && sizeBefore != wxSize(0, 0)) {
            try {
                HeldErrors quiet(wxLOG_Warning); // it was read before
                before = ReadBackgroundPicture(shownBefore);
            } catch (const std::bad_alloc&) {
            }
        }
        if (before && BitmapSize(before.get()) == sizeBefore) {
            backgroundImage = before.release();
            imagePanel->mapPicture = backgroundImage;
            imageFile = shownBefore;
        } else {
            UnloadImage();
        }
        wxLogStatus(wxEmptyString);
        throw;
    }
    UnloadImage(); // the lists and zoom of the picture shown before
    if (!picture)
        return; // told why
    backgroundImage = picture.release();
    imageLoaded = true;
    imagePanel->mapPicture = backgroundImage;
}

std::unique_ptr<wxBitmap> MainFrame::ReadBackgroundPicture(const wxString& path)
{
    wxString reason;
    FILE* file = psFileCommon::OpenForReading(path, reason);
    if (!file) {
        psFileCommon::OpenFailedMessage(path, reason);
        return nullptr;
    }
    // A picture its decoder reports as damaged is refused: syncing against
    // made-up rows would give wrong positions. The decoder's words are the reason.
    wxImage image;
    if (!ReadPicture(file, BitmapTypeFromExt(path), image, reason)) {
        psFileCommon::FileReadErrorMessage(path, reason);
        return nullptr;
    }
    const wxString noticed = reason;
    std::unique_ptr<wxBitmap> picture = DrawablePicture(image, reason);
    if (!picture) {
        psFileCommon::FileReadErrorMessage(path, reason);
        return nullptr;
    }
    if (!noticed.empty())
        wxLogWarning("The picture was read whole, but its decoder noticed:\n%s\n%s", path,
                     noticed);
    return picture;
}

void MainFrame::ReleaseShownPicture()
{
    // Sync points held belong to this picture: a list saved later records its size.
    if (!syncPoints.empty() && syncPictureSize == wxSize(0, 0))
        syncPictureSize = BitmapSize(backgroundImage);
    if (imagePanel)
        imagePanel->mapPicture = nullptr;
    delete backgroundImage;
    backgroundImage = nullptr;
}

void MainFrame::UnloadImage()
{
    ReleaseShownPicture();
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
    AppBusyCursorScope busy(this, BusyStatus("Loading", path));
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

        try {
            AppBusyCursorScope loading(this, BusyStatus("Loading", imageFile));
            LoadImageFile();
        } catch (const std::bad_alloc&) {
            failureTail(); // the command fails with its message
            throw;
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
        if (FitToLoadedImage())
            wxLogStatus("Loaded Settings");
        else if (!TellNoSync("Loaded Image"))
            wxLogStatus("Loaded Image");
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
    if (syncUnsaved())
        syncSettings.CalcSync(syncPoints);
    if (!syncSettings.valid)
        return false;
    wxString path;
    if (!imageFile.empty())
        path = SafeBaseName(imageFile);
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, SettingsFileFilters::saveFilter, settingsPath, path, ext,
                                    SettingsFileFilters::saveTitle, nullptr,
                                    syncSettings.settingsPath,
                                    syncSettings.settingsIdentity) != wxID_OK)
        return false;
    {
        AppBusyCursorScope busy(this, BusyStatus("Saving", path));
        if (!syncSettings.SaveFile(path)) {
            wxLogStatus(wxEmptyString);
            return false; // refused or failed, with its own message; still unsaved
        }
    }
    // Only a file written holds the fit of these points: a cancel or a
    // failure leaves them unsaved, with their redo.
    CountSyncEdit(EditCount::Recorded);
    syncRedo.clear();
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
    bool answered = true;
    const wxString missing = psFileCommon::CheckedMissingFileReason(this, file, answered);
    if (!answered) {
        event.Skip(); // a share that stopped answering: nothing loaded, the entry kept
        return;
    }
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
    // The points outlive their picture: they are saved with its size after an unload too.
    if (programMode == SyncMode && !syncPoints.empty())
        SaveSyncPoints();
    event.Skip();
}

bool MainFrame::SaveSyncPoints()
{
    if (syncUnsaved())
        syncSettings.CalcSync(syncPoints);
    wxString path;
    if (!imageFile.empty())
        path = "SyncPointsList-" + SafeBaseName(imageFile);
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, kSyncListFilter, settingsPath, path, ext,
                                    "Select Sync Points List Output File...", nullptr, syncListFile,
                                    syncListIdentity) != wxID_OK)
        return false;

    AppBusyCursorScope busy(this, BusyStatus("Saving", path));
    psFileCommon::FileTask task(psFileCommon::FileTask::Save, path);
    psFileCommon::NoteLeftovers(path);
    SafeFileWriter writer(path);
    if (!writer.Open()) {
        psFileCommon::SaveFailedMessage(writer);
        wxLogStatus(wxEmptyString);
        return false;
    }
    syncPointCount = syncPoints.size();
    const wxSize size =
        syncPictureSize != wxSize(0, 0) ? syncPictureSize : BitmapSize(backgroundImage);
    // The size line, then "lat,lon,x,y" with coordinates that read back exactly.
    wxString text = wxString::Format("%d,%d\n", size.x, size.y);
    for (const SyncPoint& point : syncPoints)
        text += FormatExact(point.lat) + "," + FormatExact(point.lon) +
                wxString::Format(",%d,%d\n", point.x, point.y);
    writer.Write(std::string("\xEF\xBB\xBF"));
    writer.Write(text);
    if (writer.HasFailed() || !writer.Commit()) {
        psFileCommon::SaveFailedMessage(writer);
        wxLogStatus(wxEmptyString);
        return false;
    }
    psFileCommon::NoteSaveLeftover(writer);
    CountSyncEdit(EditCount::Recorded);
    syncListFile = path;
    syncListIdentity = psFileCommon::ReadFileIdentity(path, psFileCommon::FileIdentity::Saved);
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
    if (syncUnsaved() &&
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

    AppBusyCursorScope busy(this, BusyStatus("Loading", path));
    psFileCommon::FileTask task(psFileCommon::FileTask::Load, path);
    // Taken before the read: a change made meanwhile counts as a change.
    psFileCommon::FileIdentity identity;
    wxString reason;
    psFileCommon::NoteLeftovers(path);
    identity = psFileCommon::ReadFileIdentity(path);
    FILE* opened = psFileCommon::OpenForReading(path, reason);
    if (!opened) {
        psFileCommon::OpenFailedMessage(path, reason);
        return false;
    }
    // Decoded as every text reader decodes, one line at a time; the first
    // bad line refuses the list, naming it.
    TextDecoding::LineReader lines(opened, kLongestListLine);
    struct Listed
    {
        SyncPoint point;
        size_t line;
        wxString text; // as much as a message shows
    };
    std::vector<Listed> listed;
    wxSize recorded(0, 0);
    size_t filled = 0;
    wxString line, badLine; // the first bad line's words
    do {
        listed.clear();
        recorded = wxSize(0, 0);
        filled = 0;
        badLine.clear();
        while (badLine.empty() && lines.Next(line)) {
            // A picture or another binary file is no list, whatever its bytes read as.
            if (!LooksLikeText(line)) {
                lines.SkipRest();
                const wxString refusal = lines.Refusal();
                psFileCommon::FileReadErrorMessage(
                    path, refusal.empty() ? TextDecoding::NotTextReason() : refusal);
                return false;
            }
            TrimSeparators(line);
            if (line.empty())
                continue;
            ++filled;
            const size_t number = lines.Number();
            SyncPoint point;
            const wxString problem =
                number == 1 ? ReadSizeLine(line, recorded) : ReadPointLine(line, recorded, point);
            if (!problem.empty())
                badLine = NamedLine(number, line) + ": " + problem;
            else if (number > 1)
                listed.push_back({point, number, ShownText(line)});
        }
    } while (lines.ReadAgain()); // the line's words as the whole file decodes them
    if (!badLine.empty()) {
        psFileCommon::FileReadErrorMessage(path, badLine);
        return false;
    }
    if (!lines.Refusal().empty()) {
        psFileCommon::FileReadErrorMessage(path, lines.Refusal());
        return false;
    }
    if (listed.empty()) {
        psFileCommon::FileReadErrorMessage(
            path, filled == 0 ? psFileCommon::EmptyFileReason()
                              : wxString("It holds no Sync Point after the image size on line 1."));
        return false;
    }

    // Points set on a picture of another size are scaled to this one, pixel
    // centres kept; a list of another shape is used only when the user says so.
    const wxSize image = BitmapSize(backgroundImage);
    const bool scalable = recorded.x > 0 && recorded.y > 0 && image.x > 0 && image.y > 0;
    wxString warning;
    if (recorded != image) {
        if (!scalable) {
            warning = SizeWarning(kSyncListFile, image, recorded,
                                  "The list records no image size: the Sync Points have not "
                                  "been scaled.");
        } else if (SameShape(image, recorded)) {
            warning = SizeWarning(kSyncListFile, image, recorded,
                                  "The Sync Points have been scaled to the current image.");
        } else {
            busy.End();
            if (!UseScaledForOtherShape(this, kSyncListFile, image, recorded))
                return false;
        }
        if (scalable) {
            const double rx = double(image.x) / recorded.x, ry = double(image.y) / recorded.y;
            for (Listed& entry : listed) {
                entry.point.x =
                    int(std::floor(SyncoraSettings::ScaledPixel(entry.point.x, rx) + 0.5));
                entry.point.y =
                    int(std::floor(SyncoraSettings::ScaledPixel(entry.point.y, ry) + 0.5));
            }
        }
    }
    std::vector<SyncPoint> loaded;
    for (const Listed& entry : listed) {
        const SyncPoint& point = entry.point;
        wxString problem;
        if (image.x > 0 && image.y > 0 &&
            (point.x >= image.x || point.y >= image.y || point.x < 0 || point.y < 0)) {
            problem = wxString::Format("The pixel %d,%d lies outside the current image (%i x %i "
                                       "pixels).",
                                       point.x, point.y, image.x, image.y);
        } else {
            const int other = SyncPointClash(point, loaded, problem);
            if (other >= 0) {
                problem.RemoveLast(); // its full stop
                problem += ": " + NamedLine(listed[other].line, listed[other].text, "line") +
                           wxString::Format(", pixel %d,%d.", loaded[other].x, loaded[other].y);
            }
        }
        if (!problem.empty()) {
            psFileCommon::FileReadErrorMessage(path,
                                               NamedLine(entry.line, entry.text) + ": " + problem);
            return false;
        }
        loaded.push_back(point);
    }

    // The old points' markers stay in both lists; the new ones follow. They
    // are made before anything changes: running out of memory keeps the
    // points held.
    Pointry traceMarkers, imageMarkers;
    for (const SyncPoint& point : loaded)
        AddSyncPointMarkers(point, traceMarkers, imageMarkers);
    wxString listFile = path;
    DropSyncPoints();
    syncSettings.Reset(false);
    syncListFile.swap(listFile);
    syncListIdentity = identity;
    syncPoints.swap(loaded);
    traceList.splice(traceList.end(), traceMarkers);
    imagePointList.splice(imagePointList.end(), imageMarkers);
    CountSyncEdit(EditCount::Recorded); // the points equal their file
    syncPointCount = syncPoints.size();
    TransferDataToWindow();
    DrawPanels();
    if (!warning.empty())
        wxLogWarning("%s", warning);
    return true;
}

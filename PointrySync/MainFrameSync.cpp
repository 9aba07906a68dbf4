// Sync points, their markers, the map type of the sync and finalising it.
#include "MainFrame.h"

#include "ColourPalette.h"
#include "DialogCommon.h"
#include "GlobeViewDlg.h"
#include "MapTypeDlg.h"
#include "NumericHelpers.h"
#include "SaveSyncDlg.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace {
// Equatorial radius in km: the globe view altitude is counted above it.
constexpr double kEarthRadiusKm = 6378.137;

wxString PixelsText(double pixels)
{
    if (!std::isfinite(pixels))
        return "an unknown number of pixels";
    const wxString number = FormatTrimmed(pixels, pixels < 10 ? 1 : 0);
    return number + (number == "1" ? " pixel" : " pixels");
}

// "18.2 pixels (197 km)": a misfit on the picture and on the ground.
wxString MisfitText(double pixels, double metres)
{
    wxString ground;
    if (std::isfinite(metres) && metres < 1000) {
        ground = FormatTrimmed(metres, metres < 10 ? 1 : 0) + " m";
    } else if (std::isfinite(metres)) {
        const double km = metres / 1000;
        ground = FormatTrimmed(km, km < 10 ? 2 : km < 100 ? 1 : 0) + " km";
    }
    return PixelsText(pixels) + (ground.empty() ? wxString() : " (" + ground + ")");
}

wxString PointName(size_t index) { return wxString::Format("Sync point %d", int(index + 1)); }

bool SamePoints(const std::vector<SyncPoint>& a, const std::vector<SyncPoint>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SyncPoint& p, const SyncPoint& q) {
                          return p.lat == q.lat && p.lon == q.lon && p.x == q.x && p.y == q.y;
                      });
}
} // namespace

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

void MainFrame::AddSyncPointMarkers(const SyncPoint& point)
{
    traceList.push_back(MapPoint(point.lat, point.lon, NoAltitude, MapPointType::Marked,
                                 wxEmptyString, Palette::Green, AltitudeMode::Absolute));
    traceList.AddBreak();
    imagePointList.push_back(MapPoint(point.y, point.x, NoAltitude, MapPointType::Marked,
                                      wxEmptyString, Palette::Green, AltitudeMode::Absolute));
    imagePointList.AddBreak();
}

void MainFrame::OnSyncPoint(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    TransferDataFromWindow();
    // A field that does not hold a position on the globe adds nothing.
    if (!CheckTypedPosition()) {
        wxLogStatus("Invalid Coordinates");
        event.Skip();
        return;
    }

    if (programMode != SyncMode) {
        if (!CheckContour()) {
            event.Skip();
            return;
        }
        contourValue = NoAltitude;
        if (programMode == TraceMode)
            ReadContourAltitude();
        AddMapPoint(wxEmptyString, MapPointType::Vertex);
        redoList.Clear();
        TransferDataToWindow();
        DrawPanels();
        wxLogStatus("Added New Point");
        event.Skip();
        return;
    }

    if (!imageLoaded || syncSettings.mapType == SyncMapType::OldFlatOverlay ||
        syncSettings.mapType == SyncMapType::OldGlobeOverlay) {
        event.Skip();
        return;
    }
    const SyncPoint candidate{currentLat, currentLon, currentX, currentY};
    if (CheckSyncPointList(candidate)) {
        syncPoints.push_back(candidate);
        CountSyncEdit(EditCount::Appended);
        syncRedo.clear();
        AddSyncPointMarkers(candidate);
        wxLogStatus("Added New Sync");
    }
    syncPointCount = syncPoints.size();
    TransferDataToWindow();
    DrawPanels();
    event.Skip();
}

bool MainFrame::CheckSyncPointList(const SyncPoint& candidate)
{
    wxString message;
    if (SyncPointClash(candidate, syncPoints, message) < 0)
        return true;
    wxLogError("%s", message);
    return false;
}

int MainFrame::SyncPointClash(const SyncPoint& candidate, const std::vector<SyncPoint>& list,
                              wxString& message)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const SyncPoint& stored = list[i];
        const bool samePosition = stored.lat == candidate.lat && stored.lon == candidate.lon;
        const bool samePixel = stored.x == candidate.x && stored.y == candidate.y;
        if (samePosition && samePixel)
            message = "Sync List already contains this point.";
        else if (samePosition)
            message = "Sync List contains another Sync Point with same map lat,long.";
        else if (samePixel)
            message = "Sync List contains another Sync Point with same image x,y.";
        else
            continue;
        return int(i);
    }
    return -1;
}

void MainFrame::OnResetSync(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode == SyncMode && OKtoOverwriteSettings()) {
        DropSyncPoints();
        TransferDataToWindow();
        wxLogStatus("Reset Sync");
    }
    event.Skip();
}

bool MainFrame::ConfirmMapType()
{
    int chosen = syncSettings.mapType;
    {
        MapTypeDlg dialog(this, wxID_ANY, "Confirm Map Type");
        dialog.mapType = syncSettings.mapType;
        HelpTopicScope topic(helpTopic, HelpTopic::ConfirmMapType);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        chosen = dialog.mapType;
    }
    // A cancelled view location or a refused check still leaves Globemap chosen.
    if (chosen == SyncMapType::Globemap)
        DoGlobemap();
    if (chosen != syncSettings.mapType) {
        syncSettings.unsaved = true;
        syncSettings.mapType = chosen;
    }
    CheckMapTypeItem(syncSettings.mapType);
    return true;
}

void MainFrame::OnSyncNow(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode != SyncMode || !imageLoaded) {
        event.Skip();
        return;
    }
    if (syncPoints.size() < 3) {
        wxLogError("Need more Sync Points.");
        event.Skip();
        return;
    }

    if (!ConfirmMapType()) {
        event.Skip();
        return;
    }

    // Settings without a fit hold nothing Exit asks about.
    const bool settingsUnsaved = syncSettings.valid && syncSettings.unsaved;
    syncSettings.CalcSync(syncPoints);
    syncRedo.clear();
    if (!syncSettings.valid) {
        // An unusable fit is never passed off as a sync: say why and keep the points.
        wxString reason = syncSettings.FitProblem(syncPoints);
        if (reason.empty())
            reason = syncSettings.ExtentProblem();
        if (reason.empty())
            reason = "the Sync Points do not determine the map transform";
        wxLogError("The Sync could not be calculated: %s.", reason);
        wxLogStatus("Sync not calculated");
        event.Skip();
        return;
    }
    ReportSyncMisfit();

    SaveSyncChoice choice;
    {
        SaveSyncDlg dialog(this, wxID_ANY, "Sync Data Query");
        HelpTopicScope topic(helpTopic, HelpTopic::SyncDataQuery);
        if (dialog.ShowModal() != wxID_OK) {
            wxLogStatus("Action Cancelled");
            event.Skip();
            return;
        }
        choice = dialog.choice;
    }
    // The command goes on only after the saves the user chose have succeeded.
    if ((choice.savePointList && !SaveSyncPoints()) || (choice.saveSettings && !DoSaveSettings())) {
        wxLogStatus("Action Cancelled");
        event.Skip();
        return;
    }
    if (!choice.saveSettings) {
        // A fit of the points just saved is no work of its own: the list
        // gives it again. Unsaved changes of an earlier fit still count.
        if (choice.savePointList)
            syncSettings.unsaved = settingsUnsaved;
        event.Skip();
        return;
    }
    const int answer = wxMessageBox("Do you want to start Trace mode now?", "Please confirm",
                                    wxYES_NO | wxICON_QUESTION, this);
    if (answer == wxYES && DoModeChange(TraceMode)) {
        // Only a real switch to Trace mode ends the sync project.
        DropSyncPoints();
        EndLines();
        redoList.Clear();
        undoFloor = traceList.size();
        TransferDataToWindow();
        DrawPanels();
        // Not back into X or Y Position, which Trace mode only shows.
        FocusField(latField);
    }
    event.Skip();
}

void MainFrame::OnFlatmap(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode == SyncMode && OKtoOverwriteSettings()) {
        if (syncSettings.mapType != SyncMapType::Flatmap &&
            syncSettings.mapType != SyncMapType::OldFlatOverlay) {
            syncSettings.unsaved = true;
            syncSettings.mapType = SyncMapType::Flatmap;
            wxLogStatus("Changed to Flatmap");
        }
    }
    // A refused change must not leave the clicked item checked.
    CheckMapTypeItem(syncSettings.mapType);
    event.Skip();
}

void MainFrame::OnGlobemap(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    DoGlobemap();
    CheckMapTypeItem(syncSettings.mapType);
    event.Skip();
}

void MainFrame::OnMercator(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode == SyncMode && OKtoOverwriteSettings()) {
        if (syncSettings.mapType != SyncMapType::Mercator) {
            syncSettings.unsaved = true;
            syncSettings.mapType = SyncMapType::Mercator;
            wxLogStatus("Changed to Mercator");
        }
    }
    CheckMapTypeItem(syncSettings.mapType);
    event.Skip();
}

void MainFrame::OnMercPoly(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    if (programMode == SyncMode && OKtoOverwriteSettings()) {
        if (syncSettings.mapType != SyncMapType::MercatorLike) {
            syncSettings.unsaved = true;
            syncSettings.mapType = SyncMapType::MercatorLike;
        }
        wxLogStatus("Changed to Mercator-like");
    }
    CheckMapTypeItem(syncSettings.mapType);
    event.Skip();
}

void MainFrame::DoGlobemap()
{
    if (programMode != SyncMode || !OKtoOverwriteSettings()) {
        CheckMapTypeItem(syncSettings.mapType);
        return;
    }
    if (syncSettings.mapType == SyncMapType::Globemap ||
        syncSettings.mapType == SyncMapType::OldGlobeOverlay)
        return;

    GlobeViewDlg dialog(this, wxID_ANY, "Globe View Location");
    dialog.latitude = syncSettings.viewLat;
    dialog.longitude = syncSettings.viewLon;
    dialog.altitude = syncSettings.viewDist / 1000 - kEarthRadiusKm;
    int answer;
    {
        HelpTopicScope topic(helpTopic, HelpTopic::GlobeView);
        answer = dialog.ShowModal();
    }
    if (answer != wxID_OK) {
        CheckMapTypeItem(syncSettings.mapType);
        return;
    }
    syncSettings.viewLat = dialog.latitude;
    syncSettings.viewLon = dialog.longitude;
    syncSettings.viewDist = (dialog.altitude + kEarthRadiusKm) * 1000;
    syncSettings.unsaved = true;
    syncSettings.mapType = SyncMapType::Globemap;
    satLat = syncSettings.viewLat;
    satLon = syncSettings.viewLon;
    satDistance = syncSettings.viewDist;
    wxLogStatus("Changed to Globemap");
}

void MainFrame::ReportSyncMisfit()
{
    const SyncMisfit misfit = syncSettings.Misfit(syncPoints);
    if (misfit.pixels.empty()) {
        wxLogStatus("Calculated Sync");
        return;
    }
    const size_t worst = misfit.worst;
    const wxString summary = "at most " +
                             MisfitText(misfit.WorstPixels(), misfit.metres[worst]) + " at " +
                             PointName(worst) + ", " +
                             MisfitText(misfit.meanPixels, misfit.meanMetres) + " on average";
    wxLogStatus("Calculated Sync: misfit %s", summary);
    misfitPoints = syncPoints;
    misfitText = "Misfit of the last Sync: " + summary;
    UpdateSyncCountTip();
    if (misfit.Fits())
        return;

    const SyncPoint& point = syncPoints[worst];
    wxString text = wxString::Format(
        "%s (latitude %s, longitude %s, pixel %d,%d) lies %s from where the Sync puts its "
        "position; the Sync points lie %s off on average.\n\nThis commonly comes from a "
        "mistyped Sync point, a picture that is not north-up, or a map type that does not fit "
        "the picture.",
        PointName(worst), FormatTrimmed(point.lat, 9), FormatTrimmed(point.lon, 9), point.x,
        point.y, MisfitText(misfit.WorstPixels(), misfit.metres[worst]),
        MisfitText(misfit.meanPixels, misfit.meanMetres));
    if (misfit.leaveOut >= 0 && misfit.leaveOutPixels <= SyncMisfit::limitPixels)
        text += wxString::Format("\n\nWithout %s the other Sync points fit %s: check it, or "
                                 "remove it and finalize again.",
                                 PointName(misfit.leaveOut),
                                 misfit.leaveOutPixels < 0.05
                                     ? wxString("exactly")
                                     : "within " + PixelsText(misfit.leaveOutPixels));
    else if (misfit.leaveOut >= 0)
        text += wxString::Format("\n\nNo one Sync point explains it: without any one of them "
                                 "the others still lie up to %s off (the least, without %s).",
                                 PixelsText(misfit.leaveOutPixels), PointName(misfit.leaveOut));
    text += "\n\nThe Sync has been calculated all the same; you may go on with it.";
    wxMessageDialog warning(this, text, "Sync Misfit", wxOK | wxICON_WARNING);
    warning.ShowModal();
}

void MainFrame::UpdateSyncCountTip()
{
    if (!misfitText.empty() && !SamePoints(syncPoints, misfitPoints)) {
        misfitPoints.clear();
        misfitText.clear();
    }
    if (!syncCountField || syncCountField->GetToolTipText() == misfitText)
        return;
    if (misfitText.empty())
        syncCountField->UnsetToolTip();
    else
        syncCountField->SetToolTip(misfitText);
}

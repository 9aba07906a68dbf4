// The three program modes, the new-project commands, the unsaved-data
// checks, and tracing on both panels.
#include "MainFrame.h"

#include "ColourPalette.h"
#include "FlatMap.h"
#include "ImageMap.h"
#include "NumberFieldRules.h"
#include "NumericHelpers.h"
#include "SaveSyncDlg.h"
#include "FileMessages.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Runs the three program modes and the tracing done in them. DoModeChange and StartNewProject
// first ask OKtoOverwriteSettings and OKtoOverwritePoints; then SwitchModeData clears what the new
// mode drops and ShowMode shows its controls. Map presses add geographic points to traceList. In
// Trace mode, image presses add points through the sync, and imagePointList holds pixel twins and
// breaks for the records, kept in step by TakeTwinOff or rebuilt by RebuildImagePoints. TakeLast
// and EmptyList hand removals to the change member when it is set. ContourAltitude reads contour
// text as a number, as NoAltitude when blank, or as nothing when unreadable.
std::optional<double> ContourAltitude(const wxString& text)
{
    const FieldReading reading = ReadFieldNumber(text, NumberFields::Contour);
    if (reading.verdict == FieldReading::Number)
        return reading.value;
    if (text.Strip(wxString::both).empty())
        return NoAltitude;
    return std::nullopt;
}

// Modes.

void MainFrame::OnModeChange(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    // Without the choice control, the selection reads as the current mode, so nothing changes;
    // wxNOT_FOUND, meaning no selection, is ignored as well.
    const int selected = modeChoice ? modeChoice->GetSelection() : programMode;
    if (selected != wxNOT_FOUND && selected != programMode)
        DoModeChange(selected);
    event.Skip();
}

void MainFrame::DropSyncPoints()
{
    // Empties both sync lists, forgets the picture size, and then notes the edit with syncEdits at
    // the new size of 0.
    syncPoints.clear();
    syncRedo.clear();
    syncPictureSize = wxSize(0, 0);
    CountSyncEdit(EditCount::Recorded);
}

void MainFrame::CountSyncEdit(EditCount::Kind kind) { syncEdits.Note(kind, syncPoints.size()); }

void MainFrame::EndLines()
{
    // Breaks go only into lists that hold something, so an empty list never starts with one;
    // newLine makes the next point start a new line.
    newLine = true;
    if (!traceList.empty())
        traceList.AddBreak();
    if (!imagePointList.empty())
        imagePointList.AddBreak();
}

void MainFrame::SelectMode(int mode)
{
    if (modeChoice)
        modeChoice->SetSelection(mode);
}

void MainFrame::SetSash(int position)
{
    // awaitedSash keeps the requested position. A negative one, such as Map-Only mode's -100,
    // counts from the splitter's far edge.
    awaitedSash = position;
    splitter->SetSashPosition(position);
}

void MainFrame::ShowSyncControls(bool show)
{
    // Any of the five controls may be null; null ones are skipped.
    for (wxWindow* control :
         {static_cast<wxWindow*>(syncCountLabel), static_cast<wxWindow*>(syncCountField),
          static_cast<wxWindow*>(loadListButton), static_cast<wxWindow*>(saveListButton),
          static_cast<wxWindow*>(finalizeButton)})
        if (control)
            control->Show(show);
}

void MainFrame::ShowTraceControls(bool show)
{
    if (contourLabel)
        contourLabel->Show(show);
    if (contourField)
        contourField->Show(show);
}

bool MainFrame::DoModeChange(int newMode)
{
    // An unknown mode puts the choice back on the current mode and changes nothing.
    if (newMode != SyncMode && newMode != TraceMode && newMode != MapOnlyMode) {
        SelectMode(programMode);
        return false;
    }
    // The choice shows the requested mode while the questions are open, and it is put back if
    // either question refuses.
    SelectMode(newMode);
    // Both questions come before anything changes (leaving Sync mode gives
    // up its markers, never traced points).
    if ((programMode == SyncMode && !OKtoOverwriteSettings()) ||
        (programMode != SyncMode && newMode == SyncMode && !OKtoOverwritePoints())) {
        SelectMode(programMode);
        return false;
    }
    // One FrameChange spans both the data switch and the redraw, so they happen under the same
    // change.
    FrameChange change(*this);
    SwitchModeData(newMode);
    ShowMode(newMode);
    return true;
}

void MainFrame::SwitchModeData(int newMode)
{
    // Leaving Sync mode clears the traced data. Each case then drops what the new mode cannot use:
    // Trace keeps the sync settings but not the sync points; Map-Only also unloads the image and
    // resets the settings; Sync starts with no settings, points or trace.
    if (programMode == SyncMode)
        ClearTraceData();
    switch (newMode) {
    case TraceMode:
        DropSyncPoints();
        EndLines();
        break;
    case MapOnlyMode:
        EndLines();
        UnloadImage();
        syncSettings.Reset(true);
        DropSyncPoints();
        break;
    case SyncMode:
        syncSettings.Reset(true);
        DropSyncPoints();
        ClearTraceData();
        break;
    }
    // The pressed position, the pixel and the contour entry are zeroed, so no item that needs a
    // press, such as Add Sync Point, stays enabled across the switch.
    currentLat = 0;
    currentLon = 0;
    currentX = 0;
    currentY = 0;
    contourText.clear();
    contourValue = NoAltitude;
    programMode = newMode;
    EmptyList(redoList);
    undoFloor = traceList.size();
}

void MainFrame::ShowModeControls()
{
    ShowSyncControls(programMode == SyncMode);
    ShowTraceControls(programMode == TraceMode);
    // The same button, routed to OnSyncPoint, is labelled for sync points in Sync mode and for
    // trace points in the other modes.
    if (addSyncPointButton)
        addSyncPointButton->SetLabel(programMode == SyncMode ? "Add Sync Point"
                                                             : "Add Trace Point");
    SelectMode(programMode);
}

void MainFrame::ShowMode(int newMode)
{
    ShowModeControls();
    SetSash(newMode == MapOnlyMode ? -100 : 0);
    Layout();
    // newMode indexes ProgramModeNames. DoModeChange lets only the three modes through, and
    // StartNewProject passes one of the three constants.
    wxLogStatus("%s", ProgramModeNames[newMode]);
    TransferDataToWindow();
    Refresh();
    // The refresh is queued, so OnRefresh runs after this handler returns and sees the new mode
    // already in place.
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, wxID_REFRESH));
}

void MainFrame::StartNewProject(wxCommandEvent& event, int mode, int followUp,
                                const wxString& status)
{
    wxLogStatus(wxEmptyString);
    // Each question passes at once when there is nothing to ask: settings outside Sync mode, and
    // points when the list is empty or unmodified. If the first question refuses, the second is
    // never asked.
    if (!OKtoOverwriteSettings() || !OKtoOverwritePoints()) {
        event.Skip();
        return;
    }
    FrameChange change(*this);
    // Everything is cleared while still in the old mode, so SwitchModeData below finds empty
    // lists.
    syncSettings.Reset(true);
    DropSyncPoints();
    ClearTraceData();
    UnloadImage();

    // The map is unzoomed, then the zoom buttons and the map panel are updated to match.
    mapZoomed = false;
    UpdateZoomButtons();
    if (mapPanel)
        mapPanel->SetZoom(mapZoomed, mapZoomLat, mapZoomLon);

    SetTraceColour(Palette::Red);
    // The map-type radio item is set to match the map type that was just reset.
    CheckMapTypeItem(syncSettings.mapType);

    // Nothing is left that the mode change could ask about.
    SwitchModeData(mode);
    ShowMode(mode);
    if (followUp != wxID_NONE)
        wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, followUp));
    // This status text replaces the mode name that ShowMode logged.
    wxLogStatus("%s", status);
}

void MainFrame::OnFileNewSync(wxCommandEvent& event)
{
    StartNewProject(event, SyncMode, ID_MENU_LOAD_IMAGE, "New Sync Project");
}

void MainFrame::OnFileNewTrace(wxCommandEvent& event)
{
    StartNewProject(event, TraceMode, ID_MENU_LOAD_SETTINGS, "New Trace Project");
}

void MainFrame::OnFileNewMapOnly(wxCommandEvent& event)
{
    StartNewProject(event, MapOnlyMode, wxID_NONE, "New Map-Only Project");
}

void MainFrame::ClearTraceData()
{
    EmptyList(traceList);
    EmptyList(imagePointList);
    newLine = true;
    EmptyList(redoList);
    undoFloor = traceList.size();
    CountTraceEdit(EditCount::Recorded);
}

void MainFrame::TakeLast(Pointry& list)
{
    // While change is set, it takes the last record itself; otherwise pop_back runs, and only on a
    // non-empty list.
    if (change)
        change->TakeLast(list);
    else if (!list.empty())
        list.pop_back();
}

void MainFrame::EmptyList(Pointry& list)
{
    if (change)
        change->Empty(list);
    else
        list.Clear();
}

void MainFrame::ReplaceRecords(Pointry& list, Pointry& records)
{
    // The file name and identity are set aside before emptying and put back afterwards, so the
    // list keeps its file while its records are replaced; the records are then moved onto its end.
    wxString name;
    name.swap(list.fileName);
    const psFileCommon::FileIdentity identity = list.fileIdentity;
    EmptyList(list);
    list.fileName.swap(name);
    list.fileIdentity = identity;
    list.splice(list.end(), records);
}

void MainFrame::ShowAfterFailedCommand()
{
    // After a failed command, brings the colour, controls, layout, zoom buttons and field values
    // back into line with the frame's state.
    SetTraceColour(traceColour);
    ShowModeControls();
    // The sash moves only when the mode itself was taken back. The flag is cleared so that a
    // second call does not move it again.
    if (modeTakenBack) {
        modeTakenBack = false;
        SetSash(programMode == MapOnlyMode ? -100 : 0);
    }
    Layout();
    UpdateZoomButtons();
    TransferDataToWindow();
    // What was typed and not yet taken stays typed.
    std::vector<wxString> texts;
    texts.swap(textsTakenBack);
    const auto fields = TypedFields();
    // Texts pair with fields by position, and any surplus on either side is left alone.
    // ChangeValue sets a field without sending a text event.
    for (size_t i = 0; i < texts.size() && i < fields.size(); ++i)
        if (fields[i] && fields[i]->GetValue() != texts[i])
            fields[i]->ChangeValue(texts[i]);
    RebuildPanels();
}

void MainFrame::CountTraceEdit(EditCount::Kind kind) { traceEdits.Note(kind, traceList.size()); }

bool MainFrame::OKtoOverwriteSettings()
{
    // Only Sync mode has settings to lose, so the other modes always pass.
    if (programMode != SyncMode)
        return true;
    // With no unsaved sync points and no unsaved valid settings, there is nothing to ask.
    if (!syncUnsaved() && !(syncSettings.valid && syncSettings.unsaved))
        return true;

    SaveSyncChoice choice;
    {
        SaveSyncDlg dialog(this, wxID_ANY, wxGetTranslation("Sync Data Query"));
        int answer;
        {
            // The help topic points at this query only while the dialog is open.
            HelpTopicScope topic(helpTopic, HelpTopic::SyncDataQuery);
            answer = dialog.ShowModal();
        }
        if (answer != wxID_OK) {
            wxLogStatus("Action Cancelled");
            return false;
        }
        choice = dialog.choice;
    }
    // The sync is fitted again only for a save, so a cancelled question or a
    // discard never replaces the sync in force.
    if (syncUnsaved() && (choice.savePointList || choice.saveSettings))
        syncSettings.CalcSync(syncPoints);
    // A chosen save that did not happen stops the command: the data stays.
    if (choice.savePointList && !SaveSyncPoints()) {
        wxLogStatus("Action Cancelled");
        return false;
    }
    if (choice.saveSettings) {
        // Said as the finalise command says it, not a silent refusal.
        if (!syncSettings.valid && syncPoints.size() < 3)
            wxLogError("Need more Sync Points.");
        else if (!syncSettings.valid && syncUnsaved())
            TellSyncRefused();
        else if (DoSaveSettings())
            return true;
        wxLogStatus("Action Cancelled");
        return false;
    }
    // When neither save is chosen, the data is discarded and the command goes ahead.
    return true;
}

bool MainFrame::OKtoOverwritePoints()
{
    // An empty or unmodified list needs no question.
    if (traceList.empty() || !traceModified())
        return true;
    // Cancel stops the command. Yes saves, and stops the command if the save fails. Any other
    // answer discards the points.
    const int answer = psFileCommon::AskSaveOrDiscard(this, "Trace Point List ");
    if (answer == wxID_CANCEL) {
        wxLogStatus("Action cancelled");
        return false;
    }
    if (answer == wxID_YES && !DoSavePoints()) {
        wxLogStatus("Action cancelled");
        return false;
    }
    return true;
}

// Tracing.

int PixelCoordinate(double value)
{
    // NaN is the only value not equal to itself, and it maps to 0.
    if (!(value == value))
        return 0;
    const double limit = std::numeric_limits<int>::max();
    // The value is clamped to plus or minus INT_MAX and then truncated toward zero: 3.7 gives 3,
    // -2.9 gives -2, and 1e12 gives INT_MAX.
    return static_cast<int>(std::trunc(std::max(-limit, std::min(limit, value))));
}

bool MainFrame::CheckContour()
{
    // Nothing is checked outside Trace mode, or when there is no contour field or no validator.
    if (programMode != TraceMode || !contourField || !contourField->GetValidator())
        return true;
    return contourField->GetValidator()->Validate(this);
}

double MainFrame::ReadContourAltitude()
{
    // Unreadable text is stored as NoAltitude, the same as blank text.
    contourText = contourField ? contourField->GetValue() : wxString();
    contourValue = ContourAltitude(contourText).value_or(NoAltitude);
    return contourValue;
}

void MainFrame::CountLinePoint(double lat, double lon)
{
    // The first point after a break records the line's start with a count of 1, and later points
    // only add to the count; three presses after a break give 3, which enables the three-point
    // tools.
    if (newLine) {
        lineStartLat = lat;
        lineStartLon = lon;
        linePointCount = 1;
    } else {
        ++linePointCount;
    }
}

void MainFrame::BreakBothLists()
{
    // Unlike EndLines, this adds breaks to both lists even when they are empty, and it also drops
    // the redo history.
    traceList.AddBreak();
    imagePointList.AddBreak();
    newLine = true;
    EmptyList(redoList);
}

bool MainFrame::PixelOnImage(int x, int y) const
{
    // A loaded picture's own size takes precedence over the size held in the sync settings.
    int width = syncSettings.width, height = syncSettings.height;
    if (imageLoaded && backgroundImage && backgroundImage->IsOk()) {
        width = backgroundImage->GetWidth();
        height = backgroundImage->GetHeight();
    }
    if (width <= 0 || height <= 0)
        return true; // no size to test against
    // With a 200 by 100 picture, (199, 99) is on it and (200, 0) is not.
    return x >= 0 && y >= 0 && x < width && y < height;
}

wxSize& MainFrame::ShownSize(const PlotPanel* panel)
{
    // Any panel other than imagePanel, including null, gets the map's size.
    return panel == imagePanel ? imageShownSize : mapShownSize;
}

bool MainFrame::PanelShown(const PlotPanel* panel)
{
    // A panel counts as shown when its buffer fits the client area and the size last shown matches
    // that area, so a press lands on what is actually drawn.
    return panel && panel->BufferFitsClient() && ShownSize(panel) == panel->GetClientSize();
}

bool MainFrame::PanelShownForPress(PlotPanel* panel)
{
    if (!panel)
        return false;
    if (PanelShown(panel))
        return true;
    // A stale panel is repainted, or rebuilt when its buffer no longer fits, and the press is
    // refused.
    if (panel->BufferFitsClient())
        panel->Refresh(false);
    else
        RebuildPanels();
    return false;
}

void MainFrame::OnMapMouse(wxMouseEvent& event)
{
    if (!PanelShownForPress(mapPanel)) {
        event.Skip();
        return;
    }
    // The letterbox margin beside or below the drawn world is no position.
    const int x = event.GetX(), y = event.GetY();
    if (x < 0 || y < 0 || x > mapPanel->plotRight || y > mapPanel->plotBottom) {
        event.Skip();
        return;
    }
    double lon = 0, lat = 0;
    mapPanel->PixelToWorld(x, y, lon, lat);
    // A right press or right double-click zooms. Any other press adds a point, or in Sync mode
    // only moves the current position.
    const bool zoom = event.RightDown() || event.RightDClick();
    // A position that converts to NaN is dropped; the contour text is checked only for presses
    // that add a point.
    if (!(lat == lat && lon == lon) || (!zoom && !CheckContour())) {
        event.Skip();
        return;
    }
    FrameChange change(*this);
    // The position is clamped to valid latitude and longitude before anything stores it.
    currentLat = std::clamp(lat, -90.0, 90.0);
    currentLon = std::clamp(lon, -180.0, 180.0);
    if (zoom) {
        // The high-resolution map is loaded on the first zoom. If it is still missing, the zoom is
        // skipped and only the position moves.
        if (!hiresMap)
            LoadHiresMap();
        if (hiresMap) {
            mapZoomLat = currentLat;
            mapZoomLon = currentLon;
            // Zooming again while already zoomed breaks the line in Trace and Map-Only mode, so
            // the next point does not join one placed at the old zoom.
            if (mapZoomed && programMode != SyncMode) {
                traceList.AddBreak();
                if (programMode == TraceMode)
                    imagePointList.AddBreak();
                newLine = true;
                EmptyList(redoList);
            }
            mapZoomed = true;
            ApplyZoomChange(true);
        }
        PixelFromPosition();
    } else if (programMode != SyncMode) {
        // Map-Only points carry NoAltitude, while Trace mode takes the altitude from the contour
        // field.
        contourValue = NoAltitude;
        if (programMode == TraceMode)
            ReadContourAltitude();
        AddMapPoint(wxEmptyString, MapPointType::Vertex);
        EmptyList(redoList);
    }
    TransferDataToWindow();
    DrawPanels();
    event.Skip();
}

void MainFrame::OnImageMouse(wxMouseEvent& event)
{
    // Map-Only mode has no image to press on.
    if (programMode == MapOnlyMode) {
        event.Skip();
        return;
    }
    if (!PanelShownForPress(imagePanel)) {
        event.Skip();
        return;
    }
    double x = 0, y = 0;
    imagePanel->PixelToWorld(event.GetX(), event.GetY(), x, y);
    // A sync point pairs a pixel of the picture: a press beside it is refused.
    const bool zoom = event.RightDown() || event.RightDClick();
    // In Sync mode, a press off the picture is refused. The contour is checked only when a press
    // could add a trace point through a valid sync.
    if ((programMode == SyncMode && !PixelOnImage(PixelCoordinate(x), PixelCoordinate(y))) ||
        (!zoom && syncSettings.valid && !CheckContour())) {
        event.Skip();
        return;
    }
    FrameChange change(*this);
    currentX = PixelCoordinate(x);
    currentY = PixelCoordinate(y);
    if (zoom) {
        // Image zoom needs a loaded picture. Zooming again while zoomed breaks both lists outside
        // Sync mode.
        if (imageLoaded && backgroundImage) {
            imageZoomX = currentX;
            imageZoomY = currentY;
            if (imageZoomed && programMode != SyncMode)
                BreakBothLists();
            imageZoomed = true;
            ApplyZoomChange(false);
        }
        PositionFromPixel();
    } else if (programMode == TraceMode) {
        // In Sync mode a left press only sets currentX and currentY for Add Sync Point to use; in
        // Trace mode it also adds a point through the sync.
        TellNoSync();
        AddPointAtPixel(wxEmptyString);
        EmptyList(redoList);
    }
    TransferDataToWindow();
    DrawPanels();
    event.Skip();
}

void MainFrame::AddPointAtPixel(const wxString& label)
{
    // Nothing is added without a valid sync, outside Trace mode, or when the contour text fails
    // its check.
    if (!syncSettings.valid || programMode != TraceMode || !CheckContour())
        return;
    PositionFromPixel();
    // A pixel whose position passes the RealPointMinLat test becomes a point in both lists; any
    // other pixel ends the line in both.
    if (currentLat > RealPointMinLat && currentLon > RealPointMinLat) {
        MapPoint point(currentLat, currentLon, ReadContourAltitude(), MapPointType::Vertex, label,
                       traceColour, AltitudeMode::Absolute);
        CountLinePoint(point.lat, point.lon);
        traceList.push_back(point);
        EmptyList(redoList);
        // The image twin holds the pixel with the row in lat and the column in lon, which is the
        // layout TwinOf and IsTwin read back.
        point.lat = currentY;
        point.lon = currentX;
        imagePointList.push_back(point);
        newLine = false;
        CountTraceEdit(EditCount::Appended);
    } else {
        BreakBothLists();
    }
    TransferDataToWindow();
}

void MainFrame::AddMapPoint(const wxString& label, int type)
{
    // The altitude comes from contourValue as the caller left it, not from the field.
    const MapPoint point(currentLat, currentLon, contourValue, type, label, traceColour,
                         AltitudeMode::Absolute);
    CountLinePoint(point.lat, point.lon);
    traceList.push_back(point);
    newLine = false;
    CountTraceEdit(EditCount::Appended);
    if (syncSettings.valid && programMode == TraceMode) {
        // The pixel fields show this point's pixel, also when it has no twin.
        PixelFromPosition();
        // A pixel with x or y at 0 or below gets a break here, while RebuildImagePoints makes
        // twins for any pixel from 0 up.
        if (currentX <= 0 || currentY <= 0)
            imagePointList.AddBreak();
        else
            imagePointList.push_back(MapPoint(currentY, currentX, NoAltitude, type, label,
                                              traceColour, AltitudeMode::Absolute));
    }
}

void MainFrame::OnBreakTrace(wxCommandEvent&)
{
    wxLogStatus(wxEmptyString);
    if (programMode == SyncMode)
        return;
    FrameChange change(*this);
    // The edit is counted only when AddBreak actually lengthened the trace list.
    const size_t before = traceList.size();
    traceList.AddBreak();
    if (programMode == TraceMode)
        imagePointList.AddBreak();
    newLine = true;
    if (traceList.size() > before)
        CountTraceEdit(EditCount::Appended);
    EmptyList(redoList);
    DrawPanels();
    wxLogStatus("Line Break");
}

namespace
{
// What twin a record (not of a circle) has in the image list. A pixel in the
// picture's first row or column is a twin when the lists are rebuilt and a
// break when the point is traced: either may be there.
enum class Twin
{
    // The record has a pixel twin.
    Record,
    // The record is a break itself, or its pixel is off the picture, so a break stands in the
    // image list.
    Break,
    // The record's pixel lies in row 0 or column 0.
    Either
};

Twin TwinOf(const SyncoraSettings& settings, const MapPoint& record, wxPoint& pixel)
{
    if (record.type == MapPointType::Break)
        return Twin::Break;
    // The pixel is filled in for the caller, which compares twins against it.
    pixel = settings.LatLongToImage(record.lat, record.lon);
    if (pixel.x < 0 || pixel.y < 0)
        return Twin::Break;
    // Pixel (12, 40) gives Record, (0, 40) gives Either, and (-1, 5) gives Break above.
    return pixel.x == 0 || pixel.y == 0 ? Twin::Either : Twin::Record;
}

// A pressed pixel's twin is that pixel, which its position may give back a pixel away.
bool IsTwin(const MapPoint& record, const wxPoint& pixel)
{
    // A twin at lat 40, lon 12 matches any pixel from (11, 39) to (13, 41).
    return std::abs(record.lat - pixel.y) <= 1 && std::abs(record.lon - pixel.x) <= 1;
}

bool EndsWithBreak(const Pointry& image)
{
    // The list must not be empty. Its last entry counts as a break when it is typed as one or when
    // it is not a real point.
    return image.back().type == MapPointType::Break || !image.back().IsRealPoint();
}
} // namespace

bool MainFrame::ImageTwinsInStep() const
{
    // In step when both lists have the same length, or when both still have the lengths that
    // TakeTwinOff or RebuildImagePoints last recorded.
    return imagePointList.size() == traceList.size() ||
           (twinLengths[0] == traceList.size() && twinLengths[1] == imagePointList.size());
}

void MainFrame::TakeTwinOff(const MapPoint& taken)
{
    if (imagePointList.empty())
        return;
    const Pointry& trace = traceList;
    const Pointry& image = imagePointList;
    // A circle's records have twins by their place in it: those go through
    // every record, as do lists of no picture.
    if (!imageLoaded || !backgroundImage || !syncSettings.valid ||
        taken.type == MapPointType::Circle ||
        (!trace.empty() && trace.back().type == MapPointType::Circle)) {
        RebuildImagePoints();
        return;
    }
    wxPoint pixel;
    // taken is the record just removed, and the code treats trace.back() as the record that came
    // before it.
    const Twin twin = TwinOf(syncSettings, taken, pixel);
    // A taken record with a twin, or an Either record whose list does not end in a break, had the
    // image list's last entry as its twin.
    if (twin == Twin::Record || (twin == Twin::Either && !EndsWithBreak(image))) {
        TakeLast(imagePointList); // its twin ended the list
    } else if (image.back().type == MapPointType::Break) {
        // A break stands for every point off the picture since the last
        // twin: it goes when none is left before it.
        bool own = trace.empty();
        if (!own) {
            // With trace [A on the picture, B off it] and image [A', break], taking B finds A with
            // a twin before the break, so the break is removed and [A'] is left.
            const Twin before = TwinOf(syncSettings, trace.back(), pixel);
            if (before == Twin::Record) {
                own = true;
            } else if (before == Twin::Either && image.size() >= 2) {
                const MapPoint& previous = *std::prev(image.end(), 2);
                // For an Either record, the break goes only when the entry before it is that
                // record's twin.
                own = previous.type == trace.back().type && IsTwin(previous, pixel);
            }
        }
        if (own)
            TakeLast(imagePointList);
    }
    // The list's end tells whether it was in step: one that was not is made anew.
    bool inStep = false;
    // An empty trace is in step only with an empty image list; otherwise the end of the image list
    // must match the trace's last record.
    if (trace.empty()) {
        inStep = image.empty();
    } else {
        const Twin last = TwinOf(syncSettings, trace.back(), pixel);
        if (image.empty() || EndsWithBreak(image))
            inStep = last != Twin::Record;
        else
            inStep = last != Twin::Break && image.back().type == trace.back().type &&
                     IsTwin(image.back(), pixel);
    }
    if (!inStep) {
        RebuildImagePoints();
        return;
    }
    // The in-step lengths are recorded for ImageTwinsInStep.
    twinLengths[0] = trace.size();
    twinLengths[1] = image.size();
}

void MainFrame::RebuildImagePoints()
{
    // The pressed pixel is cleared and the lengths are preset, so a list emptied below also reads
    // as in step.
    currentX = 0;
    currentY = 0;
    twinLengths[0] = traceList.size();
    twinLengths[1] = 0;
    if (!imageLoaded || !backgroundImage || !syncSettings.valid || traceList.empty()) {
        EmptyList(imagePointList);
        return;
    }
    // Made aside and put in place whole: running out of memory on the way
    // leaves the list as it was.
    Pointry rebuilt;
    // The first Circle record of a run is its header and is copied unchanged. The Circle records
    // after it are points and get pixel twins. Any other record ends the run.
    bool inCircle = false;
    for (const MapPoint& record : std::as_const(traceList)) {
        if (record.type != MapPointType::Circle)
            inCircle = false;
        if (record.type == MapPointType::Break) {
            rebuilt.AddBreak();
        } else if (record.type == MapPointType::Circle && !inCircle) {
            rebuilt.push_back(record); // the circle header (radius)
            inCircle = true;
        } else {
            // currentLat, currentLon, currentX and currentY are updated with each converted
            // record, so they end on the last one.
            currentLat = record.lat;
            currentLon = record.lon;
            const wxPoint pixel = syncSettings.LatLongToImage(record.lat, record.lon);
            currentX = pixel.x;
            currentY = pixel.y;
            // Only negative pixels become breaks here, so row 0 and column 0 get twins.
            if (pixel.x < 0 || pixel.y < 0) {
                rebuilt.AddBreak();
            } else {
                MapPoint twin = record;
                twin.lat = pixel.y;
                twin.lon = pixel.x;
                rebuilt.push_back(twin);
            }
        }
    }
    ReplaceRecords(imagePointList, rebuilt);
    twinLengths[1] = imagePointList.size();
    // A zoomed map re-centres on the last converted record.
    if (mapZoomed) {
        mapZoomLat = currentLat;
        mapZoomLon = currentLon;
        ApplyMapZoom();
    }
    TransferDataToWindow();
}

// Sync points, their markers, the map type of the sync and finalising it.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "ColourPalette.h"
#include "DialogCommon.h"
#include "GlobeViewDlg.h"
#include "MapTypeDlg.h"
#include "NumericHelpers.h"
#include "SaveSyncDlg.h"
#include "SyncoraMisfit.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Equatorial radius in km: the globe view altitude is counted above it.
constexpr double kEarthRadiusKm = 6378.137;

wxString PixelsText(double pixels)
{
    // A value that is not finite, such as NaN from a failed fit, gets words instead of a number.
    // Values under 10 keep one decimal and larger ones none. The singular is chosen by the
    // formatted text, so only a value that formats as "1" reads "1 pixel".
    if (!std::isfinite(pixels))
        return "an unknown number of pixels";
    const wxString number = FormatTrimmed(pixels, pixels < 10 ? 1 : 0);
    return number + (number == "1" ? " pixel" : " pixels");
}

// "18.2 pixels (197 km)": a misfit on the picture and on the ground.
wxString MisfitText(double pixels, double metres)
{
    // A ground length that is not finite leaves this empty, and then only the pixel part is
    // returned. Under 1000 m it is told in metres; otherwise in km with 2, 1 or 0 decimals below
    // 10, below 100 and above. For example, 197000 m gives km 197 and no decimals: "197 km".
    wxString ground;
    if (std::isfinite(metres) && metres < 1000) {
        ground = FormatTrimmed(metres, metres < 10 ? 1 : 0) + " m";
    } else if (std::isfinite(metres)) {
        const double km = metres / 1000;
        ground = FormatTrimmed(km, km < 10 ? 2 : km < 100 ? 1 : 0) + " km";
    }
    return PixelsText(pixels) + (ground.empty() ? wxString() : " (" + ground + ")");
}

// The index counts from zero, but the user sees points numbered from one: index 3 reads "Sync
// point 4".
wxString PointName(size_t index) { return wxString::Format("Sync point %d", int(index + 1)); }

// "Sync point 4 (latitude -13, longitude 36, pixel 600,300)"
wxString PointDetails(const std::vector<SyncPoint>& points, size_t index)
{
    const SyncPoint& p = points[index];
    return wxString::Format("%s (latitude %s, longitude %s, pixel %d,%d)", PointName(index),
                            FormatTrimmed(p.lat, 9), FormatTrimmed(p.lon, 9), p.x, p.y);
}

// Counts 0 to 11 are spelled out ("no" for zero). Larger counts fall back to digits.
wxString CountWord(size_t n)
{
    static const char* const words[] = {"no",  "one",   "two",   "three", "four", "five",
                                        "six", "seven", "eight", "nine",  "ten",  "eleven"};
    return n < sizeof words / sizeof *words ? wxString(words[n]) : wxString::Format("%zu", n);
}

// Slot 0 is empty, since there is no zeroth point. Past "twelfth" the number is written with a
// trailing period, so 13 gives "13.".
wxString OrdinalWord(size_t n)
{
    static const char* const words[] = {"",      "first",    "second",  "third",  "fourth",
                                        "fifth", "sixth",    "seventh", "eighth", "ninth",
                                        "tenth", "eleventh", "twelfth"};
    return n < sizeof words / sizeof *words ? wxString(words[n]) : wxString::Format("%zu.", n);
}

// Only the first character is raised, so a sentence built from CountWord can open it.
wxString Capitalised(wxString text)
{
    if (!text.empty())
        text[0] = wxToupper(text[0]);
    return text;
}

// What the fewest points that fix the map cannot show.
wxString UncheckedText(const SyncMisfit& misfit, size_t count, int mapType)
{
    // Check::None means the points are exactly as many as fix the map, so every position fits.
    // Check::Together means one more than that: a misfit shows, but not which point causes it. Any
    // other check, such as Each, returns empty because every point can be judged on its own.
    if (misfit.check == SyncMisfit::Check::None)
        return Capitalised(CountWord(count)) + " Sync points fit any " +
               (mapType == SyncMapType::MercatorLike ? "latitudes" : "positions") +
               ": add more, spread over the whole " +
               (mapType == SyncMapType::MercatorLike ? "height" : "picture") +
               ", so that they can be checked";
    if (misfit.check == SyncMisfit::Check::Together)
        return CountWord(count) + " Sync points cannot show which one is mistyped: a " +
               OrdinalWord(count + 1) + " lets the program check them";
    return wxString();
}

// "exactly", "within 1.2 pixels".
wxString OthersFitText(double pixels)
{
    // Below the SyncMisfit::exactPixels threshold the others count as exact, so no tiny residue
    // such as "0.0 pixels" is shown.
    return pixels < SyncMisfit::exactPixels ? wxString("exactly") : "within " + PixelsText(pixels);
}

// The status line's words after "Calculated Sync: ".
wxString MisfitSummary(const SyncMisfit& misfit, size_t count, int mapType)
{
    // With Check::None there is no misfit to report, only the advice. Otherwise one case is
    // chosen: an exact fit; one point that stands out, measured against the others; or the worst
    // point and the mean. The unchecked advice is then appended after a semicolon.
    if (misfit.check == SyncMisfit::Check::None)
        return UncheckedText(misfit, count, mapType);
    wxString text;
    if (misfit.Exact()) {
        text = "the Sync points fit exactly";
    } else if (misfit.standsOut >= 0) {
        const size_t k = size_t(misfit.standsOut);
        text = PointName(k) + " lies " + MisfitText(misfit.pixels[k], misfit.metres[k]) +
               " off the others, which fit " + OthersFitText(misfit.othersPixels);
    } else
        text = "misfit at most " + MisfitText(misfit.WorstPixels(), misfit.metres[misfit.worst]) +
               " at " + PointName(misfit.worst) + ", " +
               MisfitText(misfit.meanPixels, misfit.meanMetres) + " on average";
    const wxString unchecked = UncheckedText(misfit, count, mapType);
    return unchecked.empty() ? text : text + "; " + unchecked;
}

// "about 310 km", "about 850 m": a length told to two digits.
wxString AboutLength(double metres)
{
    // The value is rounded to two significant digits. For 312400 m: km is true and value is 312.4,
    // log10 floors to 2 and step is 10. Then 31.24 rounds to 31, giving 310 and "about 310 km".
    // Values under 10 use a step of 0.1 and one decimal, so 3.46 km gives "about 3.5 km".
    const bool km = metres >= 1000;
    const double value = km ? metres / 1000 : metres;
    const double step = value >= 10 ? std::pow(10, std::floor(std::log10(value)) - 1) : 0.1;
    const double rounded = std::round(value / step) * step;
    return "about " + FormatTrimmed(rounded, step < 1 ? 1 : 0) + (km ? " km" : " m");
}

// What a pixel of click error at the points costs, and where.
wxString CostText(const SyncMisfit::Cost& cost, const SyncoraSettings& settings)
{
    // Axis 0 is a column position, and any at other than 0 is told as the right edge. Axis 1 is a
    // row, named top or bottom only at row 0 or the last row.
    const int lastRow = settings.height - 1;
    wxString where;
    if (cost.axis == 0)
        where = cost.at == 0 ? "left edge" : "right edge";
    else if (cost.at == 0)
        where = "top edge";
    else if (cost.at == lastRow)
        where = "bottom edge";
    else
        where = wxString::Format("row %d", cost.at);
    // A shift wider than the picture along the cost's axis is told as such, because a pixel count
    // larger than the picture means nothing to the user.
    const double across = cost.axis == 0 ? settings.width : settings.height;
    const bool ground = std::isfinite(cost.metres);
    wxString how;
    if (cost.pixels > across)
        how = wxString::Format("farther than the picture is %s", cost.axis == 0 ? "wide" : "high");
    else if (ground)
        how = "by " + AboutLength(cost.metres) + " (" + PixelsText(cost.pixels) + ")";
    else
        how = "by about " + PixelsText(cost.pixels);
    return "the picture's " + where + " " + how;
}

// The span of the points on one axis: "rows 300 to 304 of the picture's 700".
wxString SpanText(const std::vector<SyncPoint>& points, int axis, const SyncoraSettings& settings)
{
    // The lowest and highest x (axis 0) or y (axis 1) over all points give the span they cover.
    // For example, rows 300 and 304 give "rows 300 to 304".
    int low = INT_MAX, high = INT_MIN;
    for (const SyncPoint& p : points) {
        const int v = axis == 0 ? p.x : p.y;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return wxString::Format("%s %d to %d of the picture's %d", axis == 0 ? "columns" : "rows", low,
                            high, axis == 0 ? settings.width : settings.height);
}

// How to mend one sync point with the program's commands.
wxString MendText(size_t index, size_t count)
{
    // Undo removes points from the end, so mending point index i of count points takes count - i
    // undos. With 5 points and index 1 that is 4, after which points 3 to 5 must be added again.
    wxString undo;
    if (index + 1 == count)
        undo = "Undo (Edit > Undo Trace/Sync, Ctrl+Z) removes it; add it again corrected.";
    else
        undo = wxString::Format("Undo %zu times (Edit > Undo Trace/Sync, Ctrl+Z) to remove it and "
                                "the Sync points after it; add it again corrected, and the others "
                                "after it again.",
                                count - index);
    return "To mend it, choose Cancel in the next question, so that the Sync points stay, then "
           "either:\n- " +
           undo +
           wxString::Format("\n- Or save the list (Sync-Image > Save list of Sync Points), correct "
                            "line %zu of the file (or delete that line to leave the point out) "
                            "and load the list again (Sync-Image > Load list of Sync Points).\n"
                            "Then finalize again.",
                            index + 2);
}

// The shared first half of each cause paragraph below. Every case completes it with its own common
// causes.
const char* const kClickCause =
    "Points clicked a pixel or two off lie a pixel or two off, which needs no mending; ";

// The box's text: what is wrong, its common causes and how to mend it.
wxString MisfitWarning(const SyncMisfit& misfit, const std::vector<SyncPoint>& points,
                       const SyncoraSettings& settings)
{
    // One case is chosen from three for the main paragraphs: a single point that stands out, a
    // large misfit with only Together checking, or a large misfit no single point explains.
    // Further paragraphs on cost, rows that turn and unchecked points are added after it. The
    // "calculated all the same" line always closes the text.
    std::vector<wxString> paragraphs;
    if (misfit.standsOut >= 0) {
        const size_t k = size_t(misfit.standsOut);
        wxString text = PointDetails(points, k) + " lies " +
                        MisfitText(misfit.pixels[k], misfit.metres[k]) +
                        " from where the other Sync points put its position";
        // When the others cannot fix the map without this point, dropping it is no remedy. The
        // text says so instead of giving their fit.
        if (misfit.othersFix)
            text += "; without it they fit " + OthersFitText(misfit.othersPixels) + ".";
        else
            text += ". Leaving it out is no mend: without it the other Sync points cannot fix "
                    "the map.";
        paragraphs.push_back(text);
        paragraphs.push_back(wxString(kClickCause) +
                             "a point far more off commonly has a mistyped position (the sign of "
                             "a longitude, latitude and longitude swapped, a wrong degree) or a "
                             "pixel clicked at the wrong place or read from another picture.");
        // Mend steps are given only here, where a single point is named as the one to correct.
        paragraphs.push_back(MendText(k, points.size()));
    } else if (misfit.large && misfit.check == SyncMisfit::Check::Together) {
        paragraphs.push_back(
            "The " + CountWord(points.size()) +
            " Sync points disagree: " + PointDetails(points, misfit.worst) + " lies " +
            MisfitText(misfit.WorstPixels(), misfit.metres[misfit.worst]) +
            " from where the others put its position. " + Capitalised(CountWord(points.size())) +
            " Sync points cannot show which one is mistyped: check each of them, or add a " +
            OrdinalWord(points.size() + 1) + " so that the program can check them.");
        paragraphs.push_back(wxString(kClickCause) +
                             "points far more off commonly have a mistyped position or a pixel "
                             "clicked at the wrong place.");
    } else if (misfit.large) {
        paragraphs.push_back("The Sync points lie up to " +
                             MisfitText(misfit.WorstPixels(), misfit.metres[misfit.worst]) +
                             " from where the others put their positions, " +
                             MisfitText(misfit.meanPixels, misfit.meanMetres) +
                             " on average, and no one of them explains it; farthest off lies " +
                             PointDetails(points, misfit.worst) + ".");
        paragraphs.push_back(wxString(kClickCause) +
                             "far more than that commonly comes from a picture that is not "
                             "north-up (turned or skewed), a map type that does not fit the "
                             "picture, or more than one mistyped Sync point.");
    }
    // When costly is set, a pixel of click error moves some edge or row by a lot. The cause is the
    // points' spread along that axis, so their span is shown.
    if (misfit.costly) {
        const SyncMisfit::Cost& cost = misfit.cost;
        paragraphs.push_back("A pixel of click error at these Sync points moves " +
                             CostText(cost, settings) +
                             ": add Sync points farther apart. They lie on " +
                             SpanText(points, cost.axis, settings) +
                             "; spread them over the whole " +
                             (cost.axis == 0 ? "width" : "height") +
                             " of the picture, then finalize again.");
    }
    // turnRow and firstRowWithout are -1 when absent, so either part or both can appear, joined by
    // ", and".
    if (misfit.RowsTurn()) {
        wxString text = "The rows of the Mercator-like Sync do not run one way over the whole "
                        "picture:";
        if (misfit.turnRow >= 0)
            text += wxString::Format(" from row %d its latitudes turn back", misfit.turnRow);
        if (misfit.firstRowWithout >= 0)
            text += wxString::Format("%s rows %d to %d have no latitude",
                                     misfit.turnRow >= 0 ? ", and" : "", misfit.firstRowWithout,
                                     misfit.lastRowWithout);
        paragraphs.push_back(text + ". Add Sync points spread over the whole height, near its top "
                                    "and bottom edges too.");
    }
    // Under Check::Each UncheckedText would be empty. When the misfit is large, the paragraphs
    // above already carry the advice for the Together case.
    if (misfit.check != SyncMisfit::Check::Each && !misfit.large)
        paragraphs.push_back(Capitalised(UncheckedText(misfit, points.size(), settings.mapType)) +
                             ".");
    paragraphs.push_back("The Sync has been calculated all the same; you may go on with it.");
    wxString text;
    // Paragraphs are joined with a blank line between them, with none before the first.
    for (const wxString& paragraph : paragraphs)
        text += (text.empty() ? "" : "\n\n") + paragraph;
    return text;
}

// Where the points put north and east and what that makes of the picture;
// empty for a picture north up.
wxString TurnText(const SyncTurn& turn)
{
    // north and east index sides in clockwise order from the top. An odd number of quarters is a
    // quarter turn, with or without a mirror. An even number is a mirror if mirrored, otherwise a
    // half turn, since a picture that is north up returns early above.
    if (turn.NorthUp())
        return wxString();
    static const char* const sides[] = {"top", "right", "bottom", "left"};
    const char* seems = turn.Quarters() % 2 == 1
                            ? (turn.Mirrored() ? "turned by a quarter and mirrored"
                                               : "turned by a quarter")
                        : turn.Mirrored() ? "mirrored"
                                          : "turned by a half";
    return wxString::Format("the Sync points put north at the picture's %s and east at its %s, "
                            "so the picture seems %s. Turn the picture north up (with a picture "
                            "editor), load it again and sync it again",
                            sides[turn.north], sides[turn.east], seems);
}

bool SamePoints(const std::vector<SyncPoint>& a, const std::vector<SyncPoint>& b)
{
    // The four-iterator std::equal also compares lengths, and coordinates must match exactly, so
    // any edit, addition or removal counts as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SyncPoint& p, const SyncPoint& q) {
                          return p.lat == q.lat && p.lon == q.lon && p.x == q.x && p.y == q.y;
                      });
}
} // namespace

void MainFrame::CheckMapTypeItem(int mapType)
{
    // With no Sync menu there is nothing to check.
    if (!syncMenu)
        return;
    wxWindowID item = ID_MENU_FLATMAP;
    // Both globe types share one item, and any type not listed here checks the Flatmap item,
    // including OldFlatOverlay.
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
    AddSyncPointMarkers(point, traceList, imagePointList);
}

void MainFrame::AddSyncPointMarkers(const SyncPoint& point, Pointry& trace, Pointry& image)
{
    // The trace list takes the point's latitude and longitude.
    trace.push_back(MapPoint(point.lat, point.lon, NoAltitude, MapPointType::Marked,
                             wxEmptyString, Palette::Green, AltitudeMode::Absolute));
    // The break after each marker keeps it from joining the next point as a line.
    trace.AddBreak();
    // The image list holds the pixel with the row (y) first, in the place of latitude, and the
    // column (x) second.
    image.push_back(MapPoint(point.y, point.x, NoAltitude, MapPointType::Marked, wxEmptyString,
                             Palette::Green, AltitudeMode::Absolute));
    image.AddBreak();
}

// Outside Sync mode the typed position becomes an ordinary vertex. In Sync mode it becomes a sync
// point, unless it clashes with a stored one.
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
        // Only Trace mode reads a contour altitude, so any other mode adds the vertex with
        // NoAltitude.
        contourValue = NoAltitude;
        if (programMode == TraceMode)
            ReadContourAltitude();
        AddMapPoint(wxEmptyString, MapPointType::Vertex);
        // A new point makes the stored redo steps stale, so they are dropped.
        redoList.Clear();
        TransferDataToWindow();
        DrawPanels();
        wxLogStatus("Added New Point");
        event.Skip();
        return;
    }

    // Old overlay map types take no new sync points, and there is nothing to click without an
    // image.
    if (!imageLoaded || syncSettings.mapType == SyncMapType::OldFlatOverlay ||
        syncSettings.mapType == SyncMapType::OldGlobeOverlay) {
        event.Skip();
        return;
    }
    const SyncPoint candidate{currentLat, currentLon, currentX, currentY};
    if (CheckSyncPointList(candidate)) {
        syncPoints.push_back(candidate);
        // An appended point is counted as an edit, and sync redo steps are dropped as for
        // vertices.
        CountSyncEdit(EditCount::Appended);
        syncRedo.clear();
        AddSyncPointMarkers(candidate);
        wxLogStatus("Added New Sync");
    }
    // The count is refreshed even when the candidate was refused, so the field always matches the
    // list.
    syncPointCount = syncPoints.size();
    TransferDataToWindow();
    DrawPanels();
    event.Skip();
}

bool MainFrame::CheckSyncPointList(const SyncPoint& candidate)
{
    wxString message;
    // A negative result means no clash; otherwise the message explains the clash and is logged as
    // an error.
    if (SyncPointClash(candidate, syncPoints, message) < 0)
        return true;
    wxLogError("%s", message);
    return false;
}

int MainFrame::SyncPointClash(const SyncPoint& candidate, const std::vector<SyncPoint>& list,
                              wxString& message)
{
    // Exact equality of latitude and longitude, or of the pixel, is a clash. The loop returns the
    // index of the first stored point that clashes, or -1. The message is set only on a clash, and
    // a full duplicate gets its own wording first.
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
    // OKtoOverwriteSettings can refuse, and then the points stay.
    if (programMode == SyncMode && OKtoOverwriteSettings()) {
        DropSyncPoints();
        TransferDataToWindow();
        wxLogStatus("Reset Sync");
    }
    event.Skip();
}

bool MainFrame::ConfirmMapType()
{
    // The dialog lives in its own scope, so it is gone before DoGlobemap opens the globe view
    // dialog. A cancel returns false and changes nothing.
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
    // The settings are marked unsaved only when the type really changes, so confirming the current
    // type adds no work to save.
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
    // Fewer than three points cannot be fitted, so the dialogs are never opened.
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
    // CalcSync runs on every finalise. Then valid decides between the refusal and the misfit
    // report.
    syncSettings.CalcSync(syncPoints);
    syncRedo.clear();
    if (!syncSettings.valid) {
        // An unusable fit is never passed off as a sync: say why and keep the points.
        TellSyncRefused();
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
    // Without saved settings the sync stays in Sync mode with its points, so no Trace question is
    // asked.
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
    // DoModeChange runs only after a yes. The points are dropped only if it reports the switch
    // done.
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

// OldFlatOverlay already counts as flat, so choosing Flatmap leaves it as it is.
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

// Unlike the Flatmap and Mercator handlers, this logs its status even when the type was already
// Mercator-like.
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
    // A refused change re-checks the menu so that the clicked globe item does not stay checked.
    if (programMode != SyncMode || !OKtoOverwriteSettings()) {
        CheckMapTypeItem(syncSettings.mapType);
        return;
    }
    // A globe type already set keeps its view, and no dialog opens.
    if (syncSettings.mapType == SyncMapType::Globemap ||
        syncSettings.mapType == SyncMapType::OldGlobeOverlay)
        return;

    GlobeViewDlg dialog(this, wxID_ANY, "Globe View Location");
    dialog.latitude = syncSettings.viewLat;
    dialog.longitude = syncSettings.viewLon;
    // viewDist is in metres from the Earth's centre, while the dialog shows km above the
    // equatorial radius. For example, 20000000 m gives 20000 - 6378.137 = 13621.863 km.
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
    // The settings are changed only after OK, and the sat* view values follow the new view
    // location.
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

void MainFrame::TellSyncRefused()
{
    // The reasons are tried in order, and the first one found is told: a fit problem, then a
    // turned picture, then an extent problem, then a general fallback.
    wxString reason = syncSettings.FitProblem(syncPoints);
    if (reason.empty())
        reason = TurnText(SyncoraMisfit::PictureTurn(syncSettings, syncPoints));
    if (reason.empty())
        reason = syncSettings.ExtentProblem();
    if (reason.empty())
        reason = "the Sync Points do not determine the map transform";
    wxLogError("The Sync could not be calculated: %s.", reason);
    wxLogStatus("Sync not calculated");
}

void MainFrame::ReportSyncMisfit()
{
    // Judge refits with points left out, which can take a while, so the busy cursor is shown for
    // that time only.
    SyncMisfit misfit;
    {
        // Each point is judged by fits of the others: many points take a while.
        AppBusyCursorScope busy;
        misfit = SyncoraMisfit::Judge(syncSettings, syncPoints);
    }
    // A fewest of zero means no misfit was judged, so only the plain status is shown.
    if (misfit.fewest == 0) {
        wxLogStatus("Calculated Sync");
        return;
    }
    const wxString summary = MisfitSummary(misfit, syncPoints.size(), syncSettings.mapType);
    wxLogStatus("Calculated Sync: %s", summary);
    // The summary is kept with a copy of the points it describes, so UpdateSyncCountTip can drop
    // it once the list changes.
    misfitPoints = syncPoints;
    misfitText = "Misfit of the last Sync: " + summary;
    UpdateSyncCountTip();
    // Only misfits that Warns accepts open the modal box. Smaller ones stay in the status line and
    // the tooltip.
    if (!misfit.Warns())
        return;
    wxMessageDialog warning(this, MisfitWarning(misfit, syncPoints, syncSettings), "Sync Misfit",
                            wxOK | wxICON_WARNING);
    warning.ShowModal();
}

bool MainFrame::TellNoSync(const wxString& done)
{
    // This is true only in Trace mode with an image loaded and no valid sync, the one case where
    // presses on the image add nothing.
    if (programMode != TraceMode || !imageLoaded || syncSettings.valid)
        return false;
    const wxString text = "the image has no Sync, so presses on it trace nothing: load Sync "
                          "Settings, or sync it in Sync Mode";
    // Without done text, the explanation starts the line capitalised. With it, it follows after a
    // semicolon.
    wxLogStatus("%s", done.empty() ? Capitalised(text) : done + "; " + text);
    return true;
}

void MainFrame::UpdateSyncCountTip()
{
    // A misfit text whose points no longer match the current list is stale, so both are cleared.
    if (!misfitText.empty() && !SamePoints(syncPoints, misfitPoints)) {
        misfitPoints.clear();
        misfitText.clear();
    }
    // The tooltip is set only when it differs from the text, so repeated calls with the same text
    // leave the field untouched.
    if (!syncCountField || syncCountField->GetToolTipText() == misfitText)
        return;
    if (misfitText.empty())
        syncCountField->UnsetToolTip();
    else
        syncCountField->SetToolTip(misfitText);
}

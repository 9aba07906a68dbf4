// Point editing, distance circles and three-point circles and arcs.
#include "MainFrame.h"

#include "AMGEntryDlg.h"
#include "CWorld.h"
#include "GlobeViewDlg.h"
#include "LabelDlg.h"
#include "NumericHelpers.h"
#include "RadioChoiceDlg.h"
#include "ThreePointCircle.h"

#include <wx/colordlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <cmath>
#include <iterator>

namespace {
// The dialog below shows the satellite altitude in kilometres above this radius, while satDistance
// holds metres from the centre; the code converts between the two with this constant.
constexpr double kEquatorialRadiusKm = 6378.137;

// A point that a three-point curve may be fitted through: a real point that is neither a line
// break nor a circle record.
bool IsPlainPoint(const MapPoint& record)
{
    return record.IsRealPoint() && record.type != MapPointType::Break &&
           record.type != MapPointType::Circle;
}

// The last three records of a list, oldest first; false when it holds fewer.
bool LastThree(const Pointry& list, MapPoint out[3])
{
    // The size check must come first, because std::prev would otherwise step before the start of
    // the list.
    if (list.size() < 3)
        return false;
    // Starts at the third record from the end, so out[0] gets the oldest record and out[2] the
    // newest.
    auto it = std::prev(list.end(), 3);
    for (int i = 0; i < 3; ++i, ++it)
        out[i] = *it;
    return true;
}

// Takes off the three newest records one at a time through the frame's TakeLast, newest first.
void DropLastThree(MainFrame& frame, Pointry& list)
{
    for (int i = 0; i < 3; ++i)
        frame.TakeLast(list);
}

// The order is longitude as x and latitude as y, which matches VertexOf reading position.y as
// latitude and position.x as longitude.
MapXY PositionOf(const MapPoint& record) { return {record.lon, record.lat}; }

// A copy of the oldest record at another position.
MapPoint VertexOf(const MapPoint& oldest, double lat, double lon, bool keepLabel)
{
    // Copying keeps every other field of the oldest record, so each curve vertex takes on its type
    // and the rest; only the position and possibly the label differ.
    MapPoint vertex = oldest;
    vertex.lat = lat;
    vertex.lon = lon;
    // Without keepLabel the copy is left unlabelled, so a label is not repeated along every vertex
    // of the curve.
    if (!keepLabel)
        vertex.label.clear();
    return vertex;
}

// Every method refuses three points that no circle passes through alike.
void LogNoCircle()
{
    // The full reason goes to the error log, and a short form goes to the status bar.
    wxLogError("The three points lie on one straight line, or two of them are equal: no circle "
               "passes through them.");
    wxLogStatus("No circle through the three points.");
}
} // namespace

// Keeps three things in step: the stored colour, the toolbar swatch and the default colour that
// new trace records take.
void MainFrame::SetTraceColour(const wxColour& colour)
{
    traceColour = colour;
    // The swatch pointer is checked because it can be null, for instance before the toolbar
    // exists.
    if (colourSwatch) {
        colourSwatch->SetBackgroundColour(traceColour);
        // Refresh makes the new background show at once.
        colourSwatch->Refresh();
    }
    traceList.defaultColour = traceColour;
}

// ---- Point editing

void MainFrame::OnTraceColour(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(wxEmptyString);
    // The fields' current text is stored before the modal dialog runs.
    TransferDataFromWindow();
    wxColourData data;
    data.SetColour(traceColour);
    // Opens the dialog with its full custom-colour section showing.
    data.SetChooseFull(true);
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SetTraceColour(dialog.GetColourData().GetColour());
    wxLogStatus("Changed Colour");
}

void MainFrame::OnLabelNew(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(wxEmptyString);
    TransferDataFromWindow();
    // The dialog starts at the current position; in sync mode an OK only moves that position and
    // adds no trace point.
    LabelDlg dialog(this, wxID_ANY, "New Map Point");
    dialog.latitude = currentLat;
    dialog.longitude = currentLon;
    dialog.locationListPath = lastPath;
    const bool sync = programMode == SyncMode;
    dialog.syncPointMode = sync;
    int answer;
    {
        // The inner block limits the HelpTopicScope to the ShowModal call, so help points at this
        // dialog only while it is open.
        HelpTopicScope topic(helpTopic, sync ? HelpTopic::SyncPoint : HelpTopic::NewMapPoint);
        answer = dialog.ShowModal();
    }
    if (answer == wxID_OK) {
        // The chosen location-list path is kept for the next dialog, in every mode.
        lastPath = dialog.locationListPath;
        FrameChange change(*this);
        currentLat = dialog.latitude;
        currentLon = dialog.longitude;
        if (!sync) {
            // A point entered by its coordinates gets no contour altitude, whatever the Contour
            // field holds.
            contourValue = NoAltitude;
            AddMapPoint(dialog.label, dialog.isMarker ? MapPointType::Marked : MapPointType::Vertex);
            // A new point makes any redo history stale, so it is emptied.
            EmptyList(redoList);
        }
        TransferDataToWindow();
        DrawPanels();
        wxLogStatus("New Map Point");
        return;
    }
    TransferDataToWindow();
}

void MainFrame::OnLabelLast(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(wxEmptyString);
    TransferDataFromWindow();
    // There is nothing to label in sync mode, right after a break while newLine is set, or on an
    // empty list.
    if (programMode == SyncMode || newLine || traceList.empty())
        return;
    // Taken as a copy because the record is removed from the list further down.
    const MapPoint last = traceList.back();
    if (!last.IsRealPoint() || last.type == MapPointType::Break)
        return;
    currentLat = last.lat;
    currentLon = last.lon;
    // The position and altitude that AddMapPoint uses below are set to the last point's, so the
    // labelled copy is re-created at the same place and altitude.
    contourValue = last.alt;
    // The image record is replaced with its point only when it is that
    // point's pixel twin; otherwise the two lists would drift apart.
    const bool twin = programMode == TraceMode && !imagePointList.empty() &&
                      ThreePoint::IsPixelTwin(last, imagePointList.back(), syncSettings);
    MapPoint shown = last;
    if (twin) {
        shown = imagePointList.back();
        // A pixel twin stores pixel x in lon and pixel y in lat; truncation gives the whole pixel,
        // so 12.7 becomes 12.
        currentX = static_cast<int>(std::trunc(shown.lon));
        currentY = static_cast<int>(std::trunc(shown.lat));
    }
    TransferDataToWindow();

    LabelDlg dialog(this, wxID_ANY, "Label Last Point");
    dialog.labelLastMode = true;
    dialog.latitude = currentLat;
    dialog.longitude = currentLon;
    dialog.label = shown.label;
    dialog.isMarker = shown.type == MapPointType::Marked;
    int answer;
    {
        HelpTopicScope topic(helpTopic, HelpTopic::LabelLastPoint);
        answer = dialog.ShowModal();
    }
    if (answer != wxID_OK)
        return;
    FrameChange change(*this);
    // linePointCount is saved here and restored after the remove and re-add, so the labelled copy
    // counts as the same point of the line.
    const int pointCount = linePointCount;
    TakeLast(traceList);
    // The image twin is removed too, so both lists lose one record each.
    if (twin)
        TakeLast(imagePointList);
    AddMapPoint(dialog.label, dialog.isMarker ? MapPointType::Marked : MapPointType::Vertex);
    CountTraceEdit(EditCount::Rewritten); // the last point replaced by its labelled copy
    linePointCount = pointCount;
    EmptyList(redoList);
    TransferDataToWindow();
    DrawPanels();
    wxLogStatus("Added Label");
}

void MainFrame::OnPolygon(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(wxEmptyString);
    // Needs a line in progress whose start is a real position and a Contour value that
    // CheckContour accepts; the negated comparison also refuses a NaN start.
    if (programMode == SyncMode || newLine || !(lineStartLat > RealPointMinLat) || !CheckContour())
        return;
    FrameChange change(*this);
    // Closing the polygon adds a vertex back at the line's start and then ends the line with a
    // break.
    currentLat = lineStartLat;
    currentLon = lineStartLon;
    contourValue = NoAltitude;
    // Only trace mode reads the Contour field; in the other modes the closing vertex has no
    // altitude.
    if (programMode == TraceMode)
        ReadContourAltitude();
    AddMapPoint(wxEmptyString, MapPointType::Vertex);
    EmptyList(redoList);
    traceList.AddBreak();
    // The image list gets a matching break only in trace mode.
    if (programMode == TraceMode)
        imagePointList.AddBreak();
    newLine = true;
    linePointCount = 0;
    DrawPanels();
    TransferDataToWindow();
    wxLogStatus("Closed Polygon");
}

void MainFrame::OnLabelWaypoints(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(wxEmptyString);
    // The check state of the menu item decides whether waypoint labels are drawn; without an edit
    // menu they are off.
    waypointLabels = editMenu && editMenu->IsChecked(ID_MENU_WAYPOINT_LABELS);
    DrawPanels();
}

void MainFrame::OnAMGPoint(wxCommandEvent& WXUNUSED(event))
{
    AMGEntryDlg dialog(this, wxID_ANY, "Enter AMG Coordinates");
    dialog.singlePoint = true;
    int answer;
    {
        HelpTopicScope topic(helpTopic, HelpTopic::AMGEntry);
        answer = dialog.ShowModal();
    }
    if (answer != wxID_OK || dialog.result != 1)
        return;
    FrameChange change(*this);
    currentLat = dialog.latitude;
    currentLon = dialog.longitude;
    // In sync mode the entered coordinates only move the current position.
    if (programMode != SyncMode) {
        contourValue = NoAltitude;
        AddMapPoint(wxEmptyString, MapPointType::Vertex);
        EmptyList(redoList);
    }
    TransferDataToWindow();
    DrawPanels();
}

// ---- Distance circles

void MainFrame::OnDistanceCircle(wxCommandEvent& WXUNUSED(event))
{
    wxLogStatus(wxEmptyString);
    // Refused before the dialog opens when the Contour value is not accepted.
    if (!CheckContour())
        return;
    CircleDialog dialog(this, wxID_ANY, _("Add Distance Circle"));
    // After the current position has moved, propose an unlabelled circle there.
    if (circleSettings.latitude != currentLat || circleSettings.longitude != currentLon) {
        circleSettings.latitude = currentLat;
        circleSettings.longitude = currentLon;
        circleSettings.label.clear();
    }
    dialog.settings = circleSettings;
    dialog.viewpointLatitude = currentLat;
    dialog.viewpointLongitude = currentLon;
    dialog.locationListPath = lastPath;
    dialog.currentList = &traceList;
    dialog.showLineWidth = false;
    dialog.viewpointLabel = "Last Location";

    // The altitude is read before the dialog opens, so the circle takes the Contour value as it
    // stood when the command was chosen.
    contourValue = NoAltitude;
    if (programMode == TraceMode)
        ReadContourAltitude();
    const double altitude = contourValue;

    int answer;
    {
        HelpTopicScope topic(helpTopic, HelpTopic::DistanceCircle);
        answer = dialog.ShowModal();
    }
    if (answer != wxID_OK)
        return;
    // The dialog's settings are kept even when the radius is then refused, so they are proposed
    // again next time.
    circleSettings = dialog.settings;
    lastPath = dialog.locationListPath;
    // A radius of zero, a negative radius or a NaN radius draws nothing.
    if (!(circleSettings.radius > 0))
        return;

    FrameChange change(*this);
    const double lat = circleSettings.latitude, lon = circleSettings.longitude;
    currentLat = lat;
    currentLon = lon;
    // The circle's colour stays the trace colour for the points that follow.
    SetTraceColour(circleSettings.colour);
    circleRadius = circleSettings.radius;
    circleRadials = circleSettings.includeRadials;
    circleSpacing = circleSettings.radialSpacing;

    // With labelAtCentre the circle record gets no label; a separate marked point at the centre,
    // set between breaks, carries it so it is joined to neither the circle nor the radials.
    if (circleSettings.labelAtCentre) {
        traceList.AddCircle(lat, lon, circleRadius, traceColour, wxEmptyString, altitude,
                            AltitudeMode::Absolute);
        if (!circleSettings.label.empty()) {
            traceList.AddBreak();
            traceList.push_back(MapPoint(lat, lon, NoAltitude, MapPointType::Marked,
                                         circleSettings.label, traceColour,
                                         AltitudeMode::Absolute));
            traceList.AddBreak();
        }
    } else {
        traceList.AddCircle(lat, lon, circleRadius, traceColour, circleSettings.label, altitude,
                            AltitudeMode::Absolute);
    }
    // This break ends the circle, so neither the radials nor the next point are connected to it.
    traceList.AddBreak();
    if (circleRadials)
        traceList.AddRadials(lat, lon, circleRadius, circleSpacing, traceColour, NoAltitude);

    // In trace mode the image list is rebuilt from the trace list, and the current pixel follows
    // the centre only when the sync settings are valid.
    if (programMode == TraceMode) {
        RebuildImagePoints();
        currentLat = lat;
        currentLon = lon;
        if (syncSettings.valid) {
            const wxPoint pixel = syncSettings.LatLongToImage(lat, lon);
            currentX = pixel.x;
            currentY = pixel.y;
        }
    }
    TransferDataToWindow();
    // The next point starts a new line instead of joining the circle.
    newLine = true;
    CountTraceEdit(EditCount::Appended);
    EmptyList(redoList);
    DrawPanels();
    wxLogStatus("Drew a Circle");
}

// ---- Three-point circles and arcs

void MainFrame::OnTriangleCircle(wxCommandEvent& WXUNUSED(event)) { ThreePointCurve(false); }

void MainFrame::OnTriangleArc(wxCommandEvent& WXUNUSED(event)) { ThreePointCurve(true); }

void MainFrame::ThreePointCurve(bool arc)
{
    wxLogStatus(wxEmptyString);
    // Runs only when the current line holds exactly three points, which is the same count the
    // toolbar uses to enable the tool.
    if (linePointCount != 3 || newLine)
        return;
    MapPoint points[3];
    // All three newest records must be plain points; if a break or a circle is among them, the
    // command ends without a message.
    if (!LastThree(traceList, points) || !IsPlainPoint(points[0]) || !IsPlainPoint(points[1]) ||
        !IsPlainPoint(points[2]))
        return;
    // The value is -1 on cancel, 0 for the trace image, 1 for the globe and 2 for the satellite
    // view.
    const int method = ChooseCircleMethod(arc);
    if (method == -1) {
        wxLogStatus("User cancelled");
        return;
    }
    FrameChange change(*this);
    // Each method returns false with the lists left as they were.
    bool drawn = true;
    if (method == 1)
        drawn = ThreePointCircleOnGlobe(arc);
    else if (method == 2)
        drawn = ThreePointCircleOnSatView(arc);
    else
        drawn = ThreePointCircleOnImage(arc);
    if (!drawn)
        return; // the lists are as they were, the line goes on
    EmptyList(redoList);
    // Both lists get a break so the curve is not joined to the next point.
    imagePointList.AddBreak();
    traceList.AddBreak();
    CountTraceEdit(EditCount::Rewritten); // the curve replaced the three points
    newLine = true;
    linePointCount = 0;
    // A vertex on the globe can lie beyond 180 degrees east: the field shows
    // the position as every other command does.
    currentLon = WrapLongitude(currentLon);
    TransferDataToWindow();
    DrawPanels();
    wxLogStatus(arc ? "Three Point Arc done." : "Three Point Circle done.");
}

int MainFrame::ChooseCircleMethod(bool arc)
{
    // The entries follow the method numbers that ThreePointCurve tests: image, then globe, then
    // satellite.
    const wxString circleChoices[3] = {"Circle on Trace Image", "Circle on Globe (distance circle)",
                                       "Circle from satellite viewpoint"};
    const wxString arcChoices[3] = {"Circular Arc on Trace Image",
                                    "Circular Arc on Globe (distance circle)",
                                    "Circular Arc from satellite viewpoint"};
    const wxString* choices = arc ? arcChoices : circleChoices;
    // Map-Only mode has no trace image: only the globe and the satellite.
    const int skipped = programMode == MapOnlyMode ? 1 : 0;
    RadioChoiceDlg dialog(this, 3 - skipped, choices + skipped,
                          arc ? "Add Three point Circular Arc:" : "Add Three point Circle:",
                          arc ? "Where does the curve look like the Arc of a Circle?"
                              : "Where does the curve look like a perfect Circle?");
    dialog.selection = 0;
    int answer;
    {
        HelpTopicScope topic(helpTopic, HelpTopic::ThreePointCircle);
        answer = dialog.ShowModal();
    }
    if (answer != wxID_OK)
        return -1;
    return dialog.selection + skipped;
}

bool MainFrame::ThreePointCircleOnImage(bool arc)
{
    // The same three points are read from the two lists, oldest first.
    MapPoint trace[3], image[3];
    // Only real pixel twins of the three points can be fitted on the image.
    bool twins = LastThree(traceList, trace) && LastThree(imagePointList, image);
    for (int i = 0; twins && i < 3; ++i)
        twins = ThreePoint::IsPixelTwin(trace[i], image[i], syncSettings);
    if (!twins) {
        wxLogError("The last three points have no pixels on the Trace Image: the curve cannot be "
                   "fitted on the image.");
        wxLogStatus("No pixels for the three points.");
        return false;
    }
    ThreePoint::Curve curve;
    // The fit uses the image records' pixel coordinates, not the trace positions.
    if (!ThreePoint::PlaneCurve(MapPointToXY(image[0]), MapPointToXY(image[1]),
                                MapPointToXY(image[2]), arc, ThreePoint::Plane::Image, curve)) {
        LogNoCircle();
        return false;
    }
    // The three records are removed from both lists only after the fit has succeeded.
    DropLastThree(*this, traceList);
    DropLastThree(*this, imagePointList);

    // Re-appends an original point to both lists, so an end of the arc keeps that point's exact
    // pixel and position.
    auto appendEnd = [&](int i) {
        imagePointList.push_back(image[i]);
        traceList.push_back(trace[i]);
    };
    // The curve decides which original point comes first; with Ends::None no original point is
    // re-added, and the first vertex carries the oldest point's label instead.
    if (curve.ends == ThreePoint::Ends::OldestFirst)
        appendEnd(0);
    else if (curve.ends == ThreePoint::Ends::NewestFirst)
        appendEnd(2);
    bool first = true;
    for (const MapXY& pixel : curve.vertices) {
        const bool keepLabel = first && curve.ends == ThreePoint::Ends::None;
        first = false;
        // Whole pixels are used for the bounds test and the position lookup, while the image
        // record keeps the unrounded pixel.
        const wxPoint whole(static_cast<int>(std::trunc(pixel.x)),
                            static_cast<int>(std::trunc(pixel.y)));
        // BreakCoord is left in place when the pixel lies off the image, so the test below fails
        // and a break is written instead.
        currentLat = currentLon = BreakCoord;
        if (PixelOnImage(whole.x, whole.y))
            syncSettings.ImageToLatLong(whole, currentLat, currentLon);
        if (currentLat > RealPointMinLat && currentLon > RealPointMinLat) {
            imagePointList.push_back(VertexOf(image[0], pixel.y, pixel.x, keepLabel));
            traceList.push_back(VertexOf(trace[0], currentLat, currentLon, keepLabel));
        } else {
            // A pixel without a position: the curve is broken there.
            imagePointList.AddBreak();
            traceList.AddBreak();
        }
    }
    if (curve.ends == ThreePoint::Ends::OldestFirst)
        appendEnd(2);
    else if (curve.ends == ThreePoint::Ends::NewestFirst)
        appendEnd(0);
    // Both lists end with a matching break.
    traceList.AddBreak();
    imagePointList.AddBreak();
    return true;
}

// Replaces O, M and N at the end of the trace list by the curve through them.
void MainFrame::AppendTraceCurve(const MapPoint points[3], const ThreePoint::Curve& curve)
{
    // Only the trace list is edited here; in trace mode the image list is then rebuilt from it.
    DropLastThree(*this, traceList);
    if (curve.ends == ThreePoint::Ends::OldestFirst)
        traceList.push_back(points[0]);
    else if (curve.ends == ThreePoint::Ends::NewestFirst)
        traceList.push_back(points[2]);
    // Every vertex copies the oldest point's fields but never its label.
    for (const MapXY& position : curve.vertices)
        traceList.push_back(VertexOf(points[0], position.y, position.x, false));
    if (curve.ends == ThreePoint::Ends::OldestFirst)
        traceList.push_back(points[2]);
    else if (curve.ends == ThreePoint::Ends::NewestFirst)
        traceList.push_back(points[0]);
    traceList.AddBreak();
    if (programMode == TraceMode)
        RebuildImagePoints();
}

bool MainFrame::ThreePointCircleOnGlobe(bool arc)
{
    MapPoint points[3];
    // Only trace positions are used, so this method works without a trace image.
    if (!LastThree(traceList, points))
        return false;
    ThreePoint::GlobeCurve curve;
    if (!ThreePoint::SphereCurve(PositionOf(points[0]), PositionOf(points[1]),
                                 PositionOf(points[2]), arc, curve)) {
        LogNoCircle();
        return false;
    }
    AppendTraceCurve(points, curve);
    return true;
}

bool MainFrame::ThreePointCircleOnSatView(bool arc)
{
    MapPoint points[3];
    if (!LastThree(traceList, points))
        return false;
    // Refused before a viewpoint is asked for: no view makes a circle of them.
    if (ThreePoint::TwoAtOnePlace(PositionOf(points[0]), PositionOf(points[1]),
                                  PositionOf(points[2]))) {
        LogNoCircle();
        return false;
    }
    GlobeViewDlg dialog(this, wxID_ANY, "Satellite View Location");
    dialog.latitude = satLat;
    dialog.longitude = satLon;
    // For example, a satDistance of 7378137 shows as 1000 km, and 1000 km entered gives back
    // 7378137.
    dialog.altitude = satDistance / 1000 - kEquatorialRadiusKm;
    int answer;
    {
        HelpTopicScope topic(helpTopic, HelpTopic::SatelliteView);
        answer = dialog.ShowModal();
    }
    if (answer != wxID_OK) {
        wxLogStatus("User cancelled");
        return false;
    }
    // The chosen viewpoint is stored before the fit, so it is proposed again next time even when
    // the fit fails.
    satLat = dialog.latitude;
    satLon = dialog.longitude;
    satDistance = (dialog.altitude + kEquatorialRadiusKm) * 1000;
    // The world model is set to the chosen viewpoint, and SatViewCurve fits the curve as seen from
    // there.
    CWorld world;
    world.SetView(satLat, satLon, satDistance);

    ThreePoint::Curve curve;
    switch (ThreePoint::SatViewCurve(world, PositionOf(points[0]), PositionOf(points[1]),
                                     PositionOf(points[2]), arc, curve)) {
    // At least one of the three points cannot be seen from the viewpoint, and the lists are left
    // unchanged.
    case ThreePoint::SatResult::NotVisible:
        wxLogError("One or more of the selected points are not visible from specified Satellite "
                   "location.");
        wxLogStatus("Points not visible to satellite.");
        return false;
    case ThreePoint::SatResult::NoCircle:
        LogNoCircle();
        return false;
    case ThreePoint::SatResult::Done:
        break;
    }
    AppendTraceCurve(points, curve);
    return true;
}

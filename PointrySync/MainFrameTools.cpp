// Point editing, distance circles and three-point circles and arcs.
#include "MainFrame.h"

// Not built yet: point editing.
void MainFrame::OnTraceColour(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnLabelNew(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnLabelLast(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnPolygon(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnLabelWaypoints(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnAMGPoint(wxCommandEvent& WXUNUSED(event)) {}

// Not built yet: distance circles.
void MainFrame::OnDistanceCircle(wxCommandEvent& WXUNUSED(event)) {}

// Not built yet: three-point circles and arcs.
void MainFrame::OnTriangleCircle(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnTriangleArc(wxCommandEvent& WXUNUSED(event)) {}
int MainFrame::ChooseCircleMethod(bool WXUNUSED(arc)) { return -1; }
void MainFrame::ThreePointCircleOnImage(bool WXUNUSED(arc)) {}
void MainFrame::ThreePointCircleOnGlobe(bool WXUNUSED(arc)) {}
bool MainFrame::ThreePointCircleOnSatView(bool WXUNUSED(arc)) { return false; }

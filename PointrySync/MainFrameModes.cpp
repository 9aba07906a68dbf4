// Program modes, the unsaved-data checks and tracing on the two panels.
#include "MainFrame.h"

#include "pwxFileCommon.h"

#include <wx/log.h>

void MainFrame::ClearTraceData()
{
    traceList.Clear();
    imagePointList.Clear();
    newLine = true;
    hasTracePoints = false;
    traceModified = false;
    redoList.clear();
    undoFloor = traceList.size();
}

bool MainFrame::OKtoOverwritePoints()
{
    if (traceList.empty() || !traceModified)
        return true;
    const int answer = psFileCommon::AskSaveOrDiscard(this, "Trace Point List ");
    if (answer == wxID_CANCEL) {
        wxLogStatus("Action cancelled");
        return false;
    }
    // A chosen save that did not happen keeps the points: the caller stops.
    if (answer == wxID_YES)
        return DoSavePoints();
    return true;
}

// Not built yet: the unsaved-sync question (asked in Sync mode only).
bool MainFrame::OKtoOverwriteSettings() { return true; }

// Not built yet: mode changes and new projects.
void MainFrame::DoModeChange(int WXUNUSED(newMode)) {}
void MainFrame::OnModeChange(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnFileNewSync(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnFileNewTrace(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnFileNewMapOnly(wxCommandEvent& WXUNUSED(event)) {}

// Not built yet: tracing.
void MainFrame::OnMapMouse(wxMouseEvent& event) { event.Skip(); }
void MainFrame::OnImageMouse(wxMouseEvent& event) { event.Skip(); }
void MainFrame::OnBreakTrace(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::AddPointAtPixel(const wxString& WXUNUSED(label)) {}
void MainFrame::AddMapPoint(const wxString& WXUNUSED(label), int WXUNUSED(type)) {}
void MainFrame::RebuildImagePoints() {}

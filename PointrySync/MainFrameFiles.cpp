// Undo and redo, and the point-list file commands.
#include "MainFrame.h"

#include "ProgramInfo.h"
#include "pwxFileCommon.h"

#include <wx/filehistory.h>
#include <wx/log.h>

bool MainFrame::CanUndo() const
{
    if (programMode == SyncMode)
        return !syncPoints.empty();
    return traceList.size() > undoFloor;
}

// Not built yet: undo and redo.
void MainFrame::OnUndo(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnRedo(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnUndoContour(wxCommandEvent& WXUNUSED(event)) {}

// Not built yet: point-list files. Until then nothing is loaded or saved.
void MainFrame::OnFileOpen(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnRecentPoints(wxCommandEvent& WXUNUSED(event)) {}
int MainFrame::AskAppendOrReplace() { return wxID_CANCEL; }
bool MainFrame::DoLoadPoints(const wxString& WXUNUSED(path), bool WXUNUSED(append)) { return false; }
void MainFrame::OnFileSave(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnClearPoints(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnDelRecent(wxCommandEvent& WXUNUSED(event)) {}

bool MainFrame::DoSavePoints()
{
    if (traceList.empty())
        return false;
    // x.pointry and x.pointry.txt both offer x.
    wxString path = psFileCommon::GetFileName(traceList.fileName);
    path = psFileCommon::RemoveExtension(path, wxEmptyString);
    path = psFileCommon::RemoveExtension(path, ".pointry");
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, PointListSaveWildcard, lastPath, path, ext,
                                    PointListSaveTitle) != wxID_OK)
        return false;
    const wxString header = "//GIS map data file created by " + Program().title + " \n";
    if (!traceList.SaveData(path, header))
        return false; // the writer has reported why
    if (pointsHistory)
        pointsHistory->AddFileToHistory(path);
    traceModified = false;
    redoList.Clear();
    undoFloor = traceList.size();
    wxLogStatus("Saved Trace Point List");
    return true;
}

// Undo and redo, and the point-list file commands.
#include "MainFrame.h"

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
bool MainFrame::DoSavePoints() { return false; }
void MainFrame::OnClearPoints(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnDelRecent(wxCommandEvent& WXUNUSED(event)) {}

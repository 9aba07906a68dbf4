// Panel export and the online version check.
#include "MainFrame.h"

// Not built yet: panel export.
void MainFrame::OnSaveMap(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnSaveImage(wxCommandEvent& WXUNUSED(event)) {}

// Not built yet: the online version check.
void MainFrame::OnCheckUpdate(wxCommandEvent& WXUNUSED(event)) {}

// Panel export and the online version check.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "CheckUpdatesCurl.h"
#include "HeldErrors.h"
#include "PlatformServices.h"
#include "PlotPanel.h"
#include "ProgramInfo.h"
#include "FileChoosers.h"

#include <wx/log.h>
#include <wx/msgdlg.h>

namespace {
// Asks for a picture file in the folder and writes the panel's buffer to it
// (a failure is told by the panel). The chooser's overwrite question is about
// the name that is written (".png" added to an extension without a picture type).
void ExportPanel(wxWindow* parent, PlotPanel* panel, wxString& folder, const wxString& saved)
{
    wxLogStatus("");
    wxString path, ext;
    if (psFileCommon::ChooseOutFile(parent, PictureSaveWildcard, folder, path, ext,
                                    PictureSaveTitle, PictureSavePath) != wxID_OK)
        return;
    bool written = false;
    if (panel) {
        AppBusyCursorScope busy(parent, BusyStatus("Saving", path));
        written = panel->SaveImage(path);
    }
    wxLogStatus(written ? saved : wxString());
}
} // namespace

void MainFrame::OnSaveMap(wxCommandEvent& event)
{
    ExportPanel(this, mapPanel, imagePath, "Map View Saved");
    event.Skip();
}

void MainFrame::OnSaveImage(wxCommandEvent& event)
{
    ExportPanel(this, imagePanel, imagePath, "Image View Saved");
    event.Skip();
}

void MainFrame::OnCheckUpdate(wxCommandEvent& event)
{
    wxLogStatus("");
    const ProgramInfo& program = Program();
    wxString published;
    bool found = false;
    wxString failure;
    {
        AppBusyCursorScope busy;
        HeldErrors held;
        found = CheckUpdates::GetVersion(program.appName, published);
        failure = held.Release();
    }
    const CheckUpdates::Verdict verdict =
        found ? CheckUpdates::CompareVersions(published, program.version)
              : CheckUpdates::Verdict::NotANumber;
    if (verdict == CheckUpdates::Verdict::NotANumber) {
        wxLogMessage("No updates found.");
        // The cause last: the log box shows the last record as its text.
        if (!failure.empty())
            wxLogError("%s", failure);
    } else if (verdict == CheckUpdates::Verdict::UpToDate) {
        wxLogMessage("%s is up to date.", program.appName);
    } else {
        const wxString text = wxString::Format(
            "A newer version of %s (%s) is available.\n\nDo you want to go online to download "
            "it?\n",
            program.appName, published);
        wxMessageDialog offer(this, text, "Update Available", wxYES_NO);
        if (offer.ShowModal() == wxID_YES) {
            BrowserLauncher* browser = InstalledBrowserLauncher();
            if (browser && !browser->OpenUrl(program.downloadUrl))
                wxLogError("Failed to open link in browser:\n%s\n", program.downloadUrl);
        }
    }
    event.Skip();
}

// Help, About, notifications and the preferences file.
#include "MainFrame.h"

#include "AboutDialog.h"
#include "PlatformServices.h"
#include "Preferences.h"
#include "ProgramInfo.h"
#include "FileChoosers.h"

#include <wx/log.h>
#include <wx/statusbr.h>

namespace {
// The section, or the book's contents page when the book cannot show it.
void ShowHelpSection(int section)
{
    HelpService* help = InstalledHelpService();
    // When the book cannot show the section, the contents page (section -1) is asked for instead;
    // with no help service installed nothing is shown.
    if (help && !help->DisplaySection(section))
        help->DisplaySection(-1);
}
} // namespace

// Empties only field 0 and does nothing before the status bar exists; every help and About handler
// calls it first.
void MainFrame::ClearStatusText()
{
    if (statusBar)
        statusBar->SetStatusText(wxEmptyString, 0);
}

void MainFrame::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    ClearStatusText();
    const ProgramInfo& program = Program();
    AboutDialog about(this, program.appName, program.title, program.copyright);
    about.ShowModal();
}

void MainFrame::OnHelpMain(wxCommandEvent& WXUNUSED(event))
{
    ClearStatusText();
    ShowHelpSection(HelpTopic::MainPage);
}

void MainFrame::OnLicence(wxCommandEvent& WXUNUSED(event))
{
    ClearStatusText();
    ShowHelpSection(HelpTopic::LicencePage);
}

// The event's int picks the topic: 1 and 2 come from a dialog's picker and take precedence over
// the frame's helpTopic, which is used only for other values.
void MainFrame::OnHelpContext(wxCommandEvent& event)
{
    ClearStatusText();
    int section = helpTopic;
    if (event.GetInt() == 1) {
        section = HelpTopic::MajorCity; // a dialog's major-city picker is open
    } else if (event.GetInt() == 2) {
        section = HelpTopic::LocationFile; // a dialog's location-file picker is open
    } else if (section < HelpTopic::None || section > HelpTopic::SatelliteView) {
        wxLogError("Unknown Help Topic %i.", section);
        return;
    } else if (section == HelpTopic::None) {
        if (HelpService* help = InstalledHelpService())
            help->DisplayContents();
        return;
    }
    ShowHelpSection(section);
}

// The notification service gets the program's name, the message, the flags and
// kNoticeTimeoutSeconds; the fallback runs only when there is no service or Notify returns false.
void MainFrame::DoNotify(const wxString& message, int flags)
{
    // A desktop without a notification service shows nothing: a warning
    // then comes as a box, an information notice is dropped.
    if (notification &&
        notification->Notify(Program().appName, message, flags, kNoticeTimeoutSeconds, this))
        return;
    // Only a flag exactly equal to wxICON_WARNING is logged, so a warning combined with other
    // flags is dropped as well.
    if (flags == wxICON_WARNING)
        wxLogWarning("%s", message);
}

bool MainFrame::LoadPreferences()
{
    std::unique_ptr<wxFileConfig> config = OpenPreferences();
    if (!config)
        return false;
    const wxFileName file = PreferencesFile();
    // The three folders are read only when the preferences file exists; a missing key keeps the
    // folder's current value.
    if (file.IsOk() && file.FileExists()) {
        for (auto [key, folder] : {std::pair<const char*, wxString*>{"INIT/LAST_PATH", &lastPath},
                                   {"INIT/SET_PATH", &settingsPath},
                                   {"INIT/IMAGE_PATH", &imagePath}})
            *folder = config->Read(key, *folder);
        psFileCommon::ExistingStartDirsInTime({&lastPath, &settingsPath, &imagePath});
    }
    return false;
}

// Each failing step warns with its own code and stops: E4 when the preferences cannot be opened,
// E3 for a bad file name, E2 when the folder is missing, E1 when writing fails.
void MainFrame::SavePreferences()
{
    std::unique_ptr<wxFileConfig> config = OpenPreferences();
    if (!config) {
        DoNotify("Unable to save preferences. (E4)", wxICON_WARNING);
        return;
    }
    const wxFileName file = PreferencesFile();
    if (!file.IsOk()) {
        DoNotify("Unable to save preferences. (E3)", wxICON_WARNING);
        return;
    }
    const wxString folder = file.GetPath();
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT);
    // Mkdir's result is ignored, and this second check decides whether the folder is there.
    if (!wxFileName::DirExists(folder)) {
        DoNotify("Unable to save preferences. (E2)", wxICON_WARNING);
        return;
    }
    if (!config->Write("INIT/LAST_PATH", lastPath)) {
        DoNotify("Unable to save preferences. (E1)", wxICON_WARNING);
        return;
    }
    // Only the first Write is checked; these two are not.
    config->Write("INIT/SET_PATH", settingsPath);
    config->Write("INIT/IMAGE_PATH", imagePath);
    wxString reason;
    // WritePreferences may fill in a reason, and a non-empty reason is added on its own line under
    // the warning.
    if (!WritePreferences(*config, &reason))
        DoNotify("Unable to save preferences. (E1)" + (reason.empty() ? reason : "\n" + reason),
                 wxICON_WARNING);
}

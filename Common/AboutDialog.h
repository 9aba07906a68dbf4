#pragma once
// The About box, also shown at start-up as a splash screen that closes
// itself after one second.
#include <wx/dialog.h>
#include <wx/string.h>

class TransparentStaticText;
class wxButton;
class wxImagePanel;
class wxTimer;
class wxTimerEvent;

// The maker's web address shown in the box.
extern const char* const kMakerWebAddress;

// "  Build: " with the platform this program was built for, "-unicode" and
// the processor architecture ("  Build: Linux-GTK-unicode-x64").
wxString AboutBuildLine();

class AboutDialog : public wxDialog
{
public:
    AboutDialog(wxWindow* parent, const wxString& appName, const wxString& fullTitle,
                const wxString& copyright);
    ~AboutDialog() override;

    // In: true makes the dialog the splash (no OK button, ends after 1000 ms).
    bool splash;
    wxString buildLine;
    wxString fullTitle;
    wxString copyright;
    // Runs only in splash mode; deleted when it fires or with the dialog.
    wxTimer* timer;

    wxImagePanel* imagePanel = nullptr;
    TransparentStaticText* titleText = nullptr;
    TransparentStaticText* buildText = nullptr;
    TransparentStaticText* copyrightText = nullptr;
    wxButton* okButton = nullptr;

    // Milliseconds the splash stays up.
    static constexpr int kSplashMilliseconds = 1000;

private:
    void CreateControls();
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnShow(wxShowEvent& event);

    wxDECLARE_EVENT_TABLE();
};

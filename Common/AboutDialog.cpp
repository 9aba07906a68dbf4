#include "AboutDialog.h"

#include "DialogCommon.h"
#include "Resources.h"
#include "TransparentStaticText.h"
#include "wxImagePanel.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/platinfo.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/timer.h>

// The maker's web host is a build setting (POINTRY_MAKER_HOST).
const char* const kMakerWebAddress = POINTRY_MAKER_HOST;

namespace {
// The same id goes to the timer and to the EVT_TIMER entry, so OnTimer receives only this timer's
// events.
const wxWindowID ID_ABOUT_TIMER = NewDialogControlId("AboutDialog");

// The program's platform as the toolkit reports it: operating system and
// toolkit port ("Linux-GTK").
wxString BuildPlatform()
{
    const wxPlatformInfo& info = wxPlatformInfo::Get();
    // The short port name is upper-cased and joined to the operating system's name with a dash.
    wxString port = wxPlatformInfo::GetPortIdShortName(info.GetPortId(), false).Upper();
    return info.GetOperatingSystemIdName() + "-" + port;
}

// The architecture comes from compiler macros. A processor none of them match falls back to the
// toolkit's bitness name.
wxString BuildArchitecture()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#else
    return wxPlatformInfo::Get().GetBitnessName();
#endif
}

wxFont AboutFont(int points, wxFontWeight weight)
{
    // Every label in the box uses this family, style and face with no underline; only the size and
    // weight change.
    return wxFont(wxFontInfo(points)
                      .Family(wxFONTFAMILY_SWISS)
                      .Style(wxFONTSTYLE_NORMAL)
                      .Weight(weight)
                      .Underlined(false)
                      .FaceName("MS Sans Serif"));
}

TransparentStaticText* AddLabel(wxWindow* parent, wxSizer* sizer, const wxString& text,
                                const wxColour& colour, const wxFont& font, int flags, int border)
{
    // Labels are created with wxTRANSPARENT_WINDOW on the picture panel, and each gets its own
    // font and colour before it joins the sizer.
    auto* label = new TransparentStaticText(parent, wxID_ANY, text, wxDefaultPosition,
                                            wxDefaultSize, wxTRANSPARENT_WINDOW, "staticText");
    label->SetFont(font);
    label->SetForegroundColour(colour);
    sizer->Add(label, 0, flags, border);
    return label;
}
} // namespace

wxString AboutBuildLine()
{
#if wxUSE_UNICODE
    // The encoding tag follows wxUSE_UNICODE: "-unicode" or "-ansi".
    const wxString encoding = "-unicode";
#else
    const wxString encoding = "-ansi";
#endif
    return "  Build: " + BuildPlatform() + encoding + "-" + BuildArchitecture();
}

wxBEGIN_EVENT_TABLE(AboutDialog, wxDialog) EVT_INIT_DIALOG(AboutDialog::OnInitDialog)
    EVT_TIMER(ID_ABOUT_TIMER, AboutDialog::OnTimer) EVT_SHOW(AboutDialog::OnShow)
        wxEND_EVENT_TABLE()

            AboutDialog::AboutDialog(wxWindow* parent, const wxString& appName,
                                     const wxString& title, const wxString& copyrightLine)
{
    // The window is created without a title. SetTitle comes after the controls exist, so
    // FitDialogToTitle works on the final title text.
    CreateDialogWindow(this, parent, wxEmptyString);
    // Stays false for the plain About box. A caller sets it before showing, and only OnInitDialog
    // reads it.
    splash = false;
    buildLine = AboutBuildLine();
    fullTitle = title;
    copyright = copyrightLine;
    CreateControls();
    SetTitle("About " + appName + "...");
    FitDialogToTitle(this);
    // The dialog owns this timer. It is started only in splash mode.
    timer = new wxTimer(this, ID_ABOUT_TIMER);
}

AboutDialog::~AboutDialog()
{
    // OnTimer sets the pointer to null after deleting the timer, so this delete finds either a
    // live timer or null.
    delete timer;
    timer = nullptr;
}

void AboutDialog::CreateControls()
{
    auto* dialogSizer = new wxBoxSizer(wxHORIZONTAL);
    // Every visible control is a child of imagePanel rather than the dialog, so it draws over the
    // panel's bitmap.
    imagePanel = new wxImagePanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  _("ImagePanel"));
    dialogSizer->Add(imagePanel, 1, wxEXPAND, 0);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    // Two columns: the icon beside the title and build lines, then the logo beside the maker
    // lines.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    panelSizer->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxRIGHT, 10);

    auto* icon = new wxStaticBitmap(imagePanel, wxID_ANY, LoadResourceBitmap("programiconbmp"));
    icon->SetMinSize(wxSize(32, 32));
    grid->Add(icon, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 15);

    auto* heading = new wxBoxSizer(wxVERTICAL);
    grid->Add(heading, 0, wxALL, 10);
    titleText = AddLabel(imagePanel, heading, fullTitle, wxColour(255, 255, 0),
                         AboutFont(10, wxFONTWEIGHT_BOLD), wxTOP, 5);
    buildText = AddLabel(imagePanel, heading, buildLine, wxColour(200, 200, 0),
                         AboutFont(6, wxFONTWEIGHT_NORMAL), wxTOP, 4);

    auto* logo = new wxStaticBitmap(imagePanel, wxID_ANY, LoadResourceBitmap("zephant"));
    logo->SetMinSize(wxSize(60, 62));
    grid->Add(logo, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 20);

    auto* maker = new wxBoxSizer(wxVERTICAL);
    grid->Add(maker, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 15);
    const wxColour makerColour(0, 128, 255);
    const wxFont makerFont = AboutFont(8, wxFONTWEIGHT_NORMAL);
    AddLabel(imagePanel, maker, "by PELLOMAR SOFTWARE", makerColour, makerFont, wxBOTTOM, 5);
    AddLabel(imagePanel, maker, kMakerWebAddress, makerColour, makerFont, wxBOTTOM, 5);
    copyrightText = AddLabel(imagePanel, maker, copyright, makerColour, makerFont, 0, 0);

    auto* buttons = new wxStdDialogButtonSizer;
    // With wxID_OK and an empty label, wxWidgets gives the button its stock OK text.
    okButton = new wxButton(imagePanel, wxID_OK, wxEmptyString);
    buttons->AddButton(okButton);
    buttons->Realize();
    panelSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);

    // The background bitmap is scaled to fill the panel at whatever size layout gives it.
    imagePanel->SetBitmap(LoadResourceBitmap("aboutback"));
    imagePanel->SetScaleToFit(true);

    // The panel's own sizer is laid out and fitted first, so dialogSizer sees the panel at its
    // fitted size.
    imagePanel->SetSizer(panelSizer);
    imagePanel->Layout();
    panelSizer->Fit(imagePanel);
    // Not centred here: the splash centres itself on the screen.
    FinishDialogLayout(this, dialogSizer, false);
}

void AboutDialog::OnInitDialog(wxInitDialogEvent& event)
{
    // Only the splash changes anything here. A plain About box keeps its OK button and never
    // starts the timer.
    if (splash) {
        okButton->Hide(); // its place stays empty
        CentreOnScreen(wxBOTH);
        // An earlier splash's OnTimer may already have deleted the timer, so it is made again for
        // this showing.
        if (!timer)
            timer = new wxTimer(this, ID_ABOUT_TIMER);
        // StartOnce fires once, kSplashMilliseconds (1000 ms) after this point.
        timer->StartOnce(kSplashMilliseconds);
    }
    // Skipping lets wxWidgets' default init-dialog handling run as well.
    event.Skip();
}

void AboutDialog::OnTimer(wxTimerEvent& event)
{
    // The timer is deleted inside its own handler, and the pointer is cleared so the destructor
    // and OnShow see it gone.
    if (timer) {
        timer->Stop();
        delete timer;
        timer = nullptr;
    }
    // Closed some other way in the meantime: nothing left to end.
    if (IsModal())
        EndModal(wxID_OK);
    event.Skip();
}

void AboutDialog::OnShow(wxShowEvent& event)
{
    // A splash closed early must not fire later.
    if (!event.IsShown() && timer)
        timer->Stop();
    event.Skip();
}

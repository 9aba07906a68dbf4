// The main window's toolbar: program mode, the tracing tools, the trace
// colour swatch, the "Contour:" field and the finalize button.
#include "MainFrame.h"

#include "DialogCommon.h"
#include "NativeToolkit.h"
#include "ProgramInfo.h"
#include "Resources.h"
#include "ToolBarOverflow.h"
#include "ToolkitFocus.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
struct ToolSpec
{
    const wxWindowID* id;
    const char* picture;
    const char* label;
    const char* shortHelp;
    const char* longHelp;
};

// A tool whose picture is missing is left out, silently.
void AddPictureTool(wxToolBar* bar, const ToolSpec& tool)
{
    const wxBitmap bitmap = LoadResourceBitmap(tool.picture);
    if (!bitmap.IsOk())
        return;
    bar->AddTool(*tool.id, tool.label, bitmap, wxNullBitmap, wxITEM_NORMAL, tool.shortHelp,
                 tool.longHelp, nullptr);
}

void AddPictureTools(wxToolBar* bar, std::initializer_list<ToolSpec> tools)
{
    for (const ToolSpec& tool : tools)
        AddPictureTool(bar, tool);
}

// GTK opens a choice's list over the choice with the current item aligned to
// it, and scrolls the items above away when that reaches the top of the
// screen; a list of one column opens below (or above) the choice, whole.
void OpenListBelow(wxChoice* choice)
{
#ifdef __WXGTK3__
    if (choice->GetHandle())
        native::gtk_combo_box_set_wrap_width(choice->GetHandle(), 1);
#else
    (void)choice;
#endif
}
} // namespace

void MainFrame::BuildToolBar()
{
    toolBar = CreateToolBar(wxTB_DEFAULT_STYLE, wxID_ANY, "toolbar");

    toolBar->AddSeparator();
    modeLabel = new wxStaticText(toolBar, wxID_ANY, "Program mode: ");
    toolBar->AddControl(modeLabel, wxEmptyString);
    wxArrayString modes;
    for (const char* name : ProgramModeNames)
        modes.Add(name);
    modeChoice = new wxChoice(toolBar, ID_MODE_CHOICE, wxDefaultPosition, wxDefaultSize, modes);
    modeChoice->SetSelection(programMode);
    OpenListBelow(modeChoice);
    toolBar->AddControl(modeChoice, "Program Mode");
    toolBar->AddSeparator();

    AddPictureTool(toolBar, {&ID_TOOL_COLOUR, "TOOLCOLOUR", "Trace Colour", "Change Trace Colour",
                             "Change Trace Colour"});
    colourSwatch = new wxStaticText(toolBar, wxID_ANY, " ", wxDefaultPosition, wxSize(30, -1),
                                    wxBORDER_SUNKEN | wxALIGN_CENTRE_HORIZONTAL);
    colourSwatch->SetBackgroundColour(traceColour);
    toolBar->AddControl(colourSwatch, "Current Trace Colour");
    AddPictureTools(toolBar,
                    {
                        {&ID_TOOL_BREAK, "TOOLBREAK", "End Current Line", "End Current Line",
                         "End current trace line so next point is not connected"},
                        {&ID_TOOL_UNDO, "TOOLUNDO", "Undo", "Undo Trace/Sync", "Undo the last Edit"},
                        {&ID_TOOL_REDO, "TOOLREDO", "Redo", "Redo Trace/Sync", "Redo the Undo"},
                        {&ID_TOOL_REMOVE, "TOOLREMOVE", "Clear All Points", "Clear All Points",
                         "Clear all current trace data"},
                    });
    toolBar->AddSeparator();
    AddPictureTools(toolBar,
                    {
                        {&ID_TOOL_POLYGON, "TOOLPOLYGON", "Close Polygon", "Close Polygon",
                         "Make current trace line into a closed Polygon"},
                        {&ID_TOOL_CIRCLE, "TOOLCIRCLE", "Distance Circle", "Distance Circle",
                         "Add a circle contour of specified centre and radius"},
                        {&ID_TOOL_TRICIRCLE, "TOOLTRICIRCLE", "Three point Circle",
                         "Three point Circle",
                         "Add a full circle on Image panel using last three points"},
                        {&ID_TOOL_TRIARC, "TOOLTRIARC", "Three point Arc", "Three point Arc",
                         "Add an arc of a circle on Image panel using last three points"},
                    });
    toolBar->AddSeparator();
    AddPictureTools(toolBar,
                    {
                        {&ID_TOOL_LABELPREV, "TOOLLABELPREV", "Label Last Point", "Label Last Point",
                         "Add a text label to the last point"},
                        {&ID_TOOL_LABEL, "TOOLLABEL", "New Map Point", "New Map Point",
                         "Add a new map point specifying lat,long and optional label"},
                    });
    toolBar->AddSeparator();

    contourLabel = new wxStaticText(toolBar, wxID_ANY, _("Contour:"));
    toolBar->AddControl(contourLabel, wxEmptyString);
    // Read as text (an empty field is no altitude), typed as a number.
    contourField = new wxTextCtrl(toolBar, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, NumberFieldValidator(NumberFields::Contour));
    const int contourWidth =
        contourField->GetSizeFromTextSize(contourField->GetTextExtent("3333.0000")).x;
    contourField->SetMinSize(wxSize(std::max(50, contourWidth), -1));
    contourField->SetSize(contourField->GetMinSize());
    toolBar->AddControl(contourField, wxEmptyString);
    toolBar->AddSeparator();
    toolBar->AddSeparator();

    // Bold from its creation: GTK applies a font set later only at its next
    // style update, and measures the button with the old one until then
    // (the window's minimum then left no room for it).
    finalizeButton = new wxButton;
    finalizeButton->SetFont(BoldFontOf(toolBar));
    finalizeButton->Create(toolBar, ID_BUTTON_FINALIZE, _("Finalize Sync Settings"),
                           wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    PadExactFitButton(finalizeButton);
    finalizeButton->SetSize(finalizeButton->GetMinSize());
    toolBar->AddControl(finalizeButton, wxEmptyString);
    toolBar->AddSeparator();

    toolBar->Realize();
    toolBar->Show();
    KeepOverflowArrowPlaced(toolBar);
    GiveControlsOverflowEntries();
}

void MainFrame::GiveControlsOverflowEntries()
{
    // The mode choice needs none: it comes first, and GTK leaves it out only
    // of a window under about 300 pixels wide, hardly wider than the menu bar.
    GiveOverflowEntry(contourField, ContourEntry());
    GiveOverflowEntry(finalizeButton);
}

OverflowEntry MainFrame::ContourEntry()
{
    OverflowEntry contour;
    contour.label = [this] {
        const wxString value = contourField->GetValue();
        return value.empty() ? _("Contour:") : _("Contour:") + " " + value;
    };
    contour.picked = [this] { AskContour(); };
    return contour;
}

void MainFrame::AskContour()
{
    wxTextEntryDialog ask(this, _("Contour:"), Program().appName, contourField->GetValue());
    if (ask.ShowModal() == wxID_OK)
        contourField->SetValue(ask.GetValue());
}

void MainFrame::OnUpdateToolBar(wxUpdateUIEvent& event)
{
    const wxWindowID id = event.GetId();
    const bool sync = programMode == SyncMode;
    bool enable;
    if (id == ID_MODE_CHOICE)
        enable = true;
    else if (id == ID_TOOL_COLOUR || id == ID_TOOL_CIRCLE || id == ID_TOOL_LABEL)
        enable = !sync;
    else if (id == ID_TOOL_REMOVE)
        enable = !sync && hasTracePoints();
    else if (id == ID_TOOL_BREAK || id == ID_TOOL_LABELPREV)
        enable = !sync && hasTracePoints() && !newLine;
    else if (id == ID_TOOL_UNDO)
        enable = CanUndo();
    else if (id == ID_TOOL_REDO)
        enable = sync ? !syncRedo.empty() : !redoList.empty();
    else if (id == ID_TOOL_POLYGON)
        enable = !sync && !newLine && lineStartLat > -900;
    else if (id == ID_TOOL_TRICIRCLE || id == ID_TOOL_TRIARC)
        enable = !sync && linePointCount == 3;
    else {
        event.Skip();
        return;
    }
    toolBar->EnableTool(id, enable);
}

bool MainFrame::TabInToolBar(const wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB || !focusWatch ||
        (event.GetModifiers() != wxMOD_NONE && event.GetModifiers() != wxMOD_SHIFT))
        return false;
    wxWindow* const order[] = {modeChoice, contourField, finalizeButton};
    const int count = int(std::size(order));
    // A native part of the choice may hold the focus.
    const int at = focusWatch->FocusInWatched()
                       ? 0
                       : int(std::find(std::begin(order), std::end(order), wxWindow::FindFocus()) -
                             std::begin(order));
    if (at < 0 || at >= count)
        return false;
    const int step = event.ShiftDown() ? -1 : 1;
    for (int next = at + step; next >= 0 && next < count; next += step) {
        wxWindow* control = order[next];
        if (control && OnToolBarNow(control) && control->IsEnabled()) {
            control->SetFocus();
            return true;
        }
    }
    return false;
}

// The main window's content: menus, toolbar, status bar and the splitter
// with the world-map side on the left and the image side on the right.
#include "MainFrame.h"

#include "DialogCommon.h"
#include "ModalFocusReturn.h"
#include "Resources.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/valnum.h>

#include <algorithm>
#include <initializer_list>
#include <functional>

namespace {
// Room around a side's group box, button row and map panel.
constexpr int kSideMargin = 10;

// Zoom and arrow buttons: at least 15 x 15 pixels, and never smaller than
// GTK needs to show their label or picture whole.
void SetPanelButtonMinSize(wxButton* button)
{
    button->SetMinSize(wxDefaultSize);
    const wxSize best = button->GetBestSize();
    button->SetMinSize(wxSize(std::max(15, best.x), std::max(15, best.y)));
}

wxButton* PanelButton(wxWindow* parent, wxWindowID id, const wxString& label)
{
    // Exact fit: GTK would otherwise widen each to its default button width.
    wxButton* button =
        new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    SetPanelButtonMinSize(button);
    return button;
}

wxButton* ArrowButton(wxWindow* parent, wxWindowID id, const char* picture)
{
    wxButton* button = PanelButton(parent, id, wxEmptyString);
    const wxBitmap bitmap = LoadResourceBitmap(picture);
    if (bitmap.IsOk()) {
        button->SetBitmapLabel(bitmap);
        SetPanelButtonMinSize(button);
    }
    return button;
}

// An empty number field moving its value through the validator.
wxTextCtrl* NumberField(wxWindow* parent, const wxValidator& validator, long style = 0)
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                          validator);
}

// The members that receive one side's zoom and arrow buttons.
struct ButtonRow
{
    wxButton *&zoomIn, *&zoomOut, *&left, *&up, *&down, *&right;
};

// The ids of one side's buttons: "+", "-" and the first of the four arrows
// (left, up, down, right follow one another).
struct SideIds
{
    wxWindowID zoomIn, zoomOut, firstArrow;
};

// "+", "-" and the four arrows; the arrows stand 20 pixels off the zoom buttons.
wxBoxSizer* BuildButtonRow(wxWindow* parent, const SideIds& ids, const ButtonRow& row)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    row.zoomIn = PanelButton(parent, ids.zoomIn, "+");
    row.zoomOut = PanelButton(parent, ids.zoomOut, "-");
    row.left = ArrowButton(parent, ids.firstArrow, "left");
    row.up = ArrowButton(parent, ids.firstArrow + 1, "up");
    row.down = ArrowButton(parent, ids.firstArrow + 2, "down");
    row.right = ArrowButton(parent, ids.firstArrow + 3, "right");
    sizer->Add(row.zoomIn, 0, 0, 5);
    sizer->Add(row.zoomOut, 0, 0, 5);
    sizer->Add(row.left, 0, wxLEFT, 20);
    sizer->Add(row.up, 0, 0, 5);
    sizer->Add(row.down, 0, 0, 5);
    sizer->Add(row.right, 0, 0, 5);
    return sizer;
}

// One side of the splitter: a panel with the captioned group box (its
// controls added by fillBox), the button row and the map panel that makeMap
// creates on the side, at least 400 x 400 pixels.
wxPanel* BuildSide(wxWindow* splitter, const wxString& caption, const SideIds& ids,
                   const ButtonRow& row, const std::function<void(wxStaticBoxSizer*)>& fillBox,
                   const std::function<wxWindow*(wxPanel*)>& makeMap)
{
    wxPanel* side = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
    wxBoxSizer* sizerA = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizerB = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = new wxStaticBoxSizer(wxHORIZONTAL, side, caption);
    fillBox(box);
    sizerB->Add(box, 1, wxEXPAND, 5);
    sizerB->Add(BuildButtonRow(side, ids, row), 0, wxEXPAND | wxTOP, 10);
    sizerA->Add(sizerB, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kSideMargin);
    wxWindow* map = makeMap(side);
    map->SetWindowStyle(wxBORDER_SUNKEN);
    map->SetMinSize(wxSize(400, 400));
    sizerA->Add(map, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kSideMargin);
    side->SetSizer(sizerA);
    side->Layout();
    sizerA->Fit(side);
    return side;
}
} // namespace

void MainFrame::SizeCoordinateFields()
{
    // The widest values whole (a longitude, an int pixel, a large sync-point
    // count), never below 70 pixels.
    for (wxTextCtrl* field : {latField, lonField})
        FitFieldToText(field, "-359.999999", 0, 70);
    for (wxTextCtrl* field : {xField, yField})
        FitFieldToText(field, "-2147483648", 0, 70);
    FitFieldToText(syncCountField, "8888", 0, 20);
    // GTK gives a hidden field less height than a shown one: the count field,
    // hidden outside Sync mode, keeps the height of the shown fields.
    syncCountField->SetMinSize(wxSize(syncCountField->GetMinSize().x, latField->GetBestSize().y));
    // The add-point button has room for the label of every mode.
    const wxString label = addSyncPointButton->GetLabel();
    int buttonWidth = 0;
    for (const char* text : {"Add Sync Point", "Add Trace Point"}) {
        addSyncPointButton->SetLabel(text);
        PadExactFitButton(addSyncPointButton, buttonWidth);
        buttonWidth = addSyncPointButton->GetMinSize().x;
    }
    addSyncPointButton->SetLabel(label);
}

namespace {
// The part of the window's screen that the desktop's panels leave free.
wxRect WorkAreaOf(const wxWindow* window) { return wxDisplay(window).GetClientArea(); }

// The width of the coordinates (line 0) or of the sync controls (line 1).
int WorldLineWidth(wxSizer* row, size_t line)
{
    return row->GetItem(line)->GetSizer()->GetMinSize().x;
}
} // namespace

void MainFrame::ArrangeWorldRow(int lines)
{
    auto* coordinates = static_cast<wxBoxSizer*>(worldRow->GetItem(size_t(0))->GetSizer());
    const int orientation = lines == 1 ? wxHORIZONTAL : wxVERTICAL;
    const int buttonOrientation = lines == 3 ? wxVERTICAL : wxHORIZONTAL;
    if (worldRow->GetOrientation() == orientation &&
        coordinates->GetOrientation() == buttonOrientation)
        return;
    worldRow->SetOrientation(orientation);
    // On a line of their own the sync controls and the button stand a
    // little lower.
    wxSizerItem* syncLine = worldRow->GetItem(size_t(1));
    syncLine->SetFlag(lines == 1 ? wxALIGN_CENTER_VERTICAL | wxRIGHT : wxTOP | wxRIGHT);
    syncLine->SetBorder(lines == 1 ? 5 : 4);
    coordinates->SetOrientation(buttonOrientation);
    wxSizerItem* button = coordinates->GetItem(addSyncPointButton);
    button->SetFlag(lines == 3 ? wxTOP | wxLEFT : wxALIGN_CENTER_VERTICAL | wxLEFT);
    button->SetBorder(lines == 3 ? 10 : 5);
    if (lines == 3) // under the latitude label
        button->SetBorder(10);
}

void MainFrame::ArrangeWorldRowForWidth()
{
    auto* coordinates = worldRow->GetItem(size_t(0))->GetSizer();
    const int position = coordinates->GetItem(size_t(0))->GetSizer()->GetMinSize().x;
    const int button = coordinates->GetItem(addSyncPointButton)->GetMinSizeWithBorder().x;
    const int sync = WorldLineWidth(worldRow, 1);
    const int room = mapSidePanel->GetClientSize().x - 2 * kSideMargin - worldRowFrame;
    if (room >= position + button + sync)
        ArrangeWorldRow(1);
    else if (room >= std::max(position + button, sync))
        ArrangeWorldRow(2);
    else
        ArrangeWorldRow(3);
}

void MainFrame::OnMapSideSize(wxSizeEvent& event)
{
    ArrangeWorldRowForWidth();
    event.Skip();
}

void MainFrame::FitMinimumSize()
{
    // Each side at its narrowest: the world row on two lines.
    ArrangeWorldRow(2);
    worldRowFrame = worldRow->GetMinSize().x -
                    std::max(WorldLineWidth(worldRow, 0), WorldLineWidth(worldRow, 1));
    int sideWidth = 0;
    int sideHeight = 0;
    for (wxPanel* side : {mapSidePanel, imageSidePanel}) {
        side->SetMinSize(wxDefaultSize);
        side->InvalidateBestSize();
        const wxSize least = side->GetBestSize();
        // The splitter keeps each pane at least this wide.
        side->SetMinSize(least);
        sideWidth = std::max(sideWidth, least.x);
        sideHeight = std::max(sideHeight, least.y);
    }
    // A screen narrower than both sides (800 pixels): the panels get less
    // than their width, and each side keeps only the room of its controls
    // (the world row on three lines), so that the sash can stand where each
    // mode puts it and every control stays whole.
    const int sash = splitter->GetSashSize() + 2 * splitter->GetBorderSize();
    if (2 * sideWidth + sash > WorkAreaOf(this).width) {
        ArrangeWorldRow(3);
        for (wxPanel* side : {mapSidePanel, imageSidePanel}) {
            wxWindow* map = side == mapSidePanel ? static_cast<wxWindow*>(mapPanel)
                                                 : static_cast<wxWindow*>(imagePanel);
            const wxSize panelLeast = map->GetMinSize();
            map->SetMinSize(wxSize(0, panelLeast.y));
            side->SetMinSize(wxDefaultSize);
            side->InvalidateBestSize();
            const int controls = side->GetBestSize().x;
            map->SetMinSize(panelLeast);
            side->SetMinSize(wxSize(controls, side->GetMinSize().y));
        }
        sideWidth = std::max(mapSidePanel->GetMinSize().x, imageSidePanel->GetMinSize().x);
        ArrangeWorldRow(2);
    }
    // The middle of the window, where Sync and Trace modes put the sash,
    // leaves both sides whole.
    splitter->SetMinSize(wxSize(2 * sideWidth + sash, sideHeight));
    // The toolbar whole in every mode: measured with each mode's controls.
    int toolBarWidth = 0;
    if (toolBar) {
        for (int mode : {int(SyncMode), int(TraceMode), programMode}) {
            ShowSyncControls(mode == SyncMode);
            ShowTraceControls(mode == TraceMode);
            toolBar->InvalidateBestSize();
            toolBarWidth = std::max(toolBarWidth, toolBar->GetBestSize().x);
        }
    }
    const wxSize least = GetSizer()->GetMinSize();
    minimumClientSize = wxSize(std::max(least.x, toolBarWidth), least.y);
    KeepMinimumSize();
    ArrangeWorldRowForWidth();
    mapSidePanel->Layout();
}


void MainFrame::KeepMinimumSize()
{
    if (minimumClientSize == wxDefaultSize || IsMaximized())
        return;
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return; // not laid out yet
    wxSize minimum = minimumClientSize + (GetSize() - client);
    // Never more than the work area: on a small screen the panels get less.
    const wxSize area = WorkAreaOf(this).GetSize();
    minimum.DecTo(area);
    if (GetMinSize() != minimum)
        SetMinSize(minimum);
    wxSize size = GetSize();
    if (size.x < minimum.x || size.y < minimum.y) {
        size.IncTo(minimum);
        SetSize(size);
    }
    // The toolkit may learn the window manager's title bar only after placing
    // the window, and grow it by that (un-maximised on a small screen: 6
    // pixels taller than the screen), and the user may drag it taller: back
    // inside the work area, once for each such size. Not while a border drag
    // goes on: the window manager gives the window the sizes of the drag
    // then and overrides any other (the window ended off the screen, the
    // toolkit believing the size asked for), so once the user lets go.
    if (size.y > area.y) {
        if (size != tallSizeFitted) {
            if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) {
                if (!tallFitTimer.IsRunning())
                    tallFitTimer.StartOnce(100);
            } else {
                tallSizeFitted = size;
                FitIntoWorkAreaHeight();
            }
        }
    } else {
        tallSizeFitted = wxDefaultSize;
    }
}

void MainFrame::FitIntoWorkAreaHeight()
{
    if (IsMaximized())
        return;
    const wxRect area = WorkAreaOf(this);
    wxRect rect = GetRect();
    rect.height = std::min(rect.height, area.height);
    // Where the user put it sideways; up only as far as needed.
    rect.y = std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height));
    SetSize(rect);
}

void MainFrame::PlaceOnWorkArea()
{
    if (IsMaximized())
        return;
    const wxRect area = WorkAreaOf(this);
    wxSize size = GetSize();
    size.DecTo(area.GetSize());
    SetSize(wxRect(area.GetPosition() + (area.GetSize() - size) / 2, size));
}

void MainFrame::BuildContent()
{
    SetMenuBar(BuildMenuBar());
    BuildToolBar();

    statusBar = new wxStatusBar(this, ID_STATUSBAR, wxSTB_DEFAULT_STYLE);
    const int widths[4] = {-1, 200, 200, 200};
    const int styles[4] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    statusBar->SetFieldsCount(4, widths);
    statusBar->SetStatusStyles(4, styles);
    SetStatusBar(statusBar);

    wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
    splitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxDefaultSize, wxSP_3D);
    splitter->SetSashGravity(1.0);
    splitter->SetMinimumPaneSize(300);

    // ---- World-map side
    const auto fillWorldBox = [this](wxStaticBoxSizer* box) {
        wxStaticBox* parent = box->GetStaticBox();
        // The position on the globe that the dialogs' coordinate fields take.
        latLabel = new wxStaticText(parent, wxID_ANY, "Latitude:");
        latField = NumberField(parent, NumberFieldValidator(&currentLat, NumberFields::Latitude));
        lonLabel = new wxStaticText(parent, wxID_ANY, "Longitude:");
        lonField = NumberField(parent, NumberFieldValidator(&currentLon, NumberFields::Longitude));
        addSyncPointButton = new wxButton(parent, ID_BUTTON_ADD_SYNC, "Add Sync Point",
                                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        syncCountLabel = new wxStaticText(parent, ID_SYNC_COUNT_LABEL, "Sync Points:");
        syncCountField = new wxTextCtrl(parent, ID_SYNC_COUNT, "0", wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY | wxTE_CENTRE,
                                        wxIntegerValidator<size_t>(&syncPointCount));
        loadListButton = new wxButton(parent, ID_BUTTON_LOAD_LIST, _("Load List"));
        saveListButton = new wxButton(parent, ID_BUTTON_SAVE_LIST, _("Save List"));
        const int keepSpace = wxRESERVE_SPACE_EVEN_IF_HIDDEN;
        wxBoxSizer* coordinates = new wxBoxSizer(wxHORIZONTAL);
        wxBoxSizer* position = new wxBoxSizer(wxHORIZONTAL);
        position->Add(latLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        position->Add(latField, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 0);
        position->Add(lonLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        position->Add(lonField, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        coordinates->Add(position, 0, wxALIGN_CENTER_VERTICAL);
        coordinates->Add(addSyncPointButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        wxBoxSizer* syncControls = new wxBoxSizer(wxHORIZONTAL);
        syncControls->Add(syncCountLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | keepSpace, 10);
        syncControls->Add(syncCountField, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | keepSpace, 10);
        syncControls->Add(loadListButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | keepSpace, 10);
        syncControls->Add(saveListButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | keepSpace, 10);
        // Room between the last control of a line and the box's frame.
        box->Add(coordinates, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        box->Add(syncControls, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        worldRow = box;
    };
    mapSidePanel = BuildSide(
        splitter, "World Coordinates:", {ID_MAP_ZOOMIN, ID_MAP_ZOOMOUT, ID_MAP_LEFT},
        {mapZoomInButton, mapZoomOutButton, mapLeftButton, mapUpButton, mapDownButton,
         mapRightButton},
        fillWorldBox, [this](wxPanel* side) { return mapPanel = new FlatMap(side); });

    // ---- Image side
    const auto fillImageBox = [this](wxStaticBoxSizer* box) {
        wxStaticBox* parent = box->GetStaticBox();
        xLabel = new wxStaticText(parent, wxID_ANY, "X Position:");
        xField = NumberField(parent, NumberFieldValidator(&currentX, NumberFields::PixelX),
                             wxTE_READONLY);
        yLabel = new wxStaticText(parent, wxID_ANY, "Y Position:");
        yField = NumberField(parent, NumberFieldValidator(&currentY, NumberFields::PixelY),
                             wxTE_READONLY);
        box->Add(xLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        box->Add(xField, 0, wxALIGN_CENTER_VERTICAL, 0);
        box->Add(yLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        box->Add(yField, 0, wxALIGN_CENTER_VERTICAL, 0);
    };
    imageSidePanel = BuildSide(
        splitter, "Image Coordinates:", {ID_IMAGE_ZOOMIN, ID_IMAGE_ZOOMOUT, ID_IMAGE_LEFT},
        {imageZoomInButton, imageZoomOutButton, imageLeftButton, imageUpButton,
         imageDownButton, imageRightButton},
        fillImageBox, [this](wxPanel* side) { return imagePanel = new ImageMap(side); });

    splitter->SplitVertically(mapSidePanel, imageSidePanel, 0);
    frameSizer->Add(splitter, 1, wxEXPAND, 5);

    SizeCoordinateFields();

    // Fonts: bold zoom buttons and group captions.
    const wxFont boldButton = BoldFontOf(mapZoomInButton);
    for (wxButton* button :
         {mapZoomInButton, mapZoomOutButton, imageZoomInButton, imageZoomOutButton}) {
        button->SetFont(boldButton);
        SetPanelButtonMinSize(button);
    }
    for (wxWindow* label : {static_cast<wxWindow*>(latLabel), static_cast<wxWindow*>(xLabel)})
        SetBoldCaption(wxStaticCast(label->GetParent(), wxStaticBox));

    SetSizer(frameSizer);
    Layout();
    frameSizer->Fit(this);
    Centre(wxBOTH);

    const auto onMap = [this](wxMouseEvent& event) { OnMapMouse(event); };
    const auto onImage = [this](wxMouseEvent& event) { OnImageMouse(event); };
    // GTK gives the second of two quick presses at one place as a double
    // click only: it is a press like the first (the next point of a trace).
    for (const auto& press :
         {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DCLICK}) {
        mapPanel->Bind(press, onMap);
        imagePanel->Bind(press, onImage);
    }
    // What the screen shows of each panel, for the presses on it.
    for (PlotPanel* panel : std::initializer_list<PlotPanel*>{mapPanel, imagePanel})
        panel->Bind(wxEVT_PAINT, [this, panel](wxPaintEvent& event) {
            event.Skip();
            ShownSize(panel) = panel->BufferFitsClient() ? panel->GetClientSize() : wxSize();
        });
    mapPanel->SetCursor(wxCursor(wxCURSOR_CROSS));
    imagePanel->SetCursor(wxCursor(wxCURSOR_CROSS));

    mapSidePanel->Bind(wxEVT_SIZE, &MainFrame::OnMapSideSize, this);

    ShowSyncControls(programMode == SyncMode);
    ShowTraceControls(programMode == TraceMode);
    FitMinimumSize();
    Layout();
    Fit();
    PlaceOnWorkArea();
}

void MainFrame::FocusField(wxTextCtrl* field)
{
    if (!field || !field->IsEnabled())
        return;
    focusReturn->Placed(field);
    field->SetFocus();
    field->SelectAll();
}

void MainFrame::SelectReturnedField(wxWindow* focused)
{
    for (wxTextCtrl* field : {latField, lonField, contourField})
        if (field && focused == field && field->IsEditable()) {
            field->SelectAll();
            return;
        }
}

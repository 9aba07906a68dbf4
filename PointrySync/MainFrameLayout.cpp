// The main window's content: menus, toolbar, status bar and the splitter
// with the world-map side on the left and the image side on the right.
#include "MainFrame.h"

#include "DialogCommon.h"
#include "Resources.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/valnum.h>

#include <algorithm>

namespace {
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

struct ButtonRow
{
    wxButton *zoomIn, *zoomOut, *left, *up, *down, *right;
};

// "+", "-" and the four arrows; the arrows stand 20 pixels off the zoom buttons.
wxBoxSizer* BuildButtonRow(wxWindow* parent, wxWindowID firstArrow, wxWindowID zoomIn,
                           wxWindowID zoomOut, ButtonRow& row)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    row.zoomIn = PanelButton(parent, zoomIn, "+");
    row.zoomOut = PanelButton(parent, zoomOut, "-");
    row.left = ArrowButton(parent, firstArrow, "left");
    row.up = ArrowButton(parent, firstArrow + 1, "up");
    row.down = ArrowButton(parent, firstArrow + 2, "down");
    row.right = ArrowButton(parent, firstArrow + 3, "right");
    sizer->Add(row.zoomIn, 0, 0, 5);
    sizer->Add(row.zoomOut, 0, 0, 5);
    sizer->Add(row.left, 0, wxLEFT, 20);
    sizer->Add(row.up, 0, 0, 5);
    sizer->Add(row.down, 0, 0, 5);
    sizer->Add(row.right, 0, 0, 5);
    return sizer;
}

// The width of a field that shows this text whole, at least minimum pixels.
wxSize FieldSize(wxTextCtrl* field, const wxString& sample, int minimum)
{
    const int width = field->GetSizeFromTextSize(field->GetTextExtent(sample)).x;
    return wxSize(std::max(minimum, width), -1);
}
} // namespace

void MainFrame::SizeCoordinateFields()
{
    // The coordinate values shown whole, never below 70 pixels.
    for (wxTextCtrl* field : {latField, lonField, xField, yField})
        field->SetMinSize(FieldSize(field, "333.00000", 70));
    syncCountField->SetMinSize(FieldSize(syncCountField, "88", 20));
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
    mapSidePanel = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
    wxBoxSizer* mapSizerA = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* mapSizerB = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* worldBox = new wxStaticBoxSizer(wxHORIZONTAL, mapSidePanel, "World Coordinates:");
    wxStaticBox* worldBoxWindow = worldBox->GetStaticBox();
    latLabel = new wxStaticText(worldBoxWindow, wxID_ANY, "Latitude:");
    latField = new wxTextCtrl(worldBoxWindow, wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, 0,
                              NumberFieldValidator(&currentLat, 6, NumberFieldValidator::NoTrailingZeroes,
                                                   "Latitude"));
    lonLabel = new wxStaticText(worldBoxWindow, wxID_ANY, "Longitude:");
    lonField = new wxTextCtrl(worldBoxWindow, wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, 0,
                              NumberFieldValidator(&currentLon, 6, NumberFieldValidator::NoTrailingZeroes,
                                                   "Longitude"));
    addSyncPointButton = new wxButton(worldBoxWindow, ID_BUTTON_ADD_SYNC, "Add Sync Point",
                                      wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    syncCountLabel = new wxStaticText(worldBoxWindow, ID_SYNC_COUNT_LABEL, "Sync Points:");
    syncCountField = new wxTextCtrl(worldBoxWindow, ID_SYNC_COUNT, "0", wxDefaultPosition,
                                    wxDefaultSize, wxTE_READONLY | wxTE_CENTRE,
                                    wxIntegerValidator<size_t>(&syncPointCount));
    loadListButton = new wxButton(worldBoxWindow, ID_BUTTON_LOAD_LIST, _("Load List"));
    saveListButton = new wxButton(worldBoxWindow, ID_BUTTON_SAVE_LIST, _("Save List"));
    const int keepSpace = wxRESERVE_SPACE_EVEN_IF_HIDDEN;
    worldBox->Add(latLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    worldBox->Add(latField, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 0);
    worldBox->Add(lonLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    worldBox->Add(lonField, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    worldBox->Add(addSyncPointButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    worldBox->Add(syncCountLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | keepSpace, 10);
    worldBox->Add(syncCountField, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | keepSpace, 10);
    worldBox->Add(loadListButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | keepSpace, 10);
    worldBox->Add(saveListButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | keepSpace, 10);
    mapSizerB->Add(worldBox, 1, wxEXPAND, 5);
    ButtonRow mapRow;
    wxBoxSizer* mapButtons = BuildButtonRow(mapSidePanel, ID_MAP_LEFT, ID_MAP_ZOOMIN, ID_MAP_ZOOMOUT, mapRow);
    mapZoomInButton = mapRow.zoomIn;
    mapZoomOutButton = mapRow.zoomOut;
    mapLeftButton = mapRow.left;
    mapUpButton = mapRow.up;
    mapDownButton = mapRow.down;
    mapRightButton = mapRow.right;
    mapSizerB->Add(mapButtons, 0, wxEXPAND | wxTOP, 10);
    mapSizerA->Add(mapSizerB, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    mapPanel = new FlatMap(mapSidePanel);
    mapPanel->SetWindowStyle(wxBORDER_SUNKEN);
    mapPanel->SetMinSize(wxSize(400, 400));
    mapSizerA->Add(mapPanel, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    mapSidePanel->SetSizer(mapSizerA);
    mapSidePanel->Layout();
    mapSizerA->Fit(mapSidePanel);

    // ---- Image side
    imageSidePanel = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
    wxBoxSizer* imageSizerA = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* imageSizerB = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* imageBox =
        new wxStaticBoxSizer(wxHORIZONTAL, imageSidePanel, "Image Coordinates:");
    wxStaticBox* imageBoxWindow = imageBox->GetStaticBox();
    xLabel = new wxStaticText(imageBoxWindow, wxID_ANY, "X Position:");
    xField = new wxTextCtrl(imageBoxWindow, wxID_ANY, wxEmptyString, wxDefaultPosition,
                            wxDefaultSize, wxTE_READONLY, NumberFieldValidator(&currentX, "X Position"));
    yLabel = new wxStaticText(imageBoxWindow, wxID_ANY, "Y Position:");
    yField = new wxTextCtrl(imageBoxWindow, wxID_ANY, wxEmptyString, wxDefaultPosition,
                            wxDefaultSize, wxTE_READONLY, NumberFieldValidator(&currentY, "Y Position"));
    imageBox->Add(xLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    imageBox->Add(xField, 0, wxALIGN_CENTER_VERTICAL, 0);
    imageBox->Add(yLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    imageBox->Add(yField, 0, wxALIGN_CENTER_VERTICAL, 0);
    imageSizerB->Add(imageBox, 1, wxEXPAND, 5);
    ButtonRow imageRow;
    wxBoxSizer* imageButtons =
        BuildButtonRow(imageSidePanel, ID_IMAGE_LEFT, ID_IMAGE_ZOOMIN, ID_IMAGE_ZOOMOUT, imageRow);
    imageZoomInButton = imageRow.zoomIn;
    imageZoomOutButton = imageRow.zoomOut;
    imageLeftButton = imageRow.left;
    imageUpButton = imageRow.up;
    imageDownButton = imageRow.down;
    imageRightButton = imageRow.right;
    imageSizerB->Add(imageButtons, 0, wxEXPAND | wxTOP, 10);
    imageSizerA->Add(imageSizerB, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    imagePanel = new ImageMap(imageSidePanel);
    imagePanel->SetWindowStyle(wxBORDER_SUNKEN);
    imagePanel->SetMinSize(wxSize(400, 400));
    imageSizerA->Add(imagePanel, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    imageSidePanel->SetSizer(imageSizerA);
    imageSidePanel->Layout();
    imageSizerA->Fit(imageSidePanel);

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
    SetBoldCaption(worldBoxWindow);
    SetBoldCaption(imageBoxWindow);

    SetSizer(frameSizer);
    Layout();
    frameSizer->Fit(this);
    Centre(wxBOTH);

    mapPanel->Bind(wxEVT_LEFT_DOWN, &MainFrame::OnMapMouse, this);
    mapPanel->Bind(wxEVT_RIGHT_DOWN, &MainFrame::OnMapMouse, this);
    imagePanel->Bind(wxEVT_LEFT_DOWN, &MainFrame::OnImageMouse, this);
    imagePanel->Bind(wxEVT_RIGHT_DOWN, &MainFrame::OnImageMouse, this);
    mapPanel->SetCursor(wxCursor(wxCURSOR_CROSS));
    imagePanel->SetCursor(wxCursor(wxCURSOR_CROSS));

    ShowSyncControls(programMode == SyncMode);
    ShowTraceControls(programMode == TraceMode);
    Layout();
    Fit();
}

// Panel drawing, refresh, coordinate fields, zoom and pan.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "ColourPalette.h"

#include <wx/dcmemory.h>

void MainFrame::DrawPanels()
{
    AppBusyCursorScope busy;
    const bool sync = programMode == SyncMode;
    const int shape = sync ? MarkerShape::Diamond : MarkerShape::Square;
    const int labels = waypointLabels ? LabelMode::AllLabels : LabelMode::MarkersAndLabels;
    const wxColour marker = (newLine && !sync) ? Palette::Green : Palette::Red;

    if (mapPanel) {
        mapPanel->showGrid = true;
        mapPanel->showEquator = true;
        mapPanel->DrawMap();
        mapPanel->SetFontScale(mapZoomed ? 1.0 : 0.7);
        if (!traceList.empty())
            mapPanel->DrawPointList(&traceList, true, true, labels, shape);
        mapPanel->DrawMarker(currentLat, currentLon, marker, wxEmptyString, MarkerShape::Plus);
    }
    if (imagePanel) {
        imagePanel->showGrid = false;
        imagePanel->showEquator = false;
        if (backgroundImage) {
            imagePanel->DrawMap();
            imagePanel->SetFontScale(1.0);
            if (!imagePointList.empty())
                imagePanel->DrawPointList(&imagePointList, false, false, labels, shape);
            imagePanel->SetDrawColour(marker);
            if (imagePanel->memDC)
                imagePanel->memDC->SetTextForeground(marker);
            imagePanel->DrawPlus(currentX, currentY);
        } else {
            imagePanel->InitBuffer();
            imagePanel->Refresh();
        }
    }
}

void MainFrame::OnRefresh(wxCommandEvent& WXUNUSED(event))
{
    if (mapPanel)
        mapPanel->InitBuffer();
    if (imagePanel)
        imagePanel->InitBuffer();
    if (mapZoomed && !hiresMap)
        LoadHiresMap();
    if (mapPanel)
        mapPanel->SetZoom(mapZoomed, mapZoomLat, mapZoomLon);
    if (imagePanel)
        imagePanel->SetZoom(imageZoomed, imageZoomX, imageZoomY);
    DrawPanels();
}

void MainFrame::OnSize(wxSizeEvent& event)
{
    Refresh(true);
    event.Skip();
}

// Not built yet: reading the fields back when the focus moves.
void MainFrame::OnChangeFocus(wxChildFocusEvent& event) { event.Skip(); }

// Not built yet: enabling of the add-point, list and finalize buttons.
void MainFrame::OnUpdatePanelButtons(wxUpdateUIEvent& event) { event.Skip(); }

// Not built yet: zoom and pan.
void MainFrame::LoadHiresMap() {}
void MainFrame::UpdateZoomButtons() {}
void MainFrame::OnZoominMap(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnZoomoutMap(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnMapDown(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnMapLeft(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnMapRight(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnMapUp(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnZoominImage(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnZoomoutImage(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnImageDown(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnImageLeft(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnImageRight(wxCommandEvent& WXUNUSED(event)) {}
void MainFrame::OnImageUp(wxCommandEvent& WXUNUSED(event)) {}

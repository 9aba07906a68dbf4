// Drawing both panels, keeping them and the coordinate fields in step with
// the window, and zooming and panning both panels.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "ColourPalette.h"
#include "FileReading.h"
#include "FlatMap.h"
#include "ImageMap.h"
#include "ModalFocusReturn.h"
#include "NumericHelpers.h"
#include "PictureReader.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

namespace {
// A redraw this long shows the busy cursor while it runs.
constexpr long kSlowRedrawMs = 500;
} // namespace

void MainFrame::DrawPanels()
{
    // The busy cursor only for a redraw that turns out long, then at once.
    AppBusyCursorScope busy(AppBusyCursorScope::Cursor::WhenAsked);
    const wxLongLong started = wxGetLocalTimeMillis();
    bool shown = false;
    const auto pulse = [&busy, &shown, started] {
        if (!shown && wxGetLocalTimeMillis() - started >= kSlowRedrawMs) {
            shown = true;
            busy.ShowCursorNow();
        }
    };
    struct Pulses
    {
        PlotPanel* panels[2];
        ~Pulses()
        {
            for (PlotPanel* panel : panels)
                if (panel)
                    panel->drawingPulse = nullptr;
        }
    } pulses{{mapPanel, imagePanel}};
    for (PlotPanel* panel : pulses.panels)
        if (panel)
            panel->drawingPulse = pulse;
    if (drawPanelsSeam)
        drawPanelsSeam();
    FitPanelBuffers();
    const int shape = programMode == SyncMode ? MarkerShape::Diamond : MarkerShape::Square;
    const int labels = waypointLabels ? LabelMode::AllLabels : LabelMode::MarkersAndLabels;
    // Green while the next traced point starts a new line.
    const wxColour marker = newLine && programMode != SyncMode ? Palette::Green : Palette::Red;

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
            imagePanel->DrawPlus(currentX, currentY);
        } else {
            imagePanel->InitBuffer();
            imagePanel->Refresh();
        }
    }
}

void MainFrame::OnRefresh(wxCommandEvent& event)
{
    const wxObject* asking = event.GetEventObject();
    const bool fitOnly = asking && (asking == mapPanel || asking == imagePanel);
    if (fitOnly && (!mapPanel || mapPanel->BufferFitsClient()) &&
        (!imagePanel || imagePanel->BufferFitsClient()))
        return;
    RebuildPanels();
}

void MainFrame::FitPanelBuffers()
{
    if (mapPanel && !mapPanel->BufferFitsClient()) {
        mapPanel->InitBuffer();
        ApplyMapZoom();
    }
    if (imagePanel && !imagePanel->BufferFitsClient()) {
        imagePanel->InitBuffer();
        ApplyImageZoom();
    }
}

void MainFrame::RebuildPanels()
{
    if (mapPanel)
        mapPanel->InitBuffer();
    if (imagePanel)
        imagePanel->InitBuffer();
    ApplyMapZoom();
    ApplyImageZoom();
    DrawPanels();
}

void MainFrame::OnSize(wxSizeEvent& event)
{
    // The frame around the content changes with the window manager's
    // decorations and when the window is un-maximised.
    KeepMinimumSize();
    // Maximised once the window manager's size has come too: its state may
    // come first (a busy machine), the window still at its own size then.
    if (sashAwaitsMaximise && IsMaximized() &&
        GetSize().x >= wxDisplay(this).GetClientArea().width) {
        sashAwaitsMaximise = false;
        // After the layout has given the splitter its new width.
        CallAfter([this] { splitter->SetSashPosition(awaitedSash); });
    }
    Refresh(true);
    event.Skip();
}

void MainFrame::OnChangeFocus(wxChildFocusEvent& event)
{
    // The focus coming back from a command's own question, dialog or file
    // chooser keeps the status text that command left.
    wxWindow* focused = FindFocus();
    if (!focusReturn->IsReturn(focused ? focused : event.GetWindow()))
        wxLogStatus(wxEmptyString);
    else
        SelectReturnedField(focused);
    TakeCoordinateFields();
    event.Skip();
}

void MainFrame::TakeCoordinateFields()
{
    const double oldLat = currentLat, oldLon = currentLon;
    TransferDataFromWindow();
    // A value that is not a number never equals itself, so it counts as
    // changed. A position read back as the field shows it (a press gave more
    // digits) that leaves the marker on its pixel changes nothing drawn.
    if ((currentLat != oldLat || currentLon != oldLon) && MarkerMoves(oldLat, oldLon))
        DrawPanels();
}

bool MainFrame::MarkerMoves(double oldLat, double oldLon) const
{
    if (!mapPanel || !std::isfinite(oldLat + oldLon + currentLat + currentLon))
        return true;
    int oldX = 0, oldY = 0, x = 0, y = 0;
    mapPanel->WorldToPixel(WrapLongitudeOnce(oldLon), oldLat, oldX, oldY);
    mapPanel->WorldToPixel(WrapLongitudeOnce(currentLon), currentLat, x, y);
    return oldX != x || oldY != y;
}

bool MainFrame::CheckTypedPosition()
{
    for (wxTextCtrl* field : {latField, lonField})
        if (field && field->GetValidator() && !field->GetValidator()->Validate(this))
            return false;
    return true;
}

void MainFrame::PixelFromPosition()
{
    if (programMode != TraceMode || !syncSettings.valid)
        return;
    const wxPoint pixel = syncSettings.LatLongToImage(currentLat, currentLon);
    currentX = pixel.x;
    currentY = pixel.y;
}

void MainFrame::PositionFromPixel()
{
    if (programMode != TraceMode || !syncSettings.valid)
        return;
    // Beyond the picture's edges the sync would extrapolate: no position there.
    if (PixelOnImage(currentX, currentY)) {
        syncSettings.ImageToLatLong(wxPoint(currentX, currentY), currentLat, currentLon);
    } else {
        currentLat = BreakCoord;
        currentLon = BreakCoord;
    }
}

void MainFrame::PlaceStrayFocus()
{
    // A modal window gives the focus back itself when it closes.
    if (IsBeingDeleted() || !IsEnabled() || !latField || !latField->IsEnabled())
        return;
    FocusField(latField);
}

void MainFrame::OnUpdatePanelButtons(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const bool sync = programMode == SyncMode;
    wxWindow* parent = mapSidePanel;
    bool enable = false;
    if (id == ID_BUTTON_ADD_SYNC) {
        enable = !sync || (imageLoaded && (currentX > 0 || currentY > 0));
    } else if (id == ID_BUTTON_LOAD_LIST) {
        enable = sync && imageLoaded;
    } else if (id == ID_BUTTON_SAVE_LIST) {
        enable = sync && syncPointCount > 0;
    } else if (id == ID_BUTTON_FINALIZE) {
        enable = sync && syncPointCount >= 3;
        parent = toolBar;
    } else if (id == ID_SYNC_COUNT) {
        UpdateSyncCountTip();
        return;
    } else {
        event.Skip();
        return;
    }
    if (wxWindow* control = parent ? parent->FindWindow(id) : nullptr)
        control->Enable(enable);
}

// Zoom and pan.

void MainFrame::LoadHiresMap()
{
    AppBusyCursorScope busy;
    const wxString path = ProgramFilePath(kHiresMapFileName);
    if (!wxFileExists(path)) {
        DoNotify("Hires map not found, using lores map.", wxICON_INFORMATION);
        return;
    }
    if (!mapPanel)
        return;
    // A broken or damaged picture is passed over without a message.
    wxString reason;
    wxImage picture;
    FILE* file = psFileCommon::OpenForReading(path, reason);
    if (!file || !ReadPicture(file, wxBITMAP_TYPE_JPEG, picture, reason))
        return;
    // One whose bitmap finds no memory is passed over too: the map stays unzoomed.
    try {
        std::unique_ptr<wxBitmap> drawable = DrawablePicture(picture, reason);
        hiresMap = drawable.release();
    } catch (const std::bad_alloc&) {
    }
    if (hiresMap)
        mapPanel->mapPicture = hiresMap;
}

void MainFrame::ApplyMapZoom()
{
    if (mapZoomed && !hiresMap)
        LoadHiresMap();
    if (mapPanel)
        mapPanel->SetZoom(mapZoomed, mapZoomLat, mapZoomLon);
}

void MainFrame::ApplyImageZoom()
{
    if (imagePanel)
        imagePanel->SetZoom(imageZoomed, imageZoomX, imageZoomY);
}

void MainFrame::UpdateZoomButtons()
{
    const auto enable = [](wxButton* button, bool on) {
        if (button)
            button->Enable(on);
    };
    const auto show = [](wxButton* button, bool on) {
        if (button)
            button->Show(on);
    };
    const wxSize mapSize = mapPanel ? mapPanel->GetClientSize() : wxSize();
    const wxSize imageSize = imagePanel ? imagePanel->GetClientSize() : wxSize();
    enable(mapZoomInButton, !mapZoomed);
    enable(mapZoomOutButton, mapZoomed);
    for (wxButton* arrow : {mapLeftButton, mapUpButton, mapDownButton, mapRightButton})
        show(arrow, mapZoomed);
    enable(imageZoomInButton, imageLoaded && !imageZoomed);
    enable(imageZoomOutButton, imageZoomed);
    for (wxButton* arrow : {imageLeftButton, imageUpButton, imageDownButton, imageRightButton})
        show(arrow, imageZoomed);
    if (mapSidePanel)
        mapSidePanel->Layout();
    if (imageSidePanel)
        imageSidePanel->Layout();
    // The arrows' row can change a panel's height. The redraw that follows a
    // zoom is made at the new size; a caller that does not redraw leaves it
    // to this refresh.
    for (PlotPanel* panel :
         {static_cast<PlotPanel*>(mapPanel), static_cast<PlotPanel*>(imagePanel)})
        if (panel && panel->GetClientSize() != (panel == mapPanel ? mapSize : imageSize)) {
            auto* refresh = new wxCommandEvent(wxEVT_MENU, wxID_REFRESH);
            refresh->SetEventObject(panel);
            wxQueueEvent(this, refresh);
            break;
        }
}

void MainFrame::ApplyZoomChange(bool map)
{
    // The crop is placed for the size the panel has with its arrows shown or
    // hidden, around the centre asked for.
    UpdateZoomButtons();
    FitPanelBuffers();
    if (map)
        ApplyMapZoom();
    else
        ApplyImageZoom();
}

void MainFrame::OnZoominMap(wxCommandEvent&)
{
    wxLogStatus(wxEmptyString);
    if (!hiresMap)
        LoadHiresMap();
    if (!hiresMap) {
        DrawPanels();
        return;
    }
    if (!mapZoomed) {
        mapZoomLat = currentLat;
        mapZoomLon = currentLon;
    }
    mapZoomed = true;
    ApplyZoomChange(true);
    DrawPanels();
}

void MainFrame::OnZoomoutMap(wxCommandEvent&)
{
    wxLogStatus(wxEmptyString);
    mapZoomed = false;
    ApplyZoomChange(true);
    DrawPanels();
}

void MainFrame::MoveMapCentre(double dLat, double dLon)
{
    wxLogStatus(wxEmptyString);
    mapZoomLat = std::clamp(mapZoomLat + dLat, -90.0, 90.0);
    mapZoomLon = std::clamp(mapZoomLon + dLon, -180.0, 180.0);
    ApplyMapZoom();
    DrawPanels();
}

void MainFrame::OnMapUp(wxCommandEvent&) { MoveMapCentre(10, 0); }
void MainFrame::OnMapDown(wxCommandEvent&) { MoveMapCentre(-10, 0); }
void MainFrame::OnMapLeft(wxCommandEvent&) { MoveMapCentre(0, -10); }
void MainFrame::OnMapRight(wxCommandEvent&) { MoveMapCentre(0, 10); }

void MainFrame::OnZoominImage(wxCommandEvent&)
{
    wxLogStatus(wxEmptyString);
    if (imageLoaded && backgroundImage) {
        if (!imageZoomed) {
            imageZoomX = currentX;
            imageZoomY = currentY;
        }
        imageZoomed = true;
        ApplyZoomChange(false);
    }
    DrawPanels();
}

void MainFrame::OnZoomoutImage(wxCommandEvent&)
{
    wxLogStatus(wxEmptyString);
    imageZoomed = false;
    ApplyZoomChange(false);
    DrawPanels();
}

void MainFrame::MoveImageCentre(int stepsX, int stepsY)
{
    wxLogStatus(wxEmptyString);
    if (!imageLoaded || !backgroundImage)
        return;
    const int width = backgroundImage->GetWidth(), height = backgroundImage->GetHeight();
    // A tenth of the picture per step; each arrow clamps on its own side only.
    if (stepsX < 0)
        imageZoomX = std::max(0, imageZoomX - width / 10);
    else if (stepsX > 0)
        imageZoomX = std::min(width - 1, imageZoomX + width / 10);
    if (stepsY < 0)
        imageZoomY = std::max(0, imageZoomY - height / 10);
    else if (stepsY > 0)
        imageZoomY = std::min(height - 1, imageZoomY + height / 10);
    ApplyImageZoom();
    DrawPanels();
}

void MainFrame::OnImageUp(wxCommandEvent&) { MoveImageCentre(0, -1); }
void MainFrame::OnImageDown(wxCommandEvent&) { MoveImageCentre(0, 1); }
void MainFrame::OnImageLeft(wxCommandEvent&) { MoveImageCentre(-1, 0); }
void MainFrame::OnImageRight(wxCommandEvent&) { MoveImageCentre(1, 0); }

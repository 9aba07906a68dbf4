#pragma once
#include <wx/bitmap.h>
#include <wx/panel.h>

// A panel that paints one picture: at its own size in the top-left corner,
// or stretched over the whole panel when scale-to-fit is on.
class wxImagePanel : public wxPanel
{
public:
    wxImagePanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);
    ~wxImagePanel() override;

    void SetBitmap(const wxBitmap& picture);
    void SetScaleToFit(bool scale);
    const wxBitmap& GetBitmap() const { return bitmap; }
    bool GetScaleToFit() const { return scaleToFit; }

    void OnPaint(wxPaintEvent& event);

private:
    wxBitmap bitmap = wxNullBitmap;
    bool scaleToFit = false;

    wxDECLARE_CLASS(wxImagePanel);
};

/*
 * Keeps one bitmap and repaints it on each paint event. The background is first cleared to the
 * panel's colour. The bitmap is then drawn at the top-left corner, stretched to the client size in
 * each direction when scale-to-fit is on. Both setters store their value and ask for a full
 * repaint.
 */
#include "wxImagePanel.h"

#include <wx/dcclient.h>

wxIMPLEMENT_CLASS(wxImagePanel, wxPanel);

wxImagePanel::wxImagePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    Bind(wxEVT_PAINT, &wxImagePanel::OnPaint, this);
}

wxImagePanel::~wxImagePanel() { bitmap = wxNullBitmap; }

void wxImagePanel::SetBitmap(const wxBitmap& picture)
{
    bitmap = picture;
    Refresh(true);
}

void wxImagePanel::SetScaleToFit(bool scale)
{
    scaleToFit = scale;
    Refresh(true);
}

void wxImagePanel::OnPaint(wxPaintEvent& WXUNUSED(event))
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!bitmap.IsOk())
        return;
    // A bitmap with zero width or height is drawn unscaled, which keeps the scale below from
    // dividing by zero.
    if (scaleToFit && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0) {
        const wxSize size = GetClientSize();
        dc.SetUserScale(static_cast<double>(size.x) / bitmap.GetWidth(),
                        static_cast<double>(size.y) / bitmap.GetHeight());
    }
    dc.DrawBitmap(bitmap, 0, 0, false);
    dc.SetUserScale(1.0, 1.0);
}

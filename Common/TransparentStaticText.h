#pragma once
#include <wx/stattext.h>

// A static text that shows only its label, so that whatever its parent
// paints underneath (a background picture) stays visible around the letters.
//
// On GTK the native label already draws over its parent's painting and
// never receives a paint event of its own: there the label is drawn by GTK
// with the control's font, foreground colour and horizontal alignment, and
// OnPaint is the drawing for ports that do send paint events to a label.
class TransparentStaticText : public wxStaticText
{
public:
    TransparentStaticText() = default;
    TransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = 0,
                          const wxString& name = wxStaticTextNameStr);

    virtual void OnPaint(wxPaintEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(TransparentStaticText);
    wxDECLARE_EVENT_TABLE();
};

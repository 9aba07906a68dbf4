/*
 * Draws a static text's label with the control's font and foreground colour and fills no
 * background, so whatever the parent paints beneath stays visible around the letters.
 */
#include "TransparentStaticText.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(TransparentStaticText, wxStaticText);

wxBEGIN_EVENT_TABLE(TransparentStaticText, wxStaticText) EVT_PAINT(TransparentStaticText::OnPaint)
    wxEND_EVENT_TABLE()

        TransparentStaticText::TransparentStaticText(wxWindow* parent, wxWindowID id,
                                                     const wxString& label, const wxPoint& pos,
                                                     const wxSize& size, long style,
                                                     const wxString& name)
{
    // The native control is created here, after the default base construction; the default
    // constructor leaves it to a later Create call.
    Create(parent, id, label, pos, size, style, name);
}

void TransparentStaticText::OnPaint(wxPaintEvent& WXUNUSED(event))
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    // The paint DC covers the whole control, so the label is aligned within the full control.
    const wxSize size = dc.GetSize();
    // Only the text: no background is filled.
    dc.DrawLabel(GetLabel(), wxNullBitmap, wxRect(0, 0, size.x, size.y),
                 static_cast<int>(GetWindowStyle() & 0xF00), -1);
}

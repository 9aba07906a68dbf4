#pragma once
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

// Pictures built into the program, looked up by name without regard to
// letter case ("programicon", "TOOLCOLOUR", ...). A missing or unreadable
// picture gives an invalid image or bitmap (IsOk() false); nothing is logged.
bool HasResource(const wxString& name);
wxImage LoadResourceImage(const wxString& name);
wxBitmap LoadResourceBitmap(const wxString& name);
wxIcon LoadResourceIcon(const wxString& name);

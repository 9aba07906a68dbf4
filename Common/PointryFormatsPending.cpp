// Stand-ins for the point-list formats whose readers and writers are not in
// the build yet. Each format's own source file replaces its part here.
#include "Pointry.h"

#include <wx/log.h>

namespace {
bool NotAvailable(const char* what, const wxString& path)
{
    wxLogError("%s is not available in this build:\n%s", what, path);
    return false;
}
} // namespace

// GeoJSON reader
bool Pointry::LoadGeoJSON(const wxString& path, bool)
{
    return NotAvailable("GeoJSON reading", path);
}

// GeoJSON writer
void Pointry::SaveGeoJSON(wxString path, wxString) { NotAvailable("GeoJSON writing", path); }

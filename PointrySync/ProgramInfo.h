#pragma once
// The program's own names and texts. Reachable from any window without the
// application object, so the main window also works under a test's own
// application.
#include <wx/string.h>

struct ProgramInfo
{
    wxString appName;     // application and display name, frame title, preferences file
    wxString vendorName;  // vendor name, preferences file, usage logo
    wxString title;       // usage logo, About box, header of saved point lists
    wxString version;     // compared by the online version check
    wxString downloadUrl; // download page on the maker's web host
    wxString copyright;   // shown by the About box
};

const ProgramInfo& Program();

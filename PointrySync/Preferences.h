#pragma once
// The preferences file: the toolkit's file configuration for the program's
// names, in a folder of its own in the user's configuration folder
// (~/.Pointry-Sync/Pointry-Sync.conf here). Written only through the shared
// save helper, never by the configuration object itself.
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <memory>

constexpr int kPreferencesStyle = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR;

// The preferences file's path (it need not exist).
wxFileName PreferencesFile();
// A fresh configuration object over the preferences file.
std::unique_ptr<wxFileConfig> OpenPreferences();
// Writes the whole configuration over the preferences file; false when it
// could not be written (the old file then stays as it was), and reason, when
// given, receives the system's words for the failure.
bool WritePreferences(wxFileConfig& config, wxString* reason = nullptr);

/*
 * Locates, opens and writes the preferences file. Autosave is turned off on the configuration
 * object, so changes reach the disk only through WritePreferences. That function saves through a
 * SafeFileWriter that must open, take the whole text and then commit.
 */
#include "Preferences.h"

#include "ProgramInfo.h"
#include "SafeFileWriter.h"

#include <wx/convauto.h>

wxFileName PreferencesFile()
{
    return wxFileConfig::GetLocalFile(Program().appName, kPreferencesStyle);
}

std::unique_ptr<wxFileConfig> OpenPreferences()
{
    const ProgramInfo& program = Program();
    std::unique_ptr<wxFileConfig> config(new wxFileConfig(
        program.appName, program.vendorName, wxEmptyString, wxEmptyString, kPreferencesStyle,
        wxConvAuto()));
    config->DisableAutoSave();
    return config;
}

bool WritePreferences(wxFileConfig& config, wxString* reason)
{
    SafeFileWriter writer(PreferencesFile().GetFullPath());
    bool saved = writer.Open();
    if (saved) {
        SafeFileOutputStream stream(writer);
        // Commit runs only after the save and the stream both succeeded; a failure at any step
        // leaves saved false.
        saved = config.Save(stream, wxConvUTF8) && stream.IsOk() && writer.Commit();
    }
    if (reason)
        *reason = writer.FailureReason();
    return saved;
}

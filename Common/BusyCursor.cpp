#include "BusyCursor.h"

#include "PlatformServices.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace {
BusyCursorProvider& Provider()
{
    static BusyCursorProvider provider;
    return provider;
}

wxString& FolderOverride()
{
    static wxString folder;
    return folder;
}
} // namespace

BusyCursorProvider SetBusyCursorProvider(BusyCursorProvider provider)
{
    BusyCursorProvider previous = std::move(Provider());
    Provider() = std::move(provider);
    return previous;
}

wxCursor AppBusyCursor()
{
    if (Provider()) {
        wxCursor cursor = Provider()();
        if (cursor.IsOk())
            return cursor;
    }
    return LoadBusyCursor(wxEmptyString);
}

AppBusyCursorScope::AppBusyCursorScope() : cursor(AppBusyCursor()) { wxBeginBusyCursor(&cursor); }

AppBusyCursorScope::~AppBusyCursorScope() { End(); }

void AppBusyCursorScope::End()
{
    if (!active)
        return;
    active = false;
    wxEndBusyCursor();
}

wxString ProgramFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

void SetProgramFolder(const wxString& folder) { FolderOverride() = folder; }

wxString ProgramFilePath(const wxString& name)
{
    return wxFileName(ProgramFolder(), name).GetFullPath();
}

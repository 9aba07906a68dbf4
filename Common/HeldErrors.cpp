#include "HeldErrors.h"

HeldErrors::HeldErrors(wxLogLevel heldUpTo)
    : previous(wxLog::SetActiveTarget(this)), heldUpTo(heldUpTo)
{
}

HeldErrors::~HeldErrors() { Release(); }

wxString HeldErrors::Release()
{
    if (active) {
        wxLog::SetActiveTarget(previous);
        active = false;
    }
    return wxJoin(errors, '\n', '\0').Trim();
}

void HeldErrors::DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info)
{
    if (level <= heldUpTo)
        errors.Add(text + "\n");
    else if (previous)
        // The whole record: a target that only takes records (the program's
        // message boxes) has no text-only entry.
        previous->LogRecord(level, text, info);
}

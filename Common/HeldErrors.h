#pragma once
// Holds the errors logged while it lives, so that the caller can tell them
// later or as the reason of its own message; every other record (warnings,
// information, status texts) goes on to the previous log target as it came.
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/string.h>

class HeldErrors : public wxLog
{
public:
    HeldErrors();
    ~HeldErrors() override;
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;
    // The held errors, one paragraph each; the previous log target is back.
    wxString Release();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

private:
    wxLog* previous;
    bool active = true;
    wxArrayString errors;
};

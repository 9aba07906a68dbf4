#pragma once
// Holds the errors logged while it lives (and, when asked, the warnings too),
// so that the caller can tell them later or as the reason of its own
// message; every other record (information, status texts) goes on to the
// previous log target as it came.
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/string.h>

class HeldErrors : public wxLog
{
public:
    explicit HeldErrors(wxLogLevel heldUpTo = wxLOG_Error);
    ~HeldErrors() override;
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;
    // The held records, one paragraph each; the previous log target is back.
    wxString Release();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

private:
    wxLog* previous;
    wxLogLevel heldUpTo;
    bool active = true;
    wxArrayString errors;
};

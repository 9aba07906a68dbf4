// Fuzz target: the shared JSON loader and member readers, from memory.
#include "FuzzSupport.h"
#include "pwxJSON.h"

#include <wx/mstream.h>
#include <wx/wfstream.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Initialise();
    wxMemoryInputStream in(data, size);
    psJSON::ordered_json value;
    if (!psJSON::LoadJSONFromFile(in, value))
        return 0;
    // Every member's text, also of nested objects one level down.
    if (value.is_object()) {
        for (const auto& member : value.items()) {
            const wxString name = wxString::FromUTF8(member.key());
            psJSON::GetMemberString(value, name);
            psJSON::GetMemberString(member.value(), "type");
        }
    }
    psJSON::GetMemberString(value, "type");
    // What loads saves and loads again to the same value.
    const wxString path = fuzz::ScratchPath("saved.json");
    if (psJSON::SaveJSONToFile(wxFileName(path), value)) {
        wxFFileInputStream file(path, "rb");
        psJSON::ordered_json again;
        if (!psJSON::LoadJSONFromFile(file, again) || again != value)
            fuzz::Fail("a saved JSON file does not load again as the same value");
    }
    return 0;
}

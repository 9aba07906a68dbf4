#include "LeftoverNotes.h"

#include "pwxFileCommon.h"
#include "SafeFileWriter.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <algorithm>
#include <set>
#include <vector>

namespace psFileCommon {

namespace {
// Whether the two files hold the same bytes; false when either cannot be read.
bool SameBytes(const wxString& a, const wxString& b)
{
    wxFFile first(a, "rb"), second(b, "rb");
    if (!first.IsOpened() || !second.IsOpened() || first.Length() != second.Length())
        return false;
    std::vector<char> one(1 << 16), two(one.size());
    for (;;) {
        const size_t got = first.Read(one.data(), one.size());
        if (second.Read(two.data(), two.size()) != got || first.Error() || second.Error())
            return false;
        if (got == 0)
            return first.Eof() && second.Eof();
        if (!std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(got), two.begin()))
            return false;
    }
}

// Each leftover is named once in a run.
bool FirstTime(const wxString& leftover)
{
    static std::set<wxString> noted;
    return noted.insert(leftover).second;
}
} // namespace

void NoteLeftovers(const wxString& name)
{
    const SafeFileWriter::Leftovers left = SafeFileWriter::LeftBeside(name);
    for (const wxString& copy : left.copies) {
        if (!FirstTime(copy))
            continue;
        const wxString head = "A save that wrote into this file left a copy beside it:\n" + name +
                              "\n" + copy + "\n";
        if (SameBytes(copy, name))
            wxLogWarning("%sThe copy holds the same text as the file: it can be removed.", head);
        else
            wxLogWarning("%sThe copy holds the text that was being saved when the save stopped; "
                         "the file holds an older or partial text: to keep the newer work, put "
                         "the copy in place: rename the file to another name (%s.old keeps its "
                         "text), then rename the copy to %s.",
                         head, GetFileName(name), GetFileName(name));
    }
    for (const wxString& partial : left.partials) {
        if (FirstTime(partial))
            wxLogWarning("A save of this file that did not finish left a partial file beside "
                         "it:\n%s\n%s\nIt is not the file and can be removed.",
                         name, partial);
    }
}

void NoteSaveLeftover(const SafeFileWriter& writer)
{
    const wxString reason = writer.LeftCopyReason();
    if (!reason.empty())
        wxLogWarning("%s\nSaved. The copy %s could not be removed: %s\nIt holds the same text as "
                     "the file: it can be removed.",
                     writer.GetTarget(), writer.LeftCopy(), reason);
}

} // namespace psFileCommon

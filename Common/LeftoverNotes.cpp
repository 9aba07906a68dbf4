#include "LeftoverNotes.h"

#include "pwxFileCommon.h"
#include "SafeFileWriter.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <algorithm>
#include <sys/stat.h>
#include <utility>
#include <set>
#include <vector>

namespace psFileCommon {

namespace {
// How the bytes of two files compare: the same, one the start of the other,
// or neither (also when either cannot be read); head tells whether their
// first page is the same (or the shorter one whole, when it has less).
enum class Bytes
{
    Same,
    Start,
    Other
};

Bytes Compare(const wxString& a, const wxString& b, bool& head)
{
    head = false;
    wxFFile first(a, "rb"), second(b, "rb");
    if (!first.IsOpened() || !second.IsOpened())
        return Bytes::Other;
    constexpr size_t Page = 4096;
    std::vector<char> one(1 << 16), two(one.size());
    for (bool firstBlock = true;; firstBlock = false) {
        const size_t got = first.Read(one.data(), one.size());
        const size_t other = second.Read(two.data(), two.size());
        if (first.Error() || second.Error())
            return Bytes::Other;
        const size_t both = std::min(got, other);
        if (firstBlock) {
            const auto page = static_cast<std::ptrdiff_t>(std::min(both, Page));
            head = std::equal(one.begin(), one.begin() + page, two.begin());
        }
        if (!std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(both), two.begin()))
            return Bytes::Other;
        if (got != other)
            return Bytes::Start; // one ended first
        if (got == 0)
            return Bytes::Same;
    }
}

// What a copy left beside a file written in place holds against the file.
enum class CopyHolds
{
    FilesText,
    TextBeingSaved, // the file holds an older or partial text
    EarlierText     // a complete save wrote the file after the copy was left
};

CopyHolds Judge(const wxString& copy, const wxString& file, bool markedEarlier)
{
    bool head = false;
    const Bytes bytes = Compare(copy, file, head);
    if (bytes == Bytes::Same)
        return CopyHolds::FilesText;
    if (markedEarlier)
        return CopyHolds::EarlierText;
    // A save stopped while writing into the file leaves the file it
    // recorded: untouched since, or written from the start with the copy's
    // text, at the old length (the old text's rest after it), as the start of
    // the copy's text, or as that text with the old one's rest. Any other
    // file was saved whole after the copy, by this program or another: in
    // another file's place, or written into otherwise.
    SafeFileWriter::CopyRecord record;
    struct stat st;
    const wxScopedCharBuffer name = file.fn_str();
    if (!SafeFileWriter::RecordOf(copy, record) || !name.data() || stat(name.data(), &st) != 0)
        return CopyHolds::TextBeingSaved;
    if (st.st_ino != record.ino)
        return CopyHolds::EarlierText;
    const bool untouched = st.st_size == record.size &&
                           st.st_mtim.tv_sec == record.modified.tv_sec &&
                           st.st_mtim.tv_nsec == record.modified.tv_nsec;
    if (untouched || bytes == Bytes::Start || (st.st_size == record.size && head))
        return CopyHolds::TextBeingSaved;
    return CopyHolds::EarlierText;
}

wxString EarlierTextWords() { return "The copy holds an earlier text than the file, which a complete save wrote after it: it can be removed."; }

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
    std::vector<std::pair<wxString, bool>> copies; // each with whether a save marked it earlier
    for (const wxString& copy : left.copies)
        copies.emplace_back(copy, false);
    for (const wxString& copy : left.earlier)
        copies.emplace_back(copy, true);
    for (const auto& [copy, earlier] : copies) {
        if (!FirstTime(copy))
            continue;
        const wxString head = "A save that wrote into this file left a copy beside it:\n" + name +
                              "\n" + copy + "\n";
        switch (Judge(copy, name, earlier)) {
        case CopyHolds::FilesText:
            wxLogWarning("%sThe copy holds the same text as the file: it can be removed.", head);
            break;
        case CopyHolds::EarlierText:
            wxLogWarning("%s%s", head, EarlierTextWords());
            break;
        case CopyHolds::TextBeingSaved:
            wxLogWarning("%sThe copy holds the text that was being saved when the save stopped; "
                         "the file holds an older or partial text: to keep the newer work, put "
                         "the copy in place: rename the file to another name (%s.old keeps its "
                         "text), then rename the copy to %s.",
                         head, GetFileName(name), GetFileName(name));
            break;
        }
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
    // Told now, and not again at the next load of this run.
    for (const wxString& copy : writer.EarlierCopies())
        if (FirstTime(copy))
            wxLogWarning("%s\nSaved. A save that wrote into this file earlier left a copy beside "
                         "it:\n%s\n%s",
                         writer.GetTarget(), copy, EarlierTextWords());
}

} // namespace psFileCommon

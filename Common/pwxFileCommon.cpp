#include "pwxFileCommon.h"

#include "FileChooserSeam.h"
#include "SaveTarget.h"
#include "TextDecoding.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace psFileCommon {

namespace {

bool HasSeparator(const wxString& path) { return path.find_first_of("/\\") != wxString::npos; }

// Splits a path into a wxFileName. A path holding a backslash was written by
// the Windows build and is split in Windows form (both separators count);
// a native path is normalised like the toolkit does for a chosen file.
bool SplitPathParts(const wxString& path, wxFileName& name, wxPathFormat& format)
{
    if (path.find('\\') != wxString::npos) {
        format = wxPATH_WIN;
        name.Assign(path, format);
        return name.Normalize(wxPATH_NORM_DOTS, wxEmptyString, format);
    }
    format = wxPATH_NATIVE;
    name.Assign(path, format);
    // Environment variables are not expanded: '$' is an ordinary character of
    // Linux file names.
    const int flags = wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                      wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT;
    return name.Normalize(flags, wxEmptyString, format);
}

bool IsAsciiSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return 0; // below '0' and any other non-digit
}

wxString DocumentsFolder() { return wxStandardPaths::Get().GetAppDocumentsDir(); }

// The folder with trailing separators removed; the root stays "/".
wxString WithoutTrailingSeparator(const wxString& folder)
{
    wxString result = folder;
    while (result.length() > 1 && result.Last() == '/')
        result.RemoveLast();
    return result;
}

// The folder of the chosen file itself.
wxString ChosenFolder(const FileChooserAnswer& answer)
{
    const wxString folder = GetFolder(answer.path);
    return folder.empty() ? answer.directory : folder;
}
} // namespace

// ---- Path parts

wxString GetFolder(wxString path)
{
    if (!HasSeparator(path))
        return wxEmptyString;
    wxFileName name;
    wxPathFormat format;
    if (!SplitPathParts(path, name, format))
        return wxEmptyString;
    return name.GetPath(wxPATH_GET_VOLUME, format);
}

wxString GetFileName(wxString path)
{
    if (!HasSeparator(path))
        return path;
    wxFileName name;
    wxPathFormat format;
    if (!SplitPathParts(path, name, format))
        return wxEmptyString;
    return name.GetFullName();
}

wxString GetExtension(wxString path)
{
    if (path.find('.') == wxString::npos)
        return wxEmptyString;
    wxFileName name;
    wxPathFormat format;
    if (!SplitPathParts(path, name, format))
        return wxEmptyString;
    return name.GetExt();
}

wxString RemoveExtension(const wxString& name, const wxString& ext)
{
    const size_t sep = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    const long b = sep == wxString::npos ? -1 : static_cast<long>(sep);
    const long d = dot == wxString::npos ? -1 : static_cast<long>(dot);
    if (d <= 0 || d <= b)
        return name;
    wxString result;
    if (ext.empty()) {
        result = name.Left(static_cast<size_t>(d));
    } else {
        const size_t found = name.find(ext);
        const long e = found == wxString::npos ? -1 : static_cast<long>(found);
        result = e > 0 && e > b ? name.Left(static_cast<size_t>(e)) : name;
    }
    TrimRightChars(result, ".");
    return result;
}

// ---- Peeling values off a line

int PopInt(wxString& text)
{
    wxString::const_iterator it = text.begin();
    const wxString::const_iterator end = text.end();
    while (it != end && IsAsciiSpace(*it))
        ++it;
    bool negative = false;
    if (it != end && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    long long value = 0;
    bool digits = false;
    while (it != end && *it >= '0' && *it <= '9') {
        digits = true;
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + static_cast<int>(*it - '0');
        ++it;
    }
    size_t stop; // index of the first character after the number
    if (digits) {
        stop = static_cast<size_t>(it - text.begin());
        if (negative)
            value = -value;
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
    } else {
        stop = 0;
        value = 0;
    }
    if (stop < text.length())
        ++stop; // the character after the number goes too
    text.erase(0, stop);
    return static_cast<int>(value);
}

wxString NextField(wxString& text, wxUniChar delim)
{
    wxString field;
    bool inQuotes = false;
    wxUniChar previous = ' ';
    bool done = false;
    size_t used = 0;
    const size_t length = text.length();
    for (wxString::const_iterator it = text.begin(); used < length && !done; ++it, ++used) {
        const wxUniChar c = *it;
        if (c == '"') {
            const bool wasInQuotes = inQuotes;
            inQuotes = !inQuotes;
            if (!wasInQuotes && previous == '"')
                field += '"';
            if (delim == '"' && wasInQuotes)
                done = true;
            previous = '"';
        } else if (c == delim && !inQuotes) {
            done = true;
        } else {
            field += c;
            previous = c;
        }
    }
    text.erase(0, used);
    return field;
}

int PopHexByte(wxString& text)
{
    if (text.length() < 2)
        return 0;
    const int value = 16 * HexValue(text[0]) + HexValue(text[1]);
    text.erase(0, 2);
    return value;
}

// ---- Colours

wxColour ColourFromText(wxString& text)
{
    TrimLeftChars(text, " \t");
    if (text.empty())
        return wxColour();
    unsigned char parts[3];
    for (unsigned char& part : parts) {
        long long value = PopInt(text);
        if (value < 0)
            value = -value;
        part = static_cast<unsigned char>(value > 255 ? 255 : value);
    }
    return wxColour(parts[0], parts[1], parts[2], wxALPHA_OPAQUE);
}

wxString ColourToText(const wxColour& colour)
{
    if (!colour.IsOk())
        return "0,0,0"; // an unset colour has no components
    return wxString::Format("%i,%i,%i", colour.Red(), colour.Green(), colour.Blue());
}

// ---- Text clean-up and quoting

void StripTags(wxString& text)
{
    wxString result;
    size_t pos = 0;
    const size_t length = text.length();
    while (pos < length) {
        const size_t open = text.find('<', pos);
        if (open == wxString::npos) {
            result += text.Mid(pos);
            break;
        }
        result += text.Mid(pos, open - pos);
        const size_t close = text.find('>', open);
        if (close == wxString::npos)
            break; // an unclosed tag ends the text
        pos = close + 1;
    }
    while (result.Replace("\n\n", "\n") > 0) {
    }
    if (result.StartsWith("\n"))
        result.erase(0, 1);
    text = result;
}

void TrimLeftChars(wxString& text, const wxString& set)
{
    if (set.empty())
        return;
    size_t count = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++count)
        if (set.find(*it) == wxString::npos)
            break;
    text.erase(0, count);
}

void TrimRightChars(wxString& text, const wxString& set)
{
    if (set.empty())
        return;
    while (!text.empty() && set.find(text.Last()) != wxString::npos)
        text.RemoveLast();
}

wxString QuoteCSVField(const wxString& text)
{
    wxString result = text;
    result.Replace("\r\n", "\n");
    result.Replace("\"", "\"\"");
    return "\"" + result + "\"";
}

wxString EscapeXMLText(const wxString& text)
{
    if (text.empty())
        return text;
    wxString result = text;
    result.Replace("&", "&amp;");
    result.Replace("&amp;amp;", "&amp;");
    result.Replace("&amp;nbsp;", "&nbsp;");
    result.Replace("<", "&lt;");
    result.Replace(">", "&gt;");
    result.Replace("\n", "<br/>");
    return result;
}

void AppendWritableUTF8(std::string& out, const wxString& text, bool oneLine)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = (*it).GetValue();
        if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == '\n' || c == '\r') {
            if (!oneLine) {
                out += static_cast<char>(c);
                continue;
            }
            const wxString::const_iterator next = it + 1;
            if (c == '\r' && next != text.end() && *next == '\n')
                it = next;
            out += ' ';
        } else if (c < 0x20) {
            if (c == '\t')
                out += '\t';
        } else if ((c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF) {
            TextDecoding::AppendUTF8(out, 0xFFFD);
        } else {
            TextDecoding::AppendUTF8(out, c);
        }
    }
}

void AppendQuotedCSVLine(std::string& out, const wxString& text)
{
    out += '"';
    const size_t from = out.size();
    AppendWritableUTF8(out, text, true);
    for (size_t quote = out.find('"', from); quote != std::string::npos;
         quote = out.find('"', quote + 2))
        out.insert(quote, 1, '"');
    out += '"';
}

wxString WritableText(const wxString& text, bool oneLine)
{
    std::string utf8;
    utf8.reserve(text.length());
    AppendWritableUTF8(utf8, text, oneLine);
    return TextDecoding::FromUTF8(utf8.data(), utf8.size());
}

wxString MakeValidFileName(const wxString& text)
{
    const wxString windowsForbidden = "/\\:*?\"<>|";
    const wxString nativeForbidden = wxFileName::GetForbiddenChars(wxPATH_NATIVE);
    wxString result;
    for (wxUniChar c : text) {
        if (c.GetValue() >= 128)
            c = '_';
        if (windowsForbidden.find(c) != wxString::npos)
            c = '-';
        if (c == ' ' || c == '.')
            c = '_';
        if (nativeForbidden.find(c) != wxString::npos)
            c = '-';
        if (c.GetValue() <= 32 || c.GetValue() >= 127)
            continue;
        result += c;
    }
    TrimLeftChars(result, "_-");
    TrimRightChars(result, "_-");
    if (result.length() > 200)
        result.Truncate(200);
    return result;
}

wxArrayString SplitLines(wxString text)
{
    wxArrayString lines;
    while (!text.empty())
        lines.Add(NextField(text, '\n'));
    return lines;
}

// ---- Reading text files

wxConvAuto TextFileConv() { return wxConvAuto(wxFONTENCODING_CP1252); }

namespace {
// Why something that is no regular file cannot be read as one.
wxString NotAFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return wxSysErrorMsgStr(EISDIR);
    if (S_ISFIFO(mode))
        return "It is a named pipe (FIFO), not a regular file.";
    if (S_ISSOCK(mode))
        return "It is a socket, not a regular file.";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "It is a device, not a regular file.";
    return "It is not a regular file.";
}
} // namespace

FILE* OpenForReading(const wxString& path, wxString& reason)
{
    reason.clear();
    const wxScopedCharBuffer name = path.fn_str();
    if (!name.data() || !*name.data()) {
        reason = wxSysErrorMsgStr(ENOENT);
        return nullptr;
    }
    // What is there is learnt first without opening it (O_PATH), since opening
    // a device acts on it (a tape rewinds, a serial line raises DTR) and a FIFO
    // would wait for a writer. Only a regular file is then opened, that very
    // one, through its descriptor.
    const int probe = open(name.data(), O_PATH | O_CLOEXEC);
    struct stat st;
    if (probe < 0 || fstat(probe, &st) != 0) {
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
        if (probe >= 0)
            close(probe);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = NotAFileReason(st.st_mode);
        close(probe);
        return nullptr;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(probe);
    const bool proc = access("/proc/self/fd", X_OK) == 0;
    // Without /proc the path is opened again, without waiting, and must be the same file.
    const int fd = proc ? open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)
                        : open(name.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int error = errno;
    close(probe);
    struct stat opened;
    if (fd < 0)
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(error));
    else if (fstat(fd, &opened) != 0)
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    else if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        reason = NotAFileReason(opened.st_mode & ~S_IFMT); // another file took its place
    else if (!proc && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    else if (FILE* file = fdopen(fd, "rb"))
        return file;
    else
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    if (fd >= 0)
        close(fd);
    return nullptr;
}

wxString MissingFileReason(const wxString& path)
{
    const wxScopedCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || !*name.data())
        return wxSysErrorMsgStr(ENOENT);
    if (stat(name.data(), &st) != 0)
        return wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    return S_ISDIR(st.st_mode) ? wxSysErrorMsgStr(EISDIR) : wxString();
}

wxString NotRegularFileReason(const wxString& path)
{
    const wxScopedCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || !*name.data() || stat(name.data(), &st) != 0 || S_ISREG(st.st_mode) ||
        S_ISDIR(st.st_mode))
        return wxString();
    return NotAFileReason(st.st_mode);
}

FileIdentity ReadFileIdentity(const wxString& path, FileIdentity::Source source)
{
    FileIdentity identity;
    const wxScopedCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || !*name.data() || stat(name.data(), &st) != 0)
        return identity;
    identity.source = source;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.mtimeSec = st.st_mtim.tv_sec;
    identity.mtimeNsec = st.st_mtim.tv_nsec;
    return identity;
}

wxString ChangedSince(const wxString& path, const wxString& knownPath, const FileIdentity& known)
{
    if (known.source == FileIdentity::None || knownPath.empty() || path.empty())
        return wxString();
    // The same name: a file renamed into its place is another inode.
    wxFileName chosen(path), remembered(knownPath);
    chosen.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    remembered.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (chosen.GetFullPath() != remembered.GetFullPath())
        return wxString();
    const FileIdentity now = ReadFileIdentity(path);
    if (now.source == FileIdentity::None || now.SameFile(known))
        return wxString();
    return known.source == FileIdentity::Saved ? "saved" : "loaded";
}

// ---- File choosers

int FilterIndexOf(const wxString& wildcard, const wxString& name)
{
    const wxString lower = GetFileName(name).Lower();
    int best = -1;
    size_t bestLength = 0;
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    for (size_t i = 1; i < parts.size(); i += 2) {
        for (wxString pattern : wxSplit(parts[i], ';', '\0')) {
            // "*.pointry.txt" matches a name ending in ".pointry.txt"; "*.*" no type.
            pattern = pattern.Trim().Trim(false).Lower();
            const wxString tail = pattern.Mid(1);
            if (!pattern.StartsWith("*.") || tail.length() < 2 ||
                tail.find_first_of("*?") != wxString::npos)
                continue;
            if (lower.length() > tail.length() && lower.EndsWith(tail) &&
                tail.length() > bestLength) {
                best = static_cast<int>(i / 2);
                bestLength = tail.length();
            }
        }
    }
    return best;
}

wxString ExistingStartDir(const wxString& folder)
{
    wxString result = folder;
    wxFileName dir = wxFileName::DirName(folder);
    while (!result.empty() && !dir.DirExists()) {
        if (dir.GetDirCount() > 0) {
            dir.RemoveLastDir();
            result = dir.GetPath(wxPATH_GET_VOLUME);
        } else {
            result.clear();
        }
    }
    // Linux has no drive letters: an absolute path stands for one with a volume,
    // "/" for a drive root and "/home" for the "Users" folder.
    const wxString plain = WithoutTrailingSeparator(result);
    if (result.empty() || !dir.IsAbsolute() || plain == "/" || plain == "/home")
        return DocumentsFolder();
    return result;
}

int ChooseInFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                 wxString& ext, const wxString& title)
{
    ext.clear();
    // A relative path is taken in the remembered folder, or in its nearest
    // existing parent when it was removed (no toolkit error box).
    if (!folder.empty()) {
        const wxString working = ExistingStartDir(folder);
        if (wxFileName::DirExists(working))
            wxFileName::SetCwd(working);
    }
    const wxString pathFolder = GetFolder(path);
    FileChooserRequest request;
    request.parent = parent;
    request.title = title.empty() ? wxString("Select Input File...") : title;
    request.directory = ExistingStartDir(pathFolder.empty() ? folder : pathFolder);
    // The dialog takes the folder and the bare name separately.
    request.defaultFile = GetFileName(path);
    request.wildcard = wildcard;
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    request.filterIndex = 0;
    const FileChooserAnswer answer = ShowFileChooser(request);
    int result = answer.id;
    if (result == wxID_OK) {
        path = answer.path;
        ext = GetExtension(path).Lower();
        // GTK's directory is the folder it was browsing, not that of a typed path.
        folder = ChosenFolder(answer);
        if (path.empty())
            result = wxID_CANCEL;
    } else {
        result = wxID_CANCEL;
        path.clear();
        ext.clear();
    }
    return result;
}

int ChooseOutFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                  wxString& ext, const wxString& title,
                  wxString (*completeName)(const wxString& chosen), const wxString& knownPath,
                  const FileIdentity& known)
{
    wxString defaultName = path.empty() ? wxString() : GetFileName(path);
#ifdef __WXMSW__
    // A pattern that filters in the Windows dialog; GTK would show it as text.
    if (defaultName.empty())
        defaultName = "*";
#endif
    FileChooserRequest request;
    request.parent = parent;
    request.title = title.empty() ? wxString("Select Output File Name...") : title;
    request.directory = ExistingStartDir(folder);
    wxFileName::SetCwd(request.directory);
    request.defaultFile = defaultName;
    request.wildcard = wildcard;
    request.style = wxFD_SAVE; // the overwrite question is ours
    // The filter of the offered name's type, so GTK keeps its extension.
    request.filterIndex = std::max(0, FilterIndexOf(wildcard, defaultName));
    for (;;) {
        const FileChooserAnswer answer = ShowFileChooser(request);
        if (answer.id != wxID_OK)
            return wxID_CANCEL;
        // Shown again, the dialog starts in the folder of the name chosen.
        request.directory = ChosenFolder(answer);
        request.defaultFile = GetFileName(answer.path);
        request.filterIndex = answer.filterIndex;

        path = answer.path;
        if (completeName && !path.empty())
            path = completeName(path);
        ext = GetExtension(path).Lower();
        if (path.empty())
            return wxID_CANCEL;
        int result = wxID_OK;
        bool askAgain = false;
        bool checked = false;
        wxFileName name(path);
        if (name.FileExists()) {
            // What refuses the save is said before asking whether to overwrite.
            if (!CanWriteFile(name))
                return wxID_CANCEL;
            checked = true;
            switch (OverwriteQuery(parent, path, ChangedSince(path, knownPath, known))) {
            case wxID_YES:
                break;
            case wxID_DUPLICATE:
                if (NumberedFileName(name)) {
                    path = name.GetFullPath();
                    checked = false;
                } else {
                    wxLogError("Error saving to duplicate file name:\n%s", name.GetFullPath());
                    path.clear();
                    return wxID_CANCEL;
                }
                break;
            default:
                askAgain = true;
                break;
            }
        }
        if (!checked && !CanWriteFile(name))
            result = wxID_CANCEL;
        if (result == wxID_OK)
            folder = ChosenFolder(answer);
        if (!askAgain)
            return result;
    }
}

int OverwriteQuery(wxWindow* parent, const wxString& name, const wxString& changedSince)
{
    wxString message;
    if (!changedSince.empty()) {
        message = name + " has been changed on disk since it was " + changedSince +
                  ". Overwrite it anyway?\n";
    } else {
        message = "File already exists";
        if (name.empty())
            message += "!";
        else
            message += ":\n\n" + name;
        message += "\n\nDo you want to Overwrite the file?\n";
    }
    message += "\nSelect RENAME to save new files as numbered versions.\n";
    // Another program's change is kept unless overwriting is chosen.
    const long defaultButton = changedSince.empty() ? wxYES_DEFAULT : wxNO_DEFAULT;
    wxMessageDialog dialog(parent, message, "Warning",
                           wxYES_NO | wxHELP | wxICON_WARNING | defaultButton);
    dialog.SetYesNoLabels(wxString("OVERWRITE"), wxString("Don't Save"));
    dialog.SetHelpLabel(wxString("RENAME"));
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return wxID_YES;
    case wxID_HELP:
        return wxID_DUPLICATE;
    default:
        return wxID_NO; // Don't Save, or the window closed
    }
}

bool NumberedFileName(wxFileName& name)
{
    if (!name.FileExists())
        return true;
    const wxString base = name.GetName();
    for (int i = 1; i <= 9999; ++i) {
        wxFileName candidate = name;
        candidate.SetName(wxString::Format("%s(%i)", base, i));
        if (!candidate.FileExists()) {
            name = candidate;
            return true;
        }
    }
    return false;
}

bool CanWriteFile(const wxFileName& name)
{
    const wxString path = name.GetFullPath();
    if (!name.IsOk()) {
        wxLogError("Error - invalid filename:\n%s\n", path);
        return false;
    }
    // The file and folder looked at are those the save writes: links followed.
    const SaveTarget target = SaveTarget::Find(path);
    const wxString folder(target.folder.c_str(), *wxConvFileName);
    switch (target.refuser) {
    case SaveTarget::Refuser::None:
    case SaveTarget::Refuser::Kind: // refused by the save with its reason
        return true;
    case SaveTarget::Refuser::Path:
        if (target.error == ENOENT || target.error == ENOTDIR)
            wxLogError("Error - folder does not exist:\n%s\n", path);
        else
            wxLogError("Error - invalid filename:\n%s\n%s", path, target.Reason());
        return false;
    case SaveTarget::Refuser::Folder:
        wxLogError("Error - no write permission on this folder:\n%s\n%s", folder,
                   target.error == EACCES ? target.RightsReason("Its") : target.Reason());
        return false;
    case SaveTarget::Refuser::FileSystem:
        if (!target.exists) {
            wxLogError("Error - no write permission on this folder:\n%s\n%s", folder,
                       target.Reason());
            return false;
        }
        break;
    default:
        break;
    }
    wxLogError("Error - File is in use, or you do not have write permission:\n%s\n%s", path,
               target.Reason());
    return false;
}

// ---- File error messages

namespace {
// The system's reason, when there is one, on a line of its own after the message.
wxString WithReason(const wxString& reason) { return reason.empty() ? reason : "\n" + reason; }
} // namespace

void OpenFailedMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error - Failed to open file:\n%s%s", path, WithReason(reason));
}

void FileNotFoundMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error - File not found:\n%s%s", path, WithReason(reason));
}

void FileWriteErrorMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error Writing to File:\n%s%s", path, WithReason(reason));
}

void FileReadErrorMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error Reading from File:\n%s%s", path, WithReason(reason));
}

wxString EmptyFileReason() { return "The file is empty."; }

// ---- Questions

namespace {
int AskThreeWay(wxWindow* parent, const wxString& message, const wxString& yes, const wxString& no)
{
    wxMessageDialog dialog(parent, message, "Please confirm",
                           wxYES_NO | wxCANCEL | wxICON_WARNING | wxYES_DEFAULT);
    dialog.SetYesNoLabels(yes, no);
    return dialog.ShowModal();
}
} // namespace

int AskAppendOrReplace(wxWindow* parent, const wxString& subject)
{
    return AskThreeWay(parent,
                       "There is existing " + subject + "data, do you want to Append or Replace?",
                       _("&Append"), _("&Replace"));
}

int AskSaveOrDiscard(wxWindow* parent, const wxString& subject)
{
    return AskThreeWay(parent,
                       "There is unsaved " + subject + "data, do you want to Save or Discard?",
                       _("&Save"), _("&Discard"));
}

} // namespace psFileCommon

/*
 * Reads a file's device, inode, size and modification time through stat, following links, and
 * compares a later reading with a remembered one. This tells whether the file at the same path has
 * changed since it was loaded or saved.
 */
#include "FileIdentity.h"

#include <wx/filename.h>

#include <sys/stat.h>

namespace psFileCommon {

FileIdentity ReadFileIdentity(const wxString& path, FileIdentity::Source source)
{
    FileIdentity identity;
    const wxScopedCharBuffer name = path.fn_str();
    struct stat st;
    // A null or empty name, or a failed stat, returns the default identity, whose source is None,
    // so ChangedSince finds nothing to compare.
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

FileIdentity::Source ChangedSince(const wxString& path, const wxString& knownPath,
                                  const FileIdentity& known)
{
    if (known.source == FileIdentity::None || knownPath.empty() || path.empty())
        return FileIdentity::None;
    // The same name: a file renamed into its place is another inode.
    wxFileName chosen(path), remembered(knownPath);
    chosen.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    remembered.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (chosen.GetFullPath() != remembered.GetFullPath())
        return FileIdentity::None;
    const FileIdentity now = ReadFileIdentity(path);
    // A file that has gone away also gives None; only a file that is still there and differs in
    // any field counts as changed.
    if (now.source == FileIdentity::None || now.SameFile(known))
        return FileIdentity::None;
    return known.source;
}

} // namespace psFileCommon

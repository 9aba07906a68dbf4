#pragma once
// What a file was when it was loaded or saved: another program's change to it
// (a write, or a new file renamed into its place) shows as a difference.
#include <wx/string.h>

namespace psFileCommon {

struct FileIdentity
{
    // How the file came to be known.
    enum Source
    {
        None,
        Loaded,
        Saved
    };
    Source source = None; // None: no file known
    unsigned long long device = 0, inode = 0;
    long long size = 0, mtimeSec = 0, mtimeNsec = 0;

    bool SameFile(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               mtimeSec == other.mtimeSec && mtimeNsec == other.mtimeNsec;
    }
};

// The identity of what is at path now (stat, links followed); source None when
// nothing is there, otherwise the given source.
FileIdentity ReadFileIdentity(const wxString& path,
                              FileIdentity::Source source = FileIdentity::Loaded);

// For a known file that has changed on disk since, how it was known (Loaded
// or Saved); None when path is not that file or it is as it was.
FileIdentity::Source ChangedSince(const wxString& path, const wxString& knownPath,
                                  const FileIdentity& known);

} // namespace psFileCommon

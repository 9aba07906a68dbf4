#pragma once
#include <wx/stream.h>
#include <wx/string.h>

#include "FileRights.h"
#include "SaveDurability.h"
#include "SaveFailureWords.h"
#include "SaveTarget.h"

#include <string>
#include <sys/types.h>
#include <time.h>
#include <vector>

// Writes a file so that the old one survives any failure: the bytes go to a
// temporary file in the target's folder, and only a complete file, flushed to
// the disk, is renamed over the target. The folder is opened once, and every
// name is made, linked, renamed and removed relative to it, so a folder
// renamed during a save keeps the save inside it.
//
// On Linux the temporary file has no name until it is complete (O_TMPFILE). A
// new target then gets its name in one step; a replaced one is linked as the
// hidden ".NAME.XXXXXX" and renamed over the target at once, so a save killed
// part way leaves nothing behind, except when killed between that link and the
// rename (two system calls), which leaves the hidden file. Where the file
// system refuses unnamed files, or refuses to link them, the hidden named file
// is used, and a save killed before its rename leaves that file. NAME is
// shortened as needed to keep the hidden name within the folder's limit.
//
// Where the renamed file could not keep the old one's owner and group (a user
// may not give a file away), or the old file has more than one hard link, the
// complete file is instead kept beside the target as "NAME.saving-XXXXXX",
// with the target's group, mode and ACL, and written into the old file
// itself, which is truncated to its length and flushed; only then is the copy
// removed, so a save killed in between leaves the whole new text beside the
// target, where LeftBeside finds it. That copy records the target as the
// save found it (RecordOf), and a later complete save of the target renames
// such copies to "NAME.earlier-XXXXXX" (EarlierCopies).
//
// The target is found and checked by SaveTarget (links, sticky folders,
// rights), and the folder it checked is the one written into. A new file gets
// its mode from the umask and the folder's default ACL, as any new file does.
// A replaced one keeps the old file's owner, group, mode, access ACL and
// "user." attributes where the file system holds them (FileRights). Every
// file the program writes goes through this class. Tests plant its failures
// with ScopedSaveFaults.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const wxString& target,
                            SaveDurability durability = SaveDurability::Flushed);
    ~SafeFileWriter(); // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when the target is not a regular file
    // (a folder, FIFO, socket or device), the folder is missing or not
    // writable, the target exists and may not be written by this user, or it
    // lies in a sticky folder (as the shared temporary folder is) and belongs
    // to someone else, or a link on the way is another user's in such a folder.
    bool Open();
    // Each returns false once any write has failed; later writes do nothing.
    bool Write(const void* data, size_t size);
    bool Write(const std::string& bytes);
    bool Write(const wxString& text); // as UTF-8
    // Flushes, names and renames over the target, or writes into it (see
    // above). False leaves the target as it was, except when writing into it
    // failed part way: the whole new text is then kept in the copy beside it,
    // which the failure's reason names.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd >= 0; }
    bool HasFailed() const { return failed; }
    const wxString& GetTarget() const { return target; }
    // True when the save was refused because the target is not a regular file.
    bool TargetRefused() const { return refused; }
    // Why the save failed: what refused it (SaveTarget::Reason), or the
    // step that failed and why (psFileCommon::SaveFailureReason: "The disk
    // is full."); empty while nothing has failed.
    wxString FailureReason() const;
    // The step of the save that failed (Open for a refused target).
    psFileCommon::SaveStep FailedStep() const { return failedStep; }

    // False when the save of path would be refused before writing (see Open).
    static bool MayReplace(const std::string& path);

    // What saves of name left beside that file and did not remove (full
    // paths, sorted): the copies ("NAME.saving-XXXXXX") of saves written in
    // place, and the partial temporary files (".NAME.XXXXXX") of saves
    // killed or cut off before the rename.
    struct Leftovers
    {
        std::vector<wxString> copies;
        std::vector<wxString> earlier; // copies a later complete save marked ("NAME.earlier-XXXXXX")
        std::vector<wxString> partials;
    };
    static Leftovers LeftBeside(const wxString& name);

    // What a copy kept beside a file written in place records of that file
    // as the save found it, before writing into it: false where it records
    // nothing (a file system without "user." attributes).
    struct CopyRecord
    {
        ino_t ino = 0;
        off_t size = 0;
        timespec modified{}; // once the room for the new text was taken in it
    };
    static bool RecordOf(const wxString& copy, CopyRecord& record);

    // After a save that succeeded: the copies that earlier saves of the file
    // left beside it (full paths, as they are named now: "NAME.earlier-XXXXXX"
    // where they could be renamed so). They hold an earlier text than the
    // file.
    const std::vector<wxString>& EarlierCopies() const { return earlierCopies; }

    // The copy this save left beside its file (full path), empty for none:
    // after a failed write in place, the one whole copy of the new text
    // (FailureReason names it too); after a save written in place that
    // succeeded, the copy it could not remove, which holds the file's text.
    wxString LeftCopy() const;
    // Why a save that succeeded could not remove its copy ("Permission
    // denied"); empty otherwise.
    wxString LeftCopyReason() const;

private:
    // How Commit puts the complete file in place of what is there.
    struct Plan
    {
        bool exists = false;  // a file is there
        bool inPlace = false; // it is written into rather than replaced
        FileRights old;       // its rights, read from a descriptor of it
    };
    bool Fail(int error);
    int CreateNamed(bool targetExists);
    bool Decide(Plan& plan);
    bool TakeRights(const Plan& plan);
    bool GiveName(const Plan& plan, bool& atTarget);
    bool OpenInPlace(const Plan& plan);
    bool WriteInPlace();
    bool Committed();
    bool Abandon(int error);
    bool NameUnnamed(bool targetExists, bool inPlace, bool& atTarget);
    bool ShowKeptCopy();
    bool MoveToNamed(bool targetExists);
    void RecordTarget();
    void MarkEarlierCopies();

    wxString target;
    SaveDurability durability;
    std::string base;       // the target's name in its folder
    std::string tempName;   // the temporary file's name in the folder, while it has one
    int dir = -1;           // the target's folder (O_PATH)
    long nameMax = 255;     // the folder's longest name
    int fd = -1;
    int into = -1;        // the old file, written into (OpenInPlace)
    std::string record;   // what the copy records of it (RecordOf)
    bool unnamed = false; // fd is an O_TMPFILE file
    bool failed = false;
    bool committed = false;
    bool refused = false;   // not a regular file
    wxString refusal;       // why the target was refused, naming what refuses
    std::string folderPath; // the target's folder
    mode_t newMode = 0;     // the mode the named temporary file was made with
    std::string keptName;   // the copy left beside the target (see LeftCopy)
    int keptError = 0;      // errno of the failed removal of that copy after a save
    std::vector<wxString> earlierCopies; // see EarlierCopies
    int error = 0;          // errno of the call that failed
    psFileCommon::SaveStep step = psFileCommon::SaveStep::Open; // the step under way
    psFileCommon::SaveStep failedStep = psFileCommon::SaveStep::Open;
    psFileCommon::FileSystemLook look; // the folder's file system when the save failed
    unsigned long long needed = 0;     // the bytes the failed write was to take
};

// The whole file in one call: false when anything failed (the target is then
// untouched); reason, when given, receives SafeFileWriter::FailureReason.
bool SaveFileSafely(const wxString& target, const std::string& bytes, wxString* reason = nullptr);

// A wxOutputStream over a SafeFileWriter, for writers built on wx streams
// (wxTextOutputStream). The stream does not own the writer.
class SafeFileOutputStream : public wxOutputStream
{
public:
    explicit SafeFileOutputStream(SafeFileWriter& writer) : writer(writer) {}
    bool IsOk() const override { return wxOutputStream::IsOk() && !writer.HasFailed(); }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    SafeFileWriter& writer;
};

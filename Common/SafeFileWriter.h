#pragma once
#include <wx/stream.h>
#include <wx/string.h>

#include <string>

// Writes a file so that the old one survives any failure: the bytes go to a
// temporary file in the target's folder, and only a complete, flushed and
// closed temporary file is renamed over the target. On Linux the temporary
// file has no name until it is complete (O_TMPFILE), so a save killed part way
// leaves nothing behind; where the file system refuses that, it is a hidden
// ".NAME.XXXXXX" beside the target. A symbolic link is followed, at any depth,
// to the file it names, and that file is written; only a regular file, or
// nothing, is ever replaced. The new file keeps the old one's owner, group and
// mode where this user may set them. Every file the program writes goes
// through this class.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const wxString& target);
    ~SafeFileWriter(); // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when the target is not a regular file
    // (a folder, FIFO, socket or device), the folder is missing or not
    // writable, or the target exists and may not be written by this user.
    bool Open();
    // Each returns false once any write has failed; later writes do nothing.
    bool Write(const void* data, size_t size);
    bool Write(const std::string& bytes);
    bool Write(const wxString& text); // as UTF-8
    // Flushes, closes and renames over the target. False leaves the target as it was.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd >= 0; }
    bool HasFailed() const { return failed; }
    const wxString& GetTarget() const { return target; }
    // True when the save was refused because the target is not a regular file.
    bool TargetRefused() const { return refused; }
    // Why the save failed, as the system words it ("No space left on device",
    // "Permission denied"); empty while nothing has failed.
    wxString FailureReason() const;

    // Test seam: writes fail once this many bytes have been taken by all writers
    // together (negative: never; as a full disk fails them), Commit fails just
    // before the rename when set, the flush to the disk (fsync) in Commit fails
    // when set, and the named temporary file is used when unnamed is false.
    static void SetFailureAfterBytes(long long bytes);
    static void SetFailCommit(bool fail);
    static void SetFailSync(bool fail);
    static void SetUnnamedTemporary(bool unnamed);

    // False when a file exists at path and this user may not write it (the
    // save would replace a read-only file), or path cannot be looked at.
    static bool MayReplace(const std::string& path);

private:
    bool Fail(int error);

    wxString target;
    std::string targetPath; // file-system encoding, links resolved at Open
    std::string tempPath;   // the temporary file's name, while it has one
    int fd = -1;
    bool unnamed = false; // fd is an O_TMPFILE file
    bool failed = false;
    bool committed = false;
    bool refused = false;
    int error = 0; // errno of the call that failed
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

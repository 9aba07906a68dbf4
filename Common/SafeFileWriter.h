#pragma once
#include <wx/stream.h>
#include <wx/string.h>

#include <string>

// Writes a file so that the old one survives any failure: the bytes go to a
// temporary file in the target's folder, and only a complete, flushed and
// closed temporary file is renamed over the target. Every file the program
// writes goes through this class.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const wxString& target);
    ~SafeFileWriter(); // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when the folder is missing or not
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

    // Test seam: writes fail once this many bytes have been taken by all writers
    // together (negative: never), Commit fails before the rename when set, and
    // the flush to the disk (fsync) in Commit fails when set.
    static void SetFailureAfterBytes(long long bytes);
    static void SetFailCommit(bool fail);
    static void SetFailSync(bool fail);

    // False when a file exists at path and this user may not write it (the
    // save would replace a read-only file), or path cannot be looked at.
    static bool MayReplace(const std::string& path);

private:
    wxString target;
    std::string targetPath; // file-system encoding, links resolved
    std::string tempPath;
    int fd = -1;
    bool failed = false;
    bool committed = false;
};

// The whole file in one call: false when anything failed (the target is then untouched).
bool SaveFileSafely(const wxString& target, const std::string& bytes);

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

#pragma once

// Failures a test plants in the saves made while a ScopedSaveFaults lives:
// the save helper's only switches for tests. Nothing is planted otherwise.
struct SaveFaults
{
    // Writes fail (ENOSPC, as on a full disk) once this many bytes have been
    // taken by all writers together; negative: never.
    long long failAfterBytes = -1;
    bool failCommit = false;     // Commit fails (EIO) just before the complete file gets its name
    bool failSync = false;       // every flush to the disk (fsync) fails (EIO)
    bool namedTemporary = false; // the named temporary file is used, never an unnamed one
    bool linkRefused = false;    // linking the unnamed file fails (EPERM)
    // Called at each step of a save by its name: "resolved" once the target
    // is found and checked, "opened", "written", "synced", "linked",
    // "renamed", "committed"; writing into the old file, "rewriting" after
    // each block written into it, then "rewritten", "truncated" and
    // "flushed" before "committed".
    void (*step)(const char* name) = nullptr;

    // The faults planted now; null when none are.
    static SaveFaults* Planted();
};

// Plants faults for its lifetime, starting from those planted around it; the
// ones around it are back when it ends, however the scope is left.
class ScopedSaveFaults
{
public:
    ScopedSaveFaults();
    ~ScopedSaveFaults();
    ScopedSaveFaults(const ScopedSaveFaults&) = delete;
    ScopedSaveFaults& operator=(const ScopedSaveFaults&) = delete;

    SaveFaults* operator->() { return &faults; }

private:
    SaveFaults faults;
    SaveFaults* outer;
};

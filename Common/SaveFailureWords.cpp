/*
 * Turns a failed save step and its errno into a sentence for the user. LookAtFileSystem reads the
 * folder's statfs figures and names its type, from the magic number or else from the mount table
 * and udev's device data. SaveFailureReason then checks three things in order. First come
 * characters that FAT or exFAT cannot hold, for making or naming steps only. Next, DiskFull
 * decides whether a full disk explains the failure. Otherwise the step's words are joined with the
 * system's message. The helpers keep no state and read only files under /proc and /run.
 */
#include "SaveFailureWords.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace psFileCommon {

namespace {
const unsigned long fatMagic = 0x4d44; // vfat and msdos
const unsigned long exfatMagic = 0x2011BAB0;
const unsigned long fuseMagic = 0x65735546;

// The type the mount table gives the mount of dev ("fuseblk", "fuse.sshfs").
std::string MountType(dev_t dev)
{
    // Each mountinfo line starts with two ids and then "MAJOR:MINOR"; the ids are skipped and the
    // device number is matched against dev.
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        unsigned devMajor = 0, devMinor = 0;
        if (std::sscanf(line.c_str(), "%*d %*d %u:%u", &devMajor, &devMinor) != 2 ||
            devMajor != major(dev) || devMinor != minor(dev))
            continue;
        // The file system type follows the " - " separator, so "... - fuseblk /dev/sdb1 rw" yields
        // "fuseblk"; with no space after it, substr takes the rest of the line.
        const size_t fields = line.find(" - ");
        if (fields == std::string::npos)
            continue;
        const size_t start = fields + 3;
        return line.substr(start, line.find(' ', start) - start);
    }
    // No matching mount gives an empty type.
    return std::string();
}

// What the block device dev holds, as udev names it ("vfat", "exfat",
// "ntfs"); empty where udev has not looked at it.
std::string DeviceType(dev_t dev)
{
    // A missing data file reads as no lines, so the result is empty.
    std::ifstream data("/run/udev/data/b" + std::to_string(major(dev)) + ":" +
                       std::to_string(minor(dev)));
    std::string line;
    const std::string key = "E:ID_FS_TYPE=";
    while (std::getline(data, line))
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    return std::string();
}

bool IsFuse(const std::string& type)
{
    return type == "fuse" || type == "fuseblk" || type.compare(0, 5, "fuse.") == 0 ||
           type.compare(0, 8, "fuseblk.") == 0;
}

// The steps that create or name a folder entry, where a name the file system cannot hold is
// refused.
bool MakesOrNames(SaveStep step)
{
    return step == SaveStep::Open || step == SaveStep::Name || step == SaveStep::Rename;
}

// The steps that take room on the disk.
bool TakesRoom(SaveStep step)
{
    // ReadOld, Owner and Rights are left out, so a failure there is never put down to a full disk.
    return MakesOrNames(step) || step == SaveStep::Write || step == SaveStep::Flush ||
           step == SaveStep::InPlace;
}

const char* StepWords(SaveStep step)
{
    switch (step) {
    case SaveStep::Open:
        return "Could not create the file";
    case SaveStep::Write:
        return "Could not write the file";
    case SaveStep::ReadOld:
        return "Could not look at the existing file";
    case SaveStep::Owner:
        return "Could not give the file the existing one's owner and group";
    case SaveStep::Rights:
        return "Could not give the file the existing one's permissions";
    case SaveStep::Flush:
        return "Could not flush the file to the disk";
    case SaveStep::Name:
        return "Could not name the new file in its folder";
    case SaveStep::Rename:
        return "Could not put the new file in place of the existing one";
    case SaveStep::InPlace:
        return "Could not write into the existing file";
    }
    // Reached only for a value outside the enum, as the switch covers each step.
    return "Could not save the file";
}
} // namespace

std::string FileSystemName(const std::string& mountType, const std::string& deviceType)
{
    // A FUSE driver's subtype follows its type ("fuse.fusefat"); a block
    // mount without one ("fuseblk": ntfs-3g, exfat-fuse) is told by its device.
    std::string held = mountType;
    // "fuse.fusefat" gives "fusefat", then "FAT"; "fuseblk" with device "exfat" gives "exFAT";
    // plain "fuse" holds nothing.
    if (IsFuse(mountType)) {
        const size_t dot = mountType.find('.');
        held = dot != std::string::npos ? mountType.substr(dot + 1)
               : mountType == "fuseblk" ? deviceType
                                        : std::string();
    }
    std::string lower;
    for (const char c : held)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("exfat") != std::string::npos)
        return "exFAT";
    if (lower == "vfat" || lower == "msdos" || lower == "fat" || lower == "fusefat" ||
        lower == "fat32" || lower == "dosfs")
        return "FAT";
    // Anything else, NTFS behind "fuseblk" too, keeps the mount's own type.
    return mountType;
}

FileSystemLook LookAtFileSystem(int fd)
{
    FileSystemLook look;
    struct statfs fs;
    if (fd < 0 || fstatfs(fd, &fs) != 0)
        return look;
    look.known = true;
    // A zero fragment size falls back to the block size.
    const unsigned long long unit = fs.f_frsize > 0 ? fs.f_frsize : fs.f_bsize;
    look.blockSize = unit;
    // f_bavail counts blocks free to unprivileged users: 10 blocks of 4096 bytes give 40960.
    look.freeBytes = static_cast<unsigned long long>(fs.f_bavail) * unit;
    // A file system reporting no file count at all is never taken as out of files.
    look.noFileLeft = fs.f_files > 0 && fs.f_ffree == 0;
    const unsigned long magic = static_cast<unsigned long>(fs.f_type);
    if (magic == fatMagic)
        look.type = "FAT";
    else if (magic == exfatMagic)
        look.type = "exFAT";
    else {
        struct stat st;
        if (fstat(fd, &st) == 0) {
            const std::string type = MountType(st.st_dev);
            // A FUSE block mount's files lie on the device's own number.
            look.type = FileSystemName(type, type == "fuseblk" ? DeviceType(st.st_dev) : "");
        }
        // Only when the mount table gave no type.
        if (look.type.empty() && magic == fuseMagic)
            look.type = "fuse";
    }
    return look;
}

bool DiskFull(SaveStep step, int error, const FileSystemLook& look, unsigned long long needed)
{
    if (error == ENOSPC)
        return true;
    // Only EPERM and EIO are reread, and only when the file system could be looked at.
    if ((error != EPERM && error != EIO) || !TakesRoom(step) || !look.known)
        return false;
    if (step == SaveStep::Open && look.noFileLeft)
        return true;
    // With needed 100, blockSize 4096 and freeBytes 2048, the least room is 4096, so the disk
    // counts as full; with both zero, only zero free bytes count.
    return look.freeBytes < std::max<unsigned long long>({needed, look.blockSize, 1});
}

std::string CharactersNotHeld(const FileSystemLook& look, const std::string& name)
{
    std::string found;
    if (look.type != "FAT" && look.type != "exFAT")
        return found;
    // Each refused character once, in order: "a:b:c?" gives ":?".
    for (const char c : name)
        if (std::string("\\/:*?\"<>|").find(c) != std::string::npos &&
            found.find(c) == std::string::npos)
            found += c;
    return found;
}

wxString SaveFailureReason(SaveStep step, int error, const FileSystemLook& look,
                           const std::string& name, unsigned long long needed)
{
    // Refusals of a name on FAT and exFAT: FUSE drivers answer EPERM or
    // ENOENT, the kernel's EINVAL, shares EIO.
    const bool nameRefusal = error == EPERM || error == ENOENT || error == EINVAL ||
                             error == EILSEQ || error == EIO;
    const std::string characters = CharactersNotHeld(look, name);
    // The name check comes before DiskFull, so a refused name on a nearly full FAT disk is not
    // reported as a full disk.
    if (nameRefusal && MakesOrNames(step) && !characters.empty()) {
        wxString quoted;
        // ":?*" becomes ":", "?" or "*", each in quotes.
        for (size_t i = 0; i < characters.size(); ++i) {
            if (i > 0)
                quoted += i + 1 == characters.size() ? " or " : ", ";
            quoted += wxString("\"") + characters[i] + "\"";
        }
        return wxString::Format("The file system of this folder (%s) cannot hold %s in a file name.",
                                look.type, quoted);
    }
    if (DiskFull(step, error, look, needed))
        return "The disk is full.";
    // With no errno, only the step's words and a full stop.
    if (error == 0)
        return wxString(StepWords(step)) + ".";
    return wxString(StepWords(step)) + ": " + wxSysErrorMsgStr(static_cast<unsigned long>(error));
}

} // namespace psFileCommon

// Preloaded (LD_PRELOAD) into a test process: linkat fails as on a file
// system or under a confinement that makes unnamed files but refuses to
// link them.
#include <cerrno>

extern "C" int linkat(int, const char*, int, const char*, int)
{
    errno = EPERM;
    return -1;
}

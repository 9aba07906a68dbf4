#include "FuzzSupport.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// Keeps every record away from stderr; formatting still runs for each one.
class QuietLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        last = msg;
    }

private:
    wxString last;
};

void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    std::fprintf(stderr, "wx assertion failed at %s:%d in %s: %s %s\n",
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

std::string scratch;

void RemoveScratch()
{
    if (!scratch.empty())
        std::system(("rm -rf '" + scratch + "'").c_str());
}
} // namespace

// Freed memory waits in a quarantine of 16 MB, not 256: the readers' 64 KB
// blocks then come back from it instead of from fresh pages at every input,
// and a use after a free within one input is still caught.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace fuzz {
void Initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "cannot initialise the toolkit\n");
        std::exit(1);
    }
    wxSetAssertHandler(AbortOnAssert);
    delete wxLog::SetActiveTarget(new QuietLog);
    // Saves flush to the disk: a folder in memory keeps that cheap. A run
    // may name the folder to work in (fork workers stopped at the end of a
    // run leave theirs behind, so the run removes that folder itself).
    const char* parent = std::getenv("POINTRY_FUZZ_SCRATCH");
    std::string pattern =
        std::string(parent && *parent ? parent : "/dev/shm") + "/pointry-fuzz-XXXXXX";
    char fallback[] = "/tmp/pointry-fuzz-XXXXXX";
    if (mkdtemp(pattern.data())) {
        scratch = pattern;
    } else if (mkdtemp(fallback)) {
        scratch = fallback;
    } else {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::atexit(RemoveScratch);
}

wxString ScratchPath(const std::string& name) { return wxString::FromUTF8(scratch + "/" + name); }

wxString WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratch + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        Fail("cannot write the input file " + path);
    return wxString::FromUTF8(path);
}

size_t TakeChoice(const uint8_t*& data, size_t& size, size_t count)
{
    if (size == 0)
        return 0;
    const size_t choice = data[0] % count;
    ++data;
    --size;
    return choice;
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
    std::abort();
}
} // namespace fuzz

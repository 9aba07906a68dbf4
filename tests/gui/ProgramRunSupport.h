#pragma once
// The real program run as a child process on the test's display.
#include "TestSupport.h"

#include <wx/utils.h>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct RunResult
{
    bool exited = false; // false: still running at the time-out (then killed)
    bool enough = false; // killed once the caller had seen enough
    int status = -1;
    std::string errors; // standard error
};

// Runs the program with these arguments; kills it after timeoutMs, or as
// soon as enough() holds (asked every 20 ms while it runs).
inline RunResult RunProgram(const std::vector<std::string>& args, long timeoutMs,
                            bool withDisplay = true, const std::function<bool()>& enough = {})
{
    TempDir scratch;
    const std::string errFile = (scratch.path() + "/stderr").ToStdString();
    std::vector<char*> argv;
    std::string program = POINTRY_PROGRAM_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        if (!withDisplay)
            unsetenv("DISPLAY");
        execv(argv[0], argv.data());
        _exit(127);
    }
    RunResult result;
    for (long waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            result.exited = true;
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (enough && enough()) {
            result.enough = true;
            break;
        }
        wxMilliSleep(20);
    }
    if (!result.exited) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    result.errors = ReadFileBytes(errFile);
    return result;
}

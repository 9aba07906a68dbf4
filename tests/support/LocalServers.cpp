#include "LocalServers.h"

#include "EasyCurl.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
// Bounds both the accept loop and the handling of a single connection, so the worker thread ends
// even if the server is never destroyed.
constexpr auto ServerLifetime = std::chrono::seconds(60);

// A TCP socket bound to 127.0.0.1 on a port the system picks; -1 on failure.
int BindLoopback(int& port)
{
    // SOCK_CLOEXEC keeps the socket from being inherited by programs started with Spawn.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back the one chosen.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

wxString LoopbackUrl(const char* scheme, int port)
{
    return wxString::Format("%s://127.0.0.1:%d", scheme, port);
}

// Starts a program with its output going to outFd (-1: thrown away); -1 on failure.
pid_t Spawn(std::vector<std::string> args, int outFd)
{
    // The pointers point into the strings of args, which is held by value and lives until
    // posix_spawnp has returned.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no output descriptor both stdout and stderr go to /dev/null; otherwise both are copied
    // onto outFd, so the caller reads them from one pipe.
    if (outFd < 0) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    pid_t pid = -1;
    // posix_spawnp looks argv[0] up in PATH and reports failure as its return value rather than
    // through errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    // Calls waitpid again whenever a signal interrupted it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs a program to its end with its output thrown away; true on exit code 0.
bool RunQuiet(std::vector<std::string> args)
{
    const pid_t pid = Spawn(std::move(args), -1);
    if (pid < 0)
        return false;
    const int status = WaitFor(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

// ---- HTTP server

LocalHttpServer::LocalHttpServer(HttpReply reply, std::string expectedPath,
                                 std::string expectedAgent)
    : reply(std::move(reply)), expectedPath(std::move(expectedPath)),
      expectedAgent(std::move(expectedAgent))
{
    listener = BindLoopback(port);
    // On any failure listener stays -1 and no worker starts.
    if (listener >= 0 && listen(listener, 8) != 0) {
        close(listener);
        listener = -1;
    }
    if (listener >= 0)
        worker = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The worker checks stop through Stopping() at each 50 ms poll, so the join waits only until
    // its next check.
    stop = true;
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        close(listener);
}

wxString LocalHttpServer::BaseUrl() const { return LoopbackUrl("http", port); }

std::vector<HttpRequestSeen> LocalHttpServer::Requests() const
{
    // The worker appends to seen concurrently; the lock guards the copy that is returned.
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

bool LocalHttpServer::Stopping() const { return stop; }

void LocalHttpServer::Run()
{
    const auto end = Clock::now() + ServerLifetime;
    while (!Stopping() && Clock::now() < end) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // One connection at a time: it is served and closed before the next accept.
        Serve(connection);
        close(connection);
    }
}

void LocalHttpServer::Serve(int connection)
{
    const auto end = Clock::now() + ServerLifetime;
    auto alive = [&] { return !Stopping() && Clock::now() < end; };

    // The request head, up to its empty line (16 KiB at most).
    std::string head;
    // Reads until the blank line ending the head, 16384 bytes, or stop or the deadline; any body
    // is never read, and a closed or failed recv ends without recording the request.
    while (alive() && head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        pollfd p{connection, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buffer[2048];
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<size_t>(n));
    }

    HttpRequestSeen request;
    const size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t sp1 = first.find(' ');
    // For "GET /a HTTP/1.1", sp1 is 3 and sp2 is 6, so method is "GET" and path "/a"; with no
    // space at all sp1 is npos, the search from npos finds nothing and both stay empty.
    const size_t sp2 = first.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
    if (sp1 != std::string::npos && sp2 != std::string::npos) {
        request.method = first.substr(0, sp1);
        request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    // Each step starts at the CRLF before a header line; a name matches only when it is exactly 10
    // characters before the colon, compared without case, so "user-agent:  x" gives "x" after
    // leading spaces are skipped.
    for (size_t at = lineEnd; at != std::string::npos && at + 2 < head.size();) {
        const size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && strncasecmp(line.c_str(), "User-Agent", colon) == 0 &&
            colon == 10) {
            const size_t value = line.find_first_not_of(' ', colon + 1);
            request.userAgent = value == std::string::npos ? "" : line.substr(value);
        }
        at = next;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before any reply, so stalled and rejected requests appear in Requests() too.
        seen.push_back(request);
    }

    if (reply.stall) {
        // Keep the connection open without a word until the client gives up.
        while (alive()) {
            pollfd p{connection, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buffer[256];
                if (recv(connection, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        }
        return;
    }

    HttpReply answer = reply;
    // Any mismatch in method, path or agent gets a 400 reply in place of the scripted one.
    if (request.method != "GET" || request.path != expectedPath ||
        request.userAgent != expectedAgent) {
        answer = HttpReply{};
        answer.status = 400;
        answer.reason = "Bad Request";
        answer.body = "unexpected request\n";
    }
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    out += "Content-Type: text/plain\r\nConnection: close\r\n";
    for (const std::string& h : answer.headers)
        out += h + "\r\n";
    out += "\r\n";
    // Content-Length is always the whole body; with body "hello" and splitAt 2, "he" goes out with
    // the head and "llo" 200 ms later. A splitAt beyond the body sends everything at once.
    const size_t split = std::min(answer.splitAt, answer.body.size());
    out += answer.body.substr(0, split);

    auto sendAll = [&](const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size() && alive()) {
            pollfd p{connection, POLLOUT, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n =
                send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false; // the client closed the connection
            sent += static_cast<size_t>(n);
        }
        return sent == bytes.size();
    };
    if (!sendAll(out))
        return;
    if (split < answer.body.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!sendAll(answer.body.substr(split)))
            return;
    }
    // Ends the sending side so the client sees the end of the response; Run closes the socket
    // afterwards.
    shutdown(connection, SHUT_WR);
}

// ---- TLS server

LocalTlsServer::LocalTlsServer(const wxString& folder)
{
    const std::string key = (folder + "/key.pem").ToStdString();
    const std::string cert = (folder + "/cert.pem").ToStdString();
    if (!RunQuiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                   "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"})) {
        output = "openssl req failed";
        return;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    // `timeout` ends the server by itself should the test never stop it.
    child = Spawn({"timeout", "60", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert,
                   "-key", key, "-www", "-naccept", "1"},
                  pipeFds[1]);
    // The parent closes its write end so read reports end of file once the child and its copy of
    // the pipe are gone.
    close(pipeFds[1]);
    outFd = pipeFds[0];
    if (child < 0)
        return;
    // The server names its port on a line "ACCEPT 127.0.0.1:<port>".
    const auto end = Clock::now() + std::chrono::seconds(10);
    const std::string marker = "ACCEPT 127.0.0.1:";
    while (Clock::now() < end) {
        const size_t at = output.find(marker);
        if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
            port = std::atoi(output.c_str() + at + marker.size());
            break;
        }
        pollfd p{outFd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(outFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
}

LocalTlsServer::~LocalTlsServer()
{
    if (child > 0) {
        kill(child, SIGTERM);
        // Reaps the child so it does not stay a zombie.
        WaitFor(child);
    }
    if (outFd >= 0)
        close(outFd);
}

wxString LocalTlsServer::BaseUrl() const { return LoopbackUrl("https", port); }

// ---- Listener with a full queue

StuckListener::StuckListener()
{
    int bound = 0;
    listener = BindLoopback(bound);
    // The listener never accepts, so connections it has queued stay there.
    if (listener < 0 || listen(listener, 0) != 0)
        return;
    // The queue takes one connection; later handshakes are dropped.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(bound));
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, so connect returns at once even when its handshake is dropped; its result
        // is ignored.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    // Gives the handshakes time to fill the queue before the port is published; earlier failures
    // return with port never set here.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    port = bound;
}

StuckListener::~StuckListener()
{
    for (int fd : fillers)
        close(fd);
    if (listener >= 0)
        close(listener);
}

wxString StuckListener::BaseUrl() const { return LoopbackUrl("http", port); }

int ClosedLoopbackPort()
{
    int port = 0;
    // Bound and then closed, so the port was free a moment ago and nothing listens on it; 0 when
    // binding fails.
    const int fd = BindLoopback(port);
    if (fd < 0)
        return 0;
    close(fd);
    return port;
}

// ---- Environment

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name)
{
    // The old value is copied because setenv may invalidate the pointer getenv returned.
    if (const char* current = std::getenv(name)) {
        had = true;
        old = current;
    }
    // A null or empty value removes the variable instead of setting it empty.
    if (value && *value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    // Puts back the old value, or removes the variable if it did not exist.
    if (had)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

// Sets both spellings, since either one may be read.
ScopedNoProxy::ScopedNoProxy() : lower("no_proxy", "127.0.0.1"), upper("NO_PROXY", "127.0.0.1") {}

ScopedCurlLimits::ScopedCurlLimits(long connectTimeoutMs, long totalTimeoutMs)
{
    EasyCurl::Limits limits;
    limits.connectTimeoutMs = connectTimeoutMs;
    limits.totalTimeoutMs = totalTimeoutMs;
    // SetLimits returns the limits in force before; the destructor sets those two timeouts again.
    const EasyCurl::Limits old = EasyCurl::SetLimits(limits);
    oldConnect = old.connectTimeoutMs;
    oldTotal = old.totalTimeoutMs;
}

ScopedCurlLimits::~ScopedCurlLimits()
{
    EasyCurl::Limits limits;
    limits.connectTimeoutMs = oldConnect;
    limits.totalTimeoutMs = oldTotal;
    EasyCurl::SetLimits(limits);
}

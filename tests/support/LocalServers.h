#pragma once
// Real servers on the loopback address for the network tests: a small HTTP
// server in a thread of the test, a TLS server with a self-signed
// certificate (an openssl child process), a listener whose queue is full (a
// connection never completes) and a closed port. Each binds 127.0.0.1 only,
// on a port the system picks, and stops by itself when the test ends or
// after a minute at most.
#include <wx/string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// What the HTTP server answers to every request.
struct HttpReply
{
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> headers; // extra "Name: value" lines
    std::string body;
    // The body goes out in two writes this many bytes apart, with a pause
    // between them (npos: one write).
    size_t splitAt = std::string::npos;
    // Read the request, then never answer.
    bool stall = false;
};

struct HttpRequestSeen
{
    std::string method, path, userAgent;
};

class LocalHttpServer
{
public:
    // A request for another path or with another user agent gets
    // "400 Bad Request" instead of the reply.
    explicit LocalHttpServer(HttpReply reply, std::string expectedPath = "/soft/versions.txt",
                             std::string expectedAgent = "Mozilla/5.0");
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool IsOk() const { return listener >= 0; }
    int Port() const { return port; }
    wxString BaseUrl() const; // "http://127.0.0.1:<port>"
    std::vector<HttpRequestSeen> Requests() const;

private:
    void Run();
    void Serve(int connection);
    bool Stopping() const;

    HttpReply reply;
    std::string expectedPath, expectedAgent;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::vector<HttpRequestSeen> seen;
    std::thread worker;
};

// `openssl s_server` with a certificate for 127.0.0.1 signed by itself, made
// in the given folder.
class LocalTlsServer
{
public:
    explicit LocalTlsServer(const wxString& folder);
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    bool IsOk() const { return port > 0; }
    wxString BaseUrl() const; // "https://127.0.0.1:<port>"
    // The server's own output (for a failing test's message).
    const std::string& Output() const { return output; }

private:
    pid_t child = -1;
    int outFd = -1;
    int port = 0;
    std::string output;
};

// A listening socket with a full queue: connecting to it never completes.
class StuckListener
{
public:
    StuckListener();
    ~StuckListener();
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;
    bool IsOk() const { return port > 0; }
    wxString BaseUrl() const;

private:
    int listener = -1;
    std::vector<int> fillers;
    int port = 0;
};

// A loopback port that nothing listens on (bound once, then closed).
int ClosedLoopbackPort();

// Sets an environment variable while it lives (an empty value unsets it).
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name, old;
    bool had = false;
};

// no_proxy / NO_PROXY for 127.0.0.1 while it lives, so that a proxy set in
// the environment is never asked.
class ScopedNoProxy
{
public:
    ScopedNoProxy();

private:
    ScopedEnv lower, upper;
};

// Shorter time-outs for the requests made while it lives.
class ScopedCurlLimits
{
public:
    ScopedCurlLimits(long connectTimeoutMs, long totalTimeoutMs);
    ~ScopedCurlLimits();
    ScopedCurlLimits(const ScopedCurlLimits&) = delete;
    ScopedCurlLimits& operator=(const ScopedCurlLimits&) = delete;

private:
    long oldConnect, oldTotal;
};

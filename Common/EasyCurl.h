#pragma once
// A small wrapper around libcurl's easy interface: one HTTP(S) GET into a
// text. TLS peer and host checks stay at libcurl's defaults (on); redirects
// are not followed; every request has connect and total time-outs and a
// size limit on the answer.
#include <wx/string.h>

#include <string>

typedef void CURL;

class EasyCurl
{
public:
    // Time-outs of every request (milliseconds) and the largest answer taken.
    struct Limits
    {
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 30000;
    };
    static constexpr size_t MaxResponseBytes = 64 * 1024;

    explicit EasyCurl(const wxString& userAgent);
    ~EasyCurl();
    EasyCurl(const EasyCurl&) = delete;
    EasyCurl& operator=(const EasyCurl&) = delete;

    bool HasHandle() const { return handle != nullptr; }

    // One GET. 0 (CURLE_OK) when the whole answer arrived, whatever its HTTP
    // status; otherwise the first libcurl error code, -1 without a handle.
    // The answer is decoded once, after the transfer, as UTF-8 (a byte order
    // mark is honoured) falling back to Windows code page 1252.
    int Get(const wxString& url, wxString& response);

    // libcurl's write callback: appends to the byte buffer given as user
    // pointer; refuses the chunk (ending the transfer) once the answer would
    // grow beyond MaxResponseBytes.
    static size_t WriteCallback(char* data, size_t size, size_t count, void* user);

    // Limits of the requests made from now on; returns the previous ones.
    // Tests shorten the time-outs with this.
    static Limits SetLimits(const Limits& limits);
    static Limits CurrentLimits();

private:
    wxString userAgent;
    CURL* handle = nullptr;
};

/*
 * Runs single HTTP GETs through a libcurl easy handle owned by each object, under time-out limits
 * shared by the whole process in a function-local static. Get resets the handle, sets the URL,
 * user agent, a write callback into a local byte string, no redirects and the time-outs, then
 * performs the transfer and decodes the collected bytes once. WriteCallback caps the buffer at
 * MaxResponseBytes. Each constructor's curl_global_init is matched by curl_global_cleanup in the
 * destructor.
 */
#include "EasyCurl.h"

#include "TextDecoding.h"

#include <curl/curl.h>
#include <wx/log.h>

namespace {
EasyCurl::Limits& LimitsInForce()
{
    static EasyCurl::Limits limits;
    return limits;
}
} // namespace

EasyCurl::Limits EasyCurl::SetLimits(const EasyCurl::Limits& limits)
{
    const EasyCurl::Limits previous = LimitsInForce();
    LimitsInForce() = limits;
    return previous;
}

EasyCurl::Limits EasyCurl::CurrentLimits() { return LimitsInForce(); }

EasyCurl::EasyCurl(const wxString& userAgent) : userAgent(userAgent)
{
    curl_global_init(CURL_GLOBAL_ALL);
    handle = curl_easy_init();
    if (!handle)
        wxLogError("Failed to initialise CURL!");
}

EasyCurl::~EasyCurl()
{
    if (handle)
        curl_easy_cleanup(handle);
    curl_global_cleanup();
}

size_t EasyCurl::WriteCallback(char* data, size_t size, size_t count, void* user)
{
    std::string& bytes = *static_cast<std::string*>(user);
    const size_t n = size * count;
    // Compared as room left rather than as bytes.size() + n, so the sum cannot overflow;
    // bytes.size() never exceeds the cap, so the subtraction cannot wrap. With 65,000 bytes held,
    // a 1,000-byte chunk exceeds the 536 left and is refused.
    if (n > MaxResponseBytes - bytes.size())
        return 0; // libcurl ends the transfer with a write error
    bytes.append(data, n);
    return n;
}

int EasyCurl::Get(const wxString& url, wxString& response)
{
    if (!handle)
        return -1;
    // Clears options left by the previous Get, so each request starts from libcurl's defaults.
    curl_easy_reset(handle);

    const wxScopedCharBuffer urlText = url.utf8_str();
    const wxScopedCharBuffer agentText = userAgent.utf8_str();
    std::string bytes;
    // Copied once, so a SetLimits call made during this request cannot mix old and new values.
    const EasyCurl::Limits limits = LimitsInForce();

    CURLcode code = curl_easy_setopt(handle, CURLOPT_URL, urlText.data());
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_USERAGENT, agentText.data());
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &EasyCurl::WriteCallback);
    // Runs on every path past the handle check, so any setopt or transfer failure returns an empty
    // response.
    response.clear();
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bytes);
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 0L);
    // A server that never answers must not hold the window for ever.
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    if (code == CURLE_OK)
        code = curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    if (code != CURLE_OK)
        return code;

    code = curl_easy_perform(handle);
    // An empty answer skips decoding and leaves response empty.
    if (code == CURLE_OK && !bytes.empty()) {
        // One decoding of the whole answer, as text files are decoded: a
        // character split between two chunks stays whole.
        response = TextDecoding::DecodeText(bytes.data(), bytes.size());
    }
    return code;
}

/*
 * Fetches the maker's published version list over HTTP and checks the entry for one application
 * against the running version. BaseUrl takes the base from the environment variable named by
 * BaseUrlVariable, or else from the build-time host. GetVersion downloads the list and passes it
 * to VersionFromList. CompareVersions decides whether the published version is newer, comparing
 * only plain decimal numbers accepted by ParseVersionNumber.
 */
#include "CheckUpdatesCurl.h"

#include "EasyCurl.h"
#include "pwxFileCommon.h"

#include <curl/curl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cmath>

#ifndef POINTRY_MAKER_HOST
#error "POINTRY_MAKER_HOST (the maker's web host) is set by the build"
#endif

namespace CheckUpdates {

wxString BaseUrl()
{
    wxString base;
    if (wxGetEnv(BaseUrlVariable, &base) && !base.empty()) {
        // Trailing slashes are stripped so that appending "/soft/versions.txt" gives no double
        // slash.
        while (base.EndsWith("/"))
            base.RemoveLast();
        return base;
    }
    return wxString("https://") + POINTRY_MAKER_HOST;
}

wxString VersionListUrl() { return BaseUrl() + "/soft/versions.txt"; }

bool GetVersion(wxString appName, wxString& version)
{
    EasyCurl curl("Mozilla/5.0");
    if (!curl.HasHandle())
        return false;
    const wxString url = VersionListUrl();
    wxString response;
    const int code = curl.Get(url, response);
    // A nonzero result is read as a CURLcode to get libcurl's error text.
    if (code != 0) {
        wxLogError("%s", curl_easy_strerror(static_cast<CURLcode>(code)));
        wxLogError("Network Error!\n\nURL:\n%s", url);
        return false;
    }
    return VersionFromList(response, appName, version);
}

bool VersionFromList(const wxString& list, const wxString& appName, wxString& version)
{
    version.clear();
    // The first occurrence of appName is used; the version is the text after its next comma up to
    // the line end, so "Viewer,2.5\n" gives "2.5".
    const size_t at = list.find(appName);
    if (at == wxString::npos)
        return false;
    wxString rest = list.Mid(at);
    psFileCommon::NextField(rest, ',');
    version = psFileCommon::NextField(rest, '\n');
    const wxString trimmed = " ,\t\r\n";
    psFileCommon::TrimLeftChars(version, trimmed);
    psFileCommon::TrimRightChars(version, trimmed);
    return !version.empty();
}

bool ParseVersionNumber(const wxString& text, double& value)
{
    // Check the decimal form first: the C library would also take "inf",
    // "nan" and hexadecimal numbers.
    size_t i = 0;
    const size_t n = text.length();
    // at returns 0 past the end, so every scan stops at the end of the text.
    auto at = [&](size_t k) { return k < n ? text[k].GetValue() : 0; };
    auto digits = [&]() {
        const size_t start = i;
        while (at(i) >= '0' && at(i) <= '9')
            ++i;
        return i - start;
    };
    while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r'))
        ++i;
    if (at(i) == '+' || at(i) == '-')
        ++i;
    size_t mantissa = digits();
    if (at(i) == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-')
            ++i;
        if (digits() == 0)
            return false;
    }
    // Any character left over rejects the text: " 2.5" passes, but "2.5 " fails.
    if (i != n)
        return false;
    double v = 0;
    // A value such as "1e999" is rejected here, either by ToCDouble or by isfinite.
    if (!text.ToCDouble(&v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

Verdict CompareVersions(const wxString& published, const wxString& own)
{
    // Identical strings count as up to date even when they are not numbers.
    if (published == own)
        return Verdict::UpToDate;
    double publishedNumber = 0, ownNumber = 0;
    if (!ParseVersionNumber(published, publishedNumber) || !ParseVersionNumber(own, ownNumber))
        return Verdict::NotANumber;
    // The comparison is numeric, so "2.10" reads as 2.1 and is older than "2.9".
    return publishedNumber > ownNumber ? Verdict::NewerAvailable : Verdict::UpToDate;
}

} // namespace CheckUpdates

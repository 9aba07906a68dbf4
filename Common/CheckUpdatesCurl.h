#pragma once
// The online version check: the maker's version list, the version listed for
// this program, and its comparison with the program's own version.
#include <wx/string.h>

namespace CheckUpdates {

// Environment variable that replaces the maker's "https://host" for the
// version list (tests point it at a local server); unset or empty in normal use.
inline constexpr const char* BaseUrlVariable = "POINTRY_UPDATE_BASE_URL";

// "https://" + the maker's web host of the build, or the override above.
wxString BaseUrl();
// The address of the version list: BaseUrl() + "/soft/versions.txt".
wxString VersionListUrl();

// Downloads the version list and picks the version listed for appName.
// A failed request logs libcurl's error text and "Network Error!" with the
// address. True when a non-empty version text was found.
bool GetVersion(wxString appName, wxString& version);

// The version text after the first occurrence of appName in the list (exact,
// case-sensitive): the field after the next comma, up to the line end, with
// quotes removed and blanks, commas, tabs, CR and LF trimmed.
// True when it is not empty.
bool VersionFromList(const wxString& list, const wxString& appName, wxString& version);

// A plain decimal number (sign, digits, point, exponent) with a finite value,
// read with '.' as the decimal point whatever the locale. "nan", "inf",
// hexadecimal numbers and trailing text are not numbers.
bool ParseVersionNumber(const wxString& text, double& value);

enum class Verdict
{
    UpToDate,       // equal text, or a published number not above the own one
    NewerAvailable, // the published number is greater
    NotANumber      // either text is not a number
};
// Equal texts are up to date without a conversion; "2.10" counts as 2.1.
Verdict CompareVersions(const wxString& published, const wxString& own);

} // namespace CheckUpdates

// What the build puts beside the program: the major-city list made from the
// tz database and the help book with a page for every section id.
#include "CityList.h"
#include "Pointry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

// Loads the built majorcities.txt as an ordinary point list. The false second argument replaces
// rather than appends. It then turns the points into cities and sorts them by name.
CityList LoadMajorCities()
{
    Pointry points;
    EXPECT_TRUE(points.Load(BuiltProgramFile("majorcities.txt"), false));
    CityList cities;
    cities.Load(points, true);
    cities.SortByName();
    return cities;
}

// Matches name and country together and returns null when no city matches.
const CityPoint* Find(const CityList& cities, const wxString& name, const wxString& country)
{
    for (const CityPoint& c : cities)
        if (c.name == name && c.country == country)
            return &c;
    return nullptr;
}

// Runs the city-list script on two small tables; returns its exit status.
int RunCityScript(const TempDir& dir, const std::string& zones, const std::string& countries,
                  const wxString& output)
{
    // Both tables are written into the temporary folder, so the script reads only these rows.
    EXPECT_TRUE(WriteFileBytes(dir.Path("zones.tab"), zones));
    EXPECT_TRUE(WriteFileBytes(dir.Path("countries.tab"), countries));
    // The script is run from the source tree with sh, and its error output is discarded. Only the
    // exit status and whether the output file exists tell the cases apart.
    const wxString command = wxString::Format(
        "sh '%s/ProgramFolder/make-majorcities.sh' '%s' '%s' '%s' 2>/dev/null", POINTRY_SOURCE_DIR,
        dir.Path("zones.tab"), dir.Path("countries.tab"), output);
    const int status = std::system(command.utf8_str());
    // A script ended by a signal gives -1, which the caller treats like any other failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every entry of the help book by name, with its text.
std::map<wxString, wxString> ReadBook()
{
    std::map<wxString, wxString> files;
    wxFFileInputStream file(BuiltProgramFile("Pointry-Sync.htb"));
    if (!file.IsOk())
        return files;
    // The .htb file is read as a zip archive. Each entry is decoded as UTF-8 text and stored under
    // its name with Unix separators.
    wxZipInputStream zip(file);
    std::unique_ptr<wxZipEntry> entry;
    // The comma expression gives each entry to the unique_ptr before testing it. The loop
    // therefore ends when GetNextEntry returns null, and each entry is freed on the next pass.
    while (entry.reset(zip.GetNextEntry()), entry) {
        wxStringOutputStream text(nullptr, wxConvUTF8);
        zip.Read(text);
        files[entry->GetName(wxPATH_UNIX)] = text.GetString();
    }
    return files;
}

} // namespace

TEST(MajorCities, LoadsAsATwoColumnCityListOfAFewHundredRows)
{
    const CityList cities = LoadMajorCities();
    // Checks only a range for the row count, not an exact number of cities.
    EXPECT_GE(cities.size(), 250u);
    EXPECT_LE(cities.size(), 500u);
    for (const CityPoint& c : cities) {
        EXPECT_FALSE(c.name.empty());
        EXPECT_FALSE(c.country.empty()) << c.name;
        EXPECT_LE(std::fabs(c.lat), 90.0) << c.name;
        EXPECT_LE(std::fabs(c.lon), 180.0) << c.name;
        // The list holds no heights, so every city must carry NoAltitude.
        EXPECT_EQ(c.elev, NoAltitude) << c.name;
    }
}

TEST(MajorCities, DegreesMinutesAndSecondsBecomeDecimalDegrees)
{
    struct Case
    {
        const char* city;
        const char* country;
        double lat, lon; // from the zone table's ISO 6709 text
    };
    // For example, Paris's +4852+00220 is 48 degrees 52 minutes and 2 degrees 20 minutes, which is
    // about 48.8667 and 2.3333. A minus sign makes the whole value negative, minutes and seconds
    // included.
    const Case cases[] = {
        {"Paris", "France", 48 + 52 / 60.0, 2 + 20 / 60.0},                    // +4852+00220
        {"New York", "United States", 40 + 42 / 60.0 + 51 / 3600.0,             // +404251
         -(74 + 0 / 60.0 + 23 / 3600.0)},                                       // -0740023
        {"Buenos Aires", "Argentina", -(34 + 36 / 60.0), -(58 + 27 / 60.0)},    // three-part zone name
        {"Sydney", "Australia", -(33 + 52 / 60.0), 151 + 13 / 60.0},
        {"Los Angeles", "United States", 34 + 3 / 60.0 + 8 / 3600.0,
         -(118 + 14 / 60.0 + 34 / 3600.0)},
        {"Sao Tome", "Sao Tome & Principe", 20 / 60.0, 6 + 44 / 60.0},
        {"Abidjan", "C\u00f4te d'Ivoire", 5 + 19 / 60.0, -(4 + 2 / 60.0)},      // UTF-8 country
    };
    const CityList cities = LoadMajorCities();
    for (const Case& c : cases) {
        const CityPoint* city = Find(cities, wxString::FromUTF8(c.city), wxString::FromUTF8(c.country));
        ASSERT_NE(city, nullptr) << c.city;
        EXPECT_NEAR(city->lat, c.lat, 1e-6) << c.city;
        EXPECT_NEAR(city->lon, c.lon, 1e-6) << c.city;
    }
}

TEST(MajorCities, ScriptRefusesBrokenTablesAndWritesNothing)
{
    const std::string countries = "# codes\nFR\tFrance\nUS\tUnited States\n";
    struct Case
    {
        const char* what;
        const char* zones;
        bool ok;
    };
    // Only the good table may produce a file. Each broken one must make the script exit nonzero
    // and leave no output file behind.
    const Case cases[] = {
        {"good", "# zones\nFR\t+4852+00220\tEurope/Paris\nUS\t+404251-0740023\tAmerica/New_York\n",
         true},
        {"minutes missing", "FR\t+48+002\tEurope/Paris\n", false},
        {"no longitude sign", "FR\t+485200220\tEurope/Paris\n", false},
        {"unknown country", "XX\t+4852+00220\tEurope/Paris\n", false},
        {"no zones at all", "# only a comment\n", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const wxString output = dir.Path("majorcities.txt");
        const int status = RunCityScript(dir, c.zones, countries, output);
        EXPECT_EQ(status == 0, c.ok) << c.what;
        EXPECT_EQ(wxFileName::FileExists(output), c.ok) << c.what;
        if (!c.ok)
            continue;
        Pointry points;
        ASSERT_TRUE(points.Load(output, false));
        CityList cities;
        cities.Load(points, true);
        ASSERT_EQ(cities.size(), 2u);
        // This list is not sorted, so the cities keep the zone table's row order and Paris comes
        // first.
        EXPECT_EQ(cities.front().name + "|" + cities.front().country, "Paris|France");
        EXPECT_EQ(cities.back().name + "|" + cities.back().country, "New York|United States");
        // Lone points: no line joins the two cities.
        int breaks = 0;
        for (const MapPoint& p : points)
            breaks += p.type == MapPointType::Break;
        // Two breaks: one for each city.
        EXPECT_EQ(breaks, 2);
    }
}

TEST(HelpBook, EverySectionIdHasItsPageInTheBook)
{
    const std::map<wxString, wxString> book = ReadBook();
    ASSERT_TRUE(book.count("Pointry-Sync.hhp")) << "the book's project file";
    ASSERT_TRUE(book.count("Pointry-Sync.hhc"));
    const wxString& contents = book.at("Pointry-Sync.hhc");

    // Each contents entry: its page and, for the numbered ones, the id.
    wxRegEx entry("<object type=\"text/sitemap\">(.*?)</object>", wxRE_ADVANCED);
    wxRegEx local("<param name=\"Local\" value=\"([^\"]+)\">", wxRE_ADVANCED);
    wxRegEx id("<param name=\"ID\" value=\"([0-9]+)\">", wxRE_ADVANCED);
    std::map<long, wxString> pages;
    int unnumbered = 0;
    wxString rest = contents;
    // Each pass matches the first sitemap object left in the text, then drops the text up to the
    // end of that match, so each object is seen once.
    while (entry.Matches(rest)) {
        const wxString object = entry.GetMatch(rest, 1);
        ASSERT_TRUE(local.Matches(object)) << object;
        const wxString page = local.GetMatch(object, 1);
        EXPECT_TRUE(page.EndsWith(".html")) << page;
        EXPECT_TRUE(book.count(page)) << page << " is missing from the book";
        long number = 0;
        // An ID that does not parse counts as unnumbered, and only index.html may be unnumbered.
        if (id.Matches(object) && id.GetMatch(object, 1).ToLong(&number)) {
            EXPECT_FALSE(pages.count(number)) << "id " << number << " twice";
            pages[number] = page;
        } else {
            ++unnumbered;
            EXPECT_EQ(page, "index.html") << "only the contents page has no id";
        }
        size_t start = 0, length = 0;
        entry.GetMatch(&start, &length);
        rest = rest.Mid(start + length);
    }
    EXPECT_EQ(unnumbered, 1);
    std::set<long> ids;
    for (const auto& p : pages)
        ids.insert(p.first);
    // Id 3 is not in the expected set, so the contents must not number any page 3.
    EXPECT_EQ(ids, (std::set<long>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    // Every page is a real one: a title and some text, and its links lead into the book.
    wxRegEx link("href=\"([^\"#]+)", wxRE_ADVANCED);
    // Only the .html pages are checked; the project and contents files are skipped.
    for (const auto& [name, text] : book) {
        if (!name.EndsWith(".html"))
            continue;
        EXPECT_TRUE(text.Contains("<title>")) << name;
        EXPECT_GT(text.length(), 800u) << name;
        wxString links = text;
        // The link pattern stops at a quote or #, so page.html#part is checked as page.html. Each
        // link found is cut off before the next search.
        while (link.Matches(links)) {
            const wxString target = link.GetMatch(links, 1);
            EXPECT_TRUE(book.count(target)) << name << " links to " << target;
            size_t start = 0, length = 0;
            link.GetMatch(&start, &length);
            links = links.Mid(start + length);
        }
    }
    // pages[2] is the page that the contents file gives the ID 2.
    EXPECT_TRUE(book.at(pages[2]).Contains("NASA")) << "the licence page credits the picture";
    EXPECT_TRUE(book.at(pages[2]).Contains("tz database")) << "and the city data";
}

/*
 * Loads small GPX and KML documents through the same path as a file and checks how each element's
 * text is put together from its pieces. Each case puts its body into a GPX or KML frame at the %s
 * marker. It then loads the result under a name whose extension picks the reader, and compares the
 * records it gets with the expected ones.
 */
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Every XML reader takes an element's whole text: its character data and
// CDATA sections in order, comments and processing instructions left out.
// (OpenStreetMap files hold their values in attributes, not in texts.)
TEST(PointryXMLText, CommentsAndCDATAInsideTexts)
{
    const std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">%s</gpx>\n";
    const std::string kml = "<?xml version=\"1.0\"?>\n<kml xmlns:gx=\"http://www.google.com/kml/"
                            "ext/2.2\"><Document><Placemark>%s</Placemark></Document></kml>\n";
    struct Case
    {
        const char* what;
        const char* extension;
        // Held by reference because the two frames are locals that outlive the cases array, so no
        // frame is copied into each case.
        const std::string& frame;
        const char* body;
        Strings records;
    };
    // In the KML cases the text 8.51,48.26,768 becomes V:48.26,8.51,768. KML writes longitude
    // before latitude, while the records show latitude first. Every expected list ends with a B
    // record.
    const Case cases[] = {
        {"comment inside a KML coordinate list", "kml", kml,
         "<LineString><altitudeMode>absolute</altitudeMode><coordinates>8.51,48.26,768 "
         "<!-- t=1 --> 8.52,48.27,770 <!-- t=2 -->\n8.53,48.28,772</coordinates></LineString>",
         {"V:48.26,8.51,768", "V:48.27,8.52,770", "V:48.28,8.53,772", "B"}},
        {"comment inside a KML track position", "kml", kml,
         "<gx:Track><altitudeMode>absolute</altitudeMode><when>t1</when>"
         "<gx:coord>8.51 48.26 7<!-- m -->68</gx:coord></gx:Track>",
         {"V:48.26,8.51,768:t1", "B"}},
        {"comment inside a GPX ele", "gpx", gpx,
         "<wpt lat=\"1\" lon=\"2\"><ele>12<!-- m -->3</ele></wpt>", {"M:1,2,123", "B"}},
        {"processing instruction inside a GPX ele", "gpx", gpx,
         "<wpt lat=\"1\" lon=\"2\"><ele>4<?pi x?>5.5</ele></wpt>", {"M:1,2,45.5", "B"}},
        {"comment inside a GPX name", "gpx", gpx,
         "<wpt lat=\"1\" lon=\"2\"><name>Caf<!-- e -->\xc3\xa9 bar</name></wpt>",
         {"M:1,2,-:Caf\xc3\xa9 bar", "B"}},
        {"comment inside a KML name", "kml", kml,
         "<name>Opera <!-- hall -->House</name><Point><coordinates>151.2,-33.9</coordinates>"
         "</Point>",
         {"M:-33.9,151.2,-:Opera House", "B"}},
        {"CDATA in a GPX name", "gpx", gpx,
         "<wpt lat=\"1\" lon=\"2\"><name>Tom <![CDATA[& <Jerry>]]> show</name></wpt>",
         {"M:1,2,-:Tom & <Jerry> show", "B"}},
        {"CDATA in a KML name", "kml", kml,
         "<name>Tom <![CDATA[&]]> Jerry</name><Point><coordinates>1,2</coordinates></Point>",
         {"M:2,1,-:Tom & Jerry", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.frame;
        // Only the first %s is replaced, and each frame holds exactly one.
        text.replace(text.find("%s"), 2, c.body);
        Pointry list;
        const std::string name = std::string("in.") + c.extension;
        // A reader that kept a comment or processing instruction would split or change the number
        // or label, so the records comparison catches it. A reader that dropped CDATA would lose
        // the & and <Jerry> text.
        const Loaded r = LoadFileText(list, text, name.c_str(), false, false, &Pointry::Load);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_EQ(r.records, c.records);
    }
}

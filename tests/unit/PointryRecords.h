#pragma once
// Point records as short texts, and small helpers for the point-list reader tests.
#include "Pointry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

inline std::string Num(double v)
{
    if (v == NoAltitude)
        return "-";
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(12);
    out << v;
    return out.str();
}

inline std::string Hex(const wxColour& c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", c.Red(), c.Green(), c.Blue(), c.Alpha());
    return text;
}

// One record as a short text: "B" for a break, else
// type:lat,lon,alt[:label][#rrggbbaa][ rel]. Colour only when wanted.
inline std::string Describe(const MapPoint& p, bool colour)
{
    if (p.type == MapPointType::Break)
        return "B";
    const char* types = "VMBC";
    std::string s =
        std::string(1, types[p.type]) + ":" + Num(p.lat) + "," + Num(p.lon) + "," + Num(p.alt);
    if (!p.label.empty())
        s += ":" + p.label.utf8_string();
    if (colour)
        s += "#" + Hex(p.colour);
    if (p.altMode == AltitudeMode::RelativeToGround)
        s += " rel";
    return s;
}

inline std::vector<std::string> Records(const Pointry& list, bool colour = false)
{
    std::vector<std::string> out;
    for (const MapPoint& p : list)
        out.push_back(Describe(p, colour));
    return out;
}

inline Strings Utf8(const std::vector<wxString>& texts)
{
    Strings out;
    for (const wxString& t : texts)
        out.push_back(t.utf8_string());
    return out;
}

// Offset of the n-th occurrence (0-based) of what in the text, plus skip.
// pugixml gives an element's offset as that of its name, after the '<'.
inline int OffsetOf(const std::string& text, const std::string& what, int n = 0, int skip = 1)
{
    size_t at = text.find(what);
    while (n-- > 0)
        at = text.find(what, at + 1);
    return static_cast<int>(at) + skip;
}

// What a load of a text written to a file of its own gave.
struct Loaded
{
    bool ok = false;
    Strings records;
    Strings errors;
    wxString path; // of the file read
};

// Writes the text to a temporary file named name and reads it with the reader.
inline Loaded LoadFileText(Pointry& list, const std::string& text, const char* name, bool append,
                           bool colour, bool (Pointry::*reader)(const wxString&, bool))
{
    TempDir dir;
    const wxString path = dir.Path(name);
    EXPECT_TRUE(WriteFileBytes(path, text));
    ScopedLogRecorder log;
    Loaded result;
    const wxString oldName = list.fileName;
    result.ok = (list.*reader)(path, append);
    result.path = path;
    result.records = Records(list, colour);
    result.errors = Utf8(log.Errors());
    // A reader names the list after its file; a failed Load leaves the name
    // as it was, or none after a replace.
    if (result.ok || reader != &Pointry::Load)
        EXPECT_EQ(list.fileName, path);
    else
        EXPECT_EQ(list.fileName, append ? oldName : wxString());
    return result;
}
} // namespace

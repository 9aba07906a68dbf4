// The own text point-list format (reader and writer) and the AMG list reader.
#include "CWorld.h"
#include "HeldErrors.h"
#include "NumericHelpers.h"
#include "OutOfMemory.h"
#include "Pointry.h"
#include "LeftoverNotes.h"
#include "SafeFileWriter.h"
#include "TextDecoding.h"
#include "FileIdentity.h"
#include "FileMessages.h"
#include "FileReading.h"
#include "pwxFileCommon.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <optional>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <iterator>
#include <new>
#include <string>

namespace {
// Blanks, tabs and commas all act as separators: they are trimmed from both ends of lines and
// fields, so "12 34", "12,34" and "12\t34" read alike.
const wxString TrimSet = "\t ,";

// Trims separators in place from both ends, so " ,12,34, " becomes "12,34".
void TrimBoth(wxString& text)
{
    psFileCommon::TrimLeftChars(text, TrimSet);
    psFileCommon::TrimRightChars(text, TrimSet);
}

// Only A, C, H, L, P, R, S and W open a command line, in either case. D is not among them, so the
// AMG reader handles a datum line itself after ReadNonDataLine has passed it on.
bool IsCommandLetter(wxUniChar c)
{
    // Characters outside ASCII never name a command.
    if (!c.IsAscii())
        return false;
    switch (static_cast<char>(c.GetValue())) {
    case 'A':
    case 'a':
    case 'C':
    case 'c':
    case 'H':
    case 'h':
    case 'L':
    case 'l':
    case 'P':
    case 'p':
    case 'R':
    case 'r':
    case 'S':
    case 's':
    case 'W':
    case 'w':
        return true;
    default:
        return false;
    }
}

// Two colours that are both not Ok count as the same; one Ok and one not differ. Otherwise red,
// green, blue and alpha must all match. SaveText writes a C line only when this is false.
bool SameColour(const wxColour& a, const wxColour& b)
{
    if (a.IsOk() != b.IsOk())
        return false;
    if (!a.IsOk())
        return true;
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() &&
           a.Alpha() == b.Alpha();
}

// The field at the front of a line, up to a blank, tab or comma.
wxString LeadingField(const wxString& text)
{
    // Given "55 320000", returns "55"; text with no separator comes back whole.
    const size_t end = text.find_first_of(TrimSet);
    return end == wxString::npos ? text : text.Left(end);
}

// What is wrong with a grid value, in the words of CoordinateProblem.
wxString OutOfRange(const char* name, const wxString& value, const char* range)
{
    // Gives, for example, "zone 61 is out of range (1 to 60)".
    return wxString::Format("%s %s is out of range (%s)", name, value, range);
}

wxString NotANumber(const char* name, const wxString& value)
{
    return wxString::Format("%s \"%s\" is not a number", name, value);
}

// Joins the problems with "; ", so two problems read "a; b" on one line.
wxString Listed(const wxArrayString& problems)
{
    wxString text;
    for (const wxString& problem : problems)
        text += (text.empty() ? "" : "; ") + problem;
    return text;
}

// Where a bad point stands: "line 3: latitude 95 is out of range (-90 to 90)".
wxString AtLine(size_t line, const wxString& problems)
{
    // A line of 0 means no line is known, and the problems stand alone.
    return line > 0 ? wxString::Format("line %zu: %s", line, problems) : problems;
}

// Number texts are plain ASCII.
void AppendUtf8(std::string& out, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    out.append(utf8.data(), utf8.length());
}
} // namespace

// Refuses a missing or non-regular path before the list changes. It then reads by extension inside
// a FileTask and undoes the load on an exception, on failure, or on a read that added no point. A
// successful load stores the file identity taken before the read.
bool Pointry::Load(const wxString& path, bool append)
{
    const wxString missing = psFileCommon::MissingFileReason(path);
    if (!missing.empty()) {
        psFileCommon::FileNotFoundMessage(path, missing);
        return false;
    }
    // Refused before anything changes; the reader refuses it as well when
    // one is swapped in.
    const wxString notAFile = psFileCommon::NotRegularFileReason(path);
    if (!notAFile.empty()) {
        psFileCommon::OpenFailedMessage(path, notAFile);
        return false;
    }
    psFileCommon::NoteLeftovers(path);
    currentColour = defaultColour;
    // What a failed load gives back: the records before it and their name.
    const wxString oldName = fileName;
    const psFileCommon::FileIdentity oldIdentity = fileIdentity;
    // Taken before the read: a change made meanwhile counts as a change.
    const psFileCommon::FileIdentity identity = psFileCommon::ReadFileIdentity(path);
    // New records start after oldLast; without an append or earlier records, undoing the load
    // empties the list.
    const bool hadRecords = append && !empty();
    const iterator oldLast = hadRecords ? std::prev(end()) : end();
    // The list as it was, after any failed load.
    const auto rollBack = [&] {
        if (hadRecords) {
            if (std::next(oldLast) != end())
                EraseFrom(std::next(oldLast), std::prev(end()));
        } else {
            Clear();
        }
        fileName = append ? oldName : wxString();
        fileIdentity = append ? oldIdentity : psFileCommon::FileIdentity();
    };
    bool ok = false;
    {
        psFileCommon::FileTask task(psFileCommon::FileTask::Load, path);
        // The exception is passed on after the list is put back, so the caller still sees the
        // failure.
        try {
            ok = ReadByExtension(path, append);
        } catch (...) {
            rollBack(); // and the command fails with its message
            throw;
        }
    }
    // A file that holds no point the reader's rules take is a failed load
    // that says what the file holds.
    if ((ok && !PointAddedSince({hadRecords, oldLast})) || (!ok && !nothingReadReason.empty())) {
        wxLogError("%s\n%s\n%s", kFoundNothingWords, path,
                   nothingReadReason.empty() ? wxString("it holds no point") : nothingReadReason);
        ok = false;
    }
    if (ok)
        fileIdentity = identity;
    else
        rollBack();
    return ok;
}

Pointry::EndMark Pointry::MarkEnd() const
{
    // On an empty list the mark holds end() and hadRecords is false, so PointAddedSince scans from
    // begin().
    return {!empty(), empty() ? end() : std::prev(end())};
}

bool Pointry::PointAddedSince(const EndMark& mark) const
{
    // Starts after the marked record, or at begin() when the list was empty, and returns at the
    // first record that is not a Break. Breaks alone never count as a point.
    for (const_iterator at = mark.hadRecords ? std::next(mark.last) : begin(); at != end(); ++at)
        if (at->type != MapPointType::Break)
            return true;
    return false;
}

bool Pointry::ReadByExtension(const wxString& path, bool append)
{
    // Extensions are compared without regard to letter case: route.GPX is GPX.
    const wxString ext = psFileCommon::GetExtension(path).Lower();
    // Any other extension, or none at all, goes to the own text reader: "list.csv" and "notes" are
    // both read as Pointry text.
    if (ext == "amg")
        return LoadAMG(path, append);
    if (ext == "gpx")
        return LoadGPX(path, append);
    if (ext == "kml")
        return LoadKML(path, append);
    if (ext == "osm")
        return LoadOSM(path, append);
    if (ext == "json" || ext == "geojson")
        return LoadGeoJSON(path, append);
    return LoadTextList(path, append, false);
}

bool Pointry::SaveData(const wxString& path, const wxString& header, SaveDurability durability)
{
    // An empty list is refused before any file is opened, so no empty file replaces an old one.
    if (empty()) {
        wxLogError("Found no data to save!  ");
        return false;
    }
    if (path.empty() || !CanSaveAs(path))
        return false;
    psFileCommon::NoteLeftovers(path);
    const wxString ext = psFileCommon::GetExtension(path).Lower();
    // A save that runs out of memory drops its temporary file: the old file is whole.
    psFileCommon::FileTask task(psFileCommon::FileTask::Save, path);
    // KML and GeoJSON have their own writers; every other extension that CanSaveAs lets through is
    // written as own text.
    const bool ok = ext == "kml"                        ? SaveKML(path, header, durability)
                    : ext == "json" || ext == "geojson" ? SaveGeoJSON(path, header, durability)
                                                        : SaveText(path, header, durability);
    // Our own write over the list's file is no change by another program.
    if (ok && path == fileName)
        fileIdentity = psFileCommon::ReadFileIdentity(path, psFileCommon::FileIdentity::Saved);
    return ok;
}

// Returns true for every extension except gpx, osm and amg, which Load reads but no writer
// produces.
bool Pointry::CanSaveAs(const wxString& path)
{
    // The formats Load reads by these extensions have no writer; every other
    // name it reads as own text, which is written.
    const wxString ext = psFileCommon::GetExtension(path).Lower();
    const char* format = ext == "gpx"   ? "GPX"
                         : ext == "osm" ? "OpenStreetMap XML"
                         : ext == "amg" ? "AMG list"
                                        : nullptr;
    if (!format)
        return true;
    wxLogError("Error - %s files are read, not written:\n%s\nPoint lists are written as KML "
               "(.kml), GeoJSON (.json, .geojson) or the Pointry text format (.pointry, .txt, "
               ".csv).",
               format, path);
    return false;
}

// Setting newSegment makes the next star-mode point become the hub of a new star.
void Pointry::StartGroup(int type, bool breakEach, bool star, bool addBreak)
{
    currentType = type;
    breakEachPoint = breakEach;
    starMode = star;
    if (addBreak)
        AddBreak();
    newSegment = true;
}

// Returns true when the line was used up: a blank line ends the piece with a break, '/' or ';'
// starts a comment, and a command letter runs the command. The line is trimmed in place, so the
// caller goes on with the trimmed text.
bool Pointry::ReadNonDataLine(wxString& line)
{
    TrimBoth(line);
    if (line.empty()) {
        AddBreak();
        newSegment = true;
        return true;
    }
    const wxUniChar first = line[0];
    if (first == '/' || first == ';')
        return true;
    if (IsCommandLetter(first)) {
        ApplyCommand(line);
        return true;
    }
    return false;
}

void Pointry::ApplyCommand(const wxString& line)
{
    // L and S start a new piece with a break, while P and W switch the point type without one. A
    // and H add a break because the altitude mode holds per piece.
    switch (static_cast<char>(wxToupper(line[0]).GetValue())) {
    case 'A':
        currentAltMode = AltitudeMode::Absolute;
        AddBreak();
        break;
    case 'H':
        currentAltMode = AltitudeMode::RelativeToGround;
        AddBreak();
        break;
    case 'C': {
        wxString rest = line;
        psFileCommon::TrimLeftChars(rest, "\t ,Cc");
        // A bare C keeps the colour in force.
        if (!rest.empty())
            currentColour = psFileCommon::ColourFromText(rest);
        break;
    }
    case 'L':
        StartGroup(MapPointType::Marked, true, false, true);
        break;
    case 'P':
        StartGroup(MapPointType::Marked, false, false, false);
        break;
    // "R 500" starts circles of radius 500. "R", "R 0" or a radius that is no number keeps the
    // type and break setting in force, but still ends star mode and adds a break.
    case 'R': {
        wxString rest = line;
        psFileCommon::TrimLeftChars(rest, "\t ,Rr");
        double radius = 0;
        ParseLeadingNumber(rest, radius);
        circleRadius = radius;
        if (radius > 0)
            StartGroup(MapPointType::Circle, false, false, true);
        else
            StartGroup(currentType, breakEachPoint, false, true);
        break;
    }
    case 'S':
        StartGroup(MapPointType::Marked, false, true, true);
        break;
    case 'W':
        StartGroup(MapPointType::Vertex, false, false, false);
        break;
    default:
        break;
    }
}

// In star mode the first point of a piece becomes the hub and stands alone. Each later point is
// written as a hub-and-point pair followed by a break, so every point gives one spoke from the
// hub. A circle record is drawn between two breaks.
void Pointry::PlacePoint(MapPoint record)
{
    if (starMode) {
        if (newSegment) {
            hubPoint = record;
            newSegment = false;
            push_back(hubPoint);
        } else {
            push_back(hubPoint);
            push_back(record);
        }
        AddBreak();
    } else if (record.type == MapPointType::Circle) {
        AddBreak();
        AddCircle(record.lat, record.lon, circleRadius, record.colour, record.label, record.alt,
                  currentAltMode);
        AddBreak();
    } else {
        push_back(record);
        if (breakEachPoint)
            AddBreak();
    }
}

// Returns true only to stop the load, which happens when a position is out of range; comments,
// commands and points all return false. For example "-33.8,151.2,45,\"Home\"" gives latitude
// -33.8, longitude 151.2, altitude 45 and label Home.
bool Pointry::AddFromString(wxString line)
{
    if (ReadNonDataLine(line))
        return false;

    const wxString original = line;
    MapPoint record;
    record.altMode = currentAltMode;

    // An overflowing numeral reads as an infinity, which the range check
    // below refuses; a word reads as 0.
    size_t used = ReadLeadingNumber(line, record.lat);
    const wxString latText = line.Left(used);
    line.erase(0, used);
    // Only one separator character is taken here; the trim on the next line removes any extra
    // blanks or commas.
    if (!line.empty())
        line.erase(0, 1); // the separator after the latitude
    psFileCommon::TrimLeftChars(line, TrimSet);
    used = ReadLeadingNumber(line, record.lon);
    const wxString lonText = line.Left(used);
    line.erase(0, used);

    if (!line.empty()) {
        // The separator is kept from before the trim, so the altitude field is split on the same
        // character. A field that is not a whole number is put back with it, so in
        // "-33.8,151.2,Home" the text "Home" becomes the label.
        const wxUniChar sep = line[0];
        psFileCommon::TrimLeftChars(line, TrimSet);
        if (!line.empty() && line[0] != '"') {
            const wxString field = psFileCommon::NextField(line, sep);
            double alt = 0;
            if (!field.empty() && ParseWholeNumber(field, alt))
                record.alt = alt;
            else
                line = field + wxString(sep) + line;
        }
    }

    TrimBoth(line);
    // A quoted label is read as one CSV field, so it may hold commas.
    if (!line.empty() && line[0] == '"')
        record.label = psFileCommon::NextField(line, ',');
    else
        record.label = line;
    record.type = currentType;
    record.colour = currentColour;

    if (!IsReadablePosition(record.lat, record.lon)) {
        // A missing longitude reads as 0, which is in range.
        wxArrayString problems;
        // Each coordinate is checked on its own by pairing it with 0, which names only the value
        // that is out of range.
        if (!IsReadablePosition(record.lat, 0))
            problems.Add(CoordinateProblem(true, latText, true, record.lat));
        if (!IsReadablePosition(0, record.lon))
            problems.Add(CoordinateProblem(false, lonText, true, record.lon));
        wxLogError("Invalid file format.\n\nLatitude or Longitude value out of "
                   "range.\n%s\n%s\nTerminating file load.\n",
                   original, AtLine(lineNumber, Listed(problems)));
        return true;
    }
    PlacePoint(record);
    return false;
}

bool Pointry::LoadAMG(const wxString& path, bool append)
{
    // The AMG list goes through the same line loop; the flag sends each line to AddFromAMGString
    // and starts the datum at 2.
    return LoadTextList(path, append, true);
}

bool Pointry::LoadTextList(const wxString& path, bool append, bool amg)
{
    const OneReadMessage message(path);
    ResetReaderState();
    if (!append)
        Clear();
    fileName = path;
    if (amg)
        datum = 2; // GDA94

    wxString reason;
    FILE* file = psFileCommon::OpenForReading(path, reason);
    if (!file) {
        psFileCommon::OpenFailedMessage(path, reason);
        return false;
    }
    struct stat st;
    // A file of zero bytes is reported as empty and stops the load without reading a line.
    const bool emptyFile = fstat(fileno(file), &st) == 0 && st.st_size == 0;
    // Decoded to UTF-8 first: every code unit or byte sequence that is no
    // character becomes U+FFFD.
    TextDecoding::LineReader lines(file);
    bool stop = false;
    const EndMark startMark = MarkEnd();
    bool lastLineEmpty = false; // what follows the text's last line end
    if (emptyFile) {
        psFileCommon::FileReadErrorMessage(path, psFileCommon::EmptyFileReason());
        stop = true;
    } else {
        // The errors of the lines are told only when the text was whole.
        std::optional<HeldErrors> lineErrors;
        // Where the records this load adds begin.
        const bool hadRecords = !empty();
        const iterator before = hadRecords ? std::prev(end()) : end();
        // The reader may ask for the text to be read again. Each pass first drops the records the
        // pass before it added, resets the reader state and takes new held errors, so only the
        // last pass counts.
        do {
            // Read again: what the first reading added goes.
            if (hadRecords && std::next(before) != end())
                EraseFrom(std::next(before), std::prev(end()));
            else if (!hadRecords)
                clear();
            ResetReaderState();
            if (amg)
                datum = 2;
            lineErrors.emplace();
            stop = false;
            lineNumber = 0;
            lastLineEmpty = false;
            wxString line;
            while (!stop && lines.Next(line)) {
                lineNumber = lines.Number();
                lastLineEmpty = line.empty();
                // An AMG record can take further lines from the reader, and lineNumber moves on
                // with them.
                stop = amg ? AddFromAMGString(line, lines) : AddFromString(line);
            }
        } while (lines.ReadAgain());
        const wxString refusal = lines.Refusal();
        const wxArrayString errors = lineErrors->ReleaseEach();
        // A refusal from the reader replaces all the line errors, which are then never shown.
        if (!refusal.empty()) {
            psFileCommon::FileReadErrorMessage(path, refusal);
            stop = true;
        } else {
            for (const wxString& error : errors)
                wxLogError("%s", error);
        }
    }
    // For example, "a\nb\n" reads as the lines "a", "b" and an empty one, so the count goes from 3
    // to 2.
    if (lastLineEmpty && lineNumber > 0)
        --lineNumber; // the text after the last line end is no line
    // This reason is set only when the load did not stop and no point was added after startMark;
    // Load then reports it.
    if (!stop && !PointAddedSince(startMark))
        nothingReadReason =
            lineNumber == 1
                ? wxString("its one line is no point: a comment, a command or blank")
                : wxString::Format("none of its %zu lines is a point: it holds only comments, "
                                   "commands and blank lines",
                                   lineNumber);
    lineNumber = 0;
    AddBreak();
    // A load that stopped fails even if records were added, and Load then takes them back out.
    return !empty() && !stop;
}

bool Pointry::AddFromAMGString(wxString line, TextDecoding::LineReader& lines)
{
    if (ReadNonDataLine(line))
        return false;
    const wxUniChar first = line[0];
    // "D 66" sets datum 0, "D 84" sets 1 and "D 94" sets 2. Any other value, or a bare D read as
    // 0, stops the load.
    if (first == 'D' || first == 'd') {
        const wxString original = line;
        psFileCommon::TrimLeftChars(line, "\t ,Dd");
        const int value = line.empty() ? 0 : psFileCommon::PopInt(line);
        if (value == 66)
            datum = 0;
        else if (value == 84)
            datum = 1;
        else if (value == 94)
            datum = 2;
        else {
            wxLogError("Invalid Datum Command.\n\n%s\nValid values 66, 84 or 94 only.\nTerminating "
                       "file load.\n",
                       original);
            return true;
        }
        return false;
    }

    MapPoint record;
    const size_t recordLine = lineNumber;
    // Moves lineNumber on by one for each extra line a record takes. The result of Next is not
    // checked, so at the end of the text the line comes back empty.
    const auto nextLine = [&] {
        ++lineNumber;
        wxString next;
        lines.Next(next); // an empty line at the end of the text
        psFileCommon::TrimLeftChars(next, TrimSet);
        return next;
    };
    psFileCommon::TrimLeftChars(line, TrimSet);
    // The zone text is kept before PopInt takes it off, so the error message can quote it.
    const wxString zoneText = LeadingField(line);
    const int zone = psFileCommon::PopInt(line);
    psFileCommon::TrimLeftChars(line, TrimSet);

    // A line that holds only the zone starts a multi-line record. The next line holds the easting
    // and northing, or the easting alone with the northing on the line after, and one more line
    // holds the label. An altitude is read only in the one-line form.
    const bool multiLine = line.empty();
    if (multiLine)
        line = nextLine();

    double easting = 0;
    const size_t eastingLength = ReadLeadingNumber(line, easting);
    // When no number was read, the message quotes the leading field, not an empty string.
    const wxString eastingText = eastingLength ? line.Left(eastingLength) : LeadingField(line);
    line.erase(0, eastingLength);
    if (!line.empty())
        line.erase(0, 1);
    psFileCommon::TrimLeftChars(line, TrimSet);

    // Only the multi-line form may look for the northing on the next line; in the one-line form a
    // missing northing stops the load.
    if (line.empty()) {
        if (multiLine)
            line = nextLine();
        if (line.empty()) {
            wxLogError("Invalid file format.\n\nExpected AMG data missing.\nTerminating file "
                       "load.\n");
            return true;
        }
    }

    double northing = 0;
    const size_t northingLength = ReadLeadingNumber(line, northing);
    const wxString northingText = northingLength ? line.Left(northingLength) : LeadingField(line);
    line.erase(0, northingLength);

    if (!multiLine && !line.empty()) {
        const wxUniChar sep = line[0];
        psFileCommon::TrimLeftChars(line, TrimSet);
        if (!line.empty()) {
            const wxString field = psFileCommon::NextField(line, sep);
            double alt = 0;
            if (!field.empty() && ParseWholeNumber(field, alt)) {
                record.alt = alt;
                record.altMode = currentAltMode;
            } else {
                line = field + wxString(sep) + line;
            }
        }
    }

    psFileCommon::TrimLeftChars(line, TrimSet);
    if (multiLine)
        line = nextLine();
    psFileCommon::TrimRightChars(line, TrimSet);
    record.label = line;
    record.type = currentType;
    record.colour = currentColour;

    const auto invalid = [&](const wxString& problems) {
        wxLogError("Invalid file format.\n\nAMG coordinates invalid.\n%s\nTerminating file "
                   "load.\n",
                   AtLine(recordLine, problems));
        return true;
    };
    // Zones run from 1 to 60; grid values are numbers, not text read as 0.
    // Each value is read after the one before it: what follows a value that
    // is no number is not told.
    wxArrayString problems;
    // Allows at most one sign before the first digit: "+55" counts as a number, while "--5" and ""
    // do not.
    const size_t digit = zoneText.find_first_not_of("+-");
    const bool zoneIsNumber = digit <= 1 && digit < zoneText.length() && wxIsdigit(zoneText[digit]);
    if (!zoneIsNumber) {
        problems.Add(NotANumber("zone", zoneText));
    } else {
        // Only the first problem among easting and northing is named, because of the else-if
        // chain: a bad easting hides the northing.
        if (zone < 1 || zone > 60)
            problems.Add(OutOfRange("zone", zoneText, "1 to 60"));
        if (eastingLength == 0)
            problems.Add(NotANumber("easting", eastingText));
        else if (easting < 0)
            problems.Add(OutOfRange("easting", eastingText, "0 or more"));
        else if (northingLength == 0)
            problems.Add(NotANumber("northing", northingText));
        else if (northing < 0)
            problems.Add(OutOfRange("northing", northingText, "0 or more"));
    }
    if (!problems.empty())
        return invalid(Listed(problems));
    double lat = 0, lon = 0;
    // Positions from datum 0 or 1 are shifted to GDA94; datum 2 is used as it is.
    CWorld::AMGToLatLong(zone, easting, northing, lat, lon, datum);
    if (datum != 2)
        CWorld::DatumShiftToGDA94(lat, lon, lat, lon, datum);
    // Grid values too large for the projection (an overflowing numeral is
    // an infinity) give no position on the Earth.
    if (!IsReadablePosition(lat, lon))
        return invalid(wxString::Format("zone %s, easting %s and northing %s give no position "
                                        "on the globe",
                                        zoneText, eastingText, northingText));
    record.lat = lat;
    record.lon = lon;
    PlacePoint(record);
    return false;
}

// Builds the text in a buffer that is flushed in 1 MiB chunks. A record that cannot be written on
// the globe discards the temporary file, leaving any old file whole.
bool Pointry::SaveText(const wxString& path, const wxString& header, SaveDurability durability)
{
    SafeFileWriter writer(path, durability);
    if (!writer.Open()) {
        psFileCommon::SaveFailedMessage(writer);
        return false;
    }
    // The UTF-8 byte order mark.
    std::string out = "\xEF\xBB\xBF";
    const auto flushSome = [&]() {
        if (out.size() >= (1u << 20)) {
            writer.Write(out);
            out.clear();
        }
    };

    // currentAltMode now tracks the mode last written, so an A or H line appears only when the
    // mode changes. This also changes the list's reader state.
    currentAltMode = AltitudeMode::Absolute;
    // Starting at Marked means a first run of marked points needs no P line, since P is written
    // only after the first record.
    int previousType = MapPointType::Marked;
    wxColour previousColour(255, 255, 255);
    bool first = true;
    bool pieceStart = true;

    wxString head = header;
    // Every "//" is removed from the header, and each line that is not empty gets a single "//" in
    // front so the reader skips it as a comment. The blank line after the header reads back as a
    // break.
    head.Replace("//", "");
    if (!head.empty()) {
        const wxArrayString lines = psFileCommon::SplitLines(head);
        for (wxString headLine : lines) {
            psFileCommon::TrimLeftChars(headLine, " \t");
            psFileCommon::TrimRightChars(headLine, "\r");
            if (!headLine.empty()) {
                out += "//";
                psFileCommon::AppendWritableUTF8(out, headLine, true);
                out += '\n';
            }
        }
        out += '\n';
    }

    for (const_iterator it = begin(); it != end() && !writer.HasFailed(); ++it) {
        if (it->type == MapPointType::Break) {
            // The blank line reads back as a break, and the next record starts a new piece.
            out += '\n';
            pieceStart = true;
            flushSome();
            continue;
        }
        const MapPoint* record = &*it;
        // The reader breaks the line piece at every A and H: a piece's altitude
        // mode is named in front of its first record, not in the middle.
        int pieceMode = -1;
        // The first record with an altitude decides the mode for the whole piece, because the mode
        // is written in front of the piece. Circle pieces are left out of this scan.
        if (pieceStart && record->type != MapPointType::Circle) {
            for (const_iterator next = it; next != end() && next->type != MapPointType::Break;
                 ++next) {
                if (next->HasAltitude()) {
                    pieceMode = next->altMode;
                    break;
                }
            }
        }
        pieceStart = false;
        const wxColour colour = WrittenColour(record->colour);
        if (first || !SameColour(colour, previousColour)) {
            out += "C,";
            AppendUtf8(out, psFileCommon::ColourToText(colour));
            out += '\n';
            previousColour = colour;
        }
        // A circle writes its R line every time, even after another circle, since each circle has
        // its own radius.
        if (first || record->type != previousType || record->type == MapPointType::Circle) {
            previousType = record->type;
            if (record->type == MapPointType::Vertex) {
                out += "W\n";
            } else if (record->type == MapPointType::Marked) {
                if (!first)
                    out += "P\n";
            } else if (record->type == MapPointType::Circle) {
                // A circle is a header record whose lat holds the radius, followed by its centre
                // and its ring. A header with radius 500 is written as a blank line, "R 500.000",
                // then the centre's line; the reader draws the ring again from these.
                const const_iterator centre = std::next(it);
                if (centre == end() || centre->type == MapPointType::Break ||
                    !centre->IsRealPoint()) {
                    first = false;
                    continue; // a header without its centre is left out
                }
                out += "\nR ";
                AppendFormattedNumber(out, record->lat, 3);
                out += '\n';
                record = &*centre;
                // Pass over the ring and its closing break.
                it = centre;
                // Moves to the last ring point, then past the closing break, so the loop's ++it
                // lands on the record after the circle.
                while (std::next(it) != end() && std::next(it)->type != MapPointType::Break)
                    ++it;
                if (std::next(it) != end())
                    ++it;
                pieceStart = true;
            }
        }
        first = false;

        if (!WrittenOnTheGlobe(*record)) {
            // A file the own text reader refuses would lose the whole list at
            // its next load.
            LogUnwritablePoint(*record, path);
            writer.Discard();
            return false;
        }
        const int mode = pieceMode >= 0 ? pieceMode : record->altMode;
        // A mode line is written only when the piece or the record has an altitude and the mode
        // differs from the one last written.
        if ((pieceMode >= 0 || record->HasAltitude()) && mode != currentAltMode) {
            currentAltMode = mode;
            out += currentAltMode == AltitudeMode::RelativeToGround ? "H\n" : "A\n";
        }
        // Each record is written as lat,lon[,alt][,label], with 6 decimals for the position and 3
        // for the altitude, matching what AddFromString reads.
        AppendFormattedNumber(out, record->lat, 6);
        out += ',';
        AppendFormattedNumber(out, record->lon, 6);
        if (record->HasAltitude()) {
            out += ',';
            AppendFormattedNumber(out, record->alt, 3);
        }
        if (!record->label.empty()) {
            out += ',';
            psFileCommon::AppendQuotedCSVLine(out, record->label);
        }
        out += '\n';
        flushSome();
    }

    if (!writer.HasFailed()) {
        out += "\n\n";
        writer.Write(out);
    }
    // The file counts as saved only after Commit; only then does the list take this path as its
    // name.
    if (writer.HasFailed() || !writer.Commit()) {
        psFileCommon::SaveFailedMessage(writer);
        return false;
    }
    psFileCommon::NoteSaveLeftover(writer);
    fileName = path;
    return true;
}

#pragma once
#include <wx/colour.h>
#include <wx/string.h>

#include <list>
#include <memory>
#include <string>

// One KML style: read from a Style element (its line, label and polygon
// colours), or from a StyleMap element (styleUrl names the style of its
// "normal" pair, without the "#").
struct KMLStyle
{
    wxString id;
    wxString styleUrl;
    wxColour lineColour{255, 0, 0, 255};
    wxColour labelColour{255, 0, 0, 255};
    wxColour polyColour{255, 255, 255, 255};
};

// The styles of the KML file being read, in document order. Records are
// only appended (and all removed by clear); lookups go through an index of
// the first record of each id that catches up with appended records.
class KMLStyleList : public std::list<KMLStyle>
{
public:
    KMLStyleList();
    KMLStyleList(const KMLStyleList& other);
    KMLStyleList& operator=(const KMLStyleList& other);
    virtual ~KMLStyleList();

    void clear();

    // First record with exactly this id, its styleUrl chain followed to the
    // style it ends at. False when the id or a link of the chain is missing,
    // or the chain comes back to an id it has passed; out then holds the
    // id's own record (unchanged when the id itself is missing).
    bool Find(const wxString& id, KMLStyle& out) const;

private:
    struct Index;
    std::unique_ptr<Index> index;
};

// Colour of a KML colour text: hexadecimal pairs alpha, blue, green, red
// (aabbggrr), either letter case; a pair missing from a short text reads 0.
wxColour KMLColourFromText(wxString text);

// KML colour text of a colour: aabbggrr in lower-case hexadecimal (ASCII).
std::string KMLColorText(const wxColour& colour);

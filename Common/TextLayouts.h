#pragma once
// Texts laid out once and drawn again and again: a panel's labels come back
// at every redraw in the same font, so each keeps its pango layout (the
// shaped glyphs) and its extent between redraws. Drawing a kept layout makes
// the same calls as the toolkit's text drawing on a cairo context, without
// making a pango context and shaping the text anew for every label.
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include <cairo.h>
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

class TextLayouts
{
public:
    TextLayouts() = default;
    ~TextLayouts();
    TextLayouts(const TextLayouts&) = delete;
    TextLayouts& operator=(const TextLayouts&) = delete;

    // Texts are laid out in this font from now on (those of other fonts
    // are kept for when it comes back).
    void SetFont(const wxFont& font);

    // A new cairo context to draw on; the layouts are checked against its
    // font settings when they are next used.
    void NewTarget() { targetChecked = false; }

    struct Entry
    {
        PangoLayout* layout = nullptr;
        wxSize extent;
    };
    // A text laid out before in the current font, for this target; null
    // when it must go through Add.
    const Entry* Find(const wxString& text) const
    {
        if (!targetChecked || !current)
            return nullptr;
        const auto known = current->texts.find(text);
        return known != current->texts.end() ? &known->second : nullptr;
    }
    // The layout of a text in the current font, laid out now when new, with
    // the extent that measure() gives; null when the toolkit draws the text
    // otherwise (several lines) or it cannot be laid out. Called with the
    // context set up for text, as the toolkit lays texts out.
    template <class Measure> const Entry* Add(cairo_t* cr, const wxString& text, Measure measure)
    {
        if (!Usable(cr))
            return nullptr;
        if (const Entry* known = Find(text))
            return known;
        if (!Layable(text))
            return nullptr;
        const wxSize extent = measure();
        return Insert(text, extent);
    }

    // Draws a layout with its top-left corner at (x, y), as the toolkit
    // draws text on the context.
    static void Draw(cairo_t* cr, const Entry& entry, int x, int y, const wxColour& colour);

    size_t Count() const { return count; }

private:
    struct FontTexts
    {
        wxFont font;
        std::unordered_map<wxString, Entry, wxStringHash, wxStringEqual> texts;
    };
    bool Usable(cairo_t* cr);
    static bool Layable(const wxString& text);
    const Entry* Insert(const wxString& text, const wxSize& extent);
    void Clear();

    // The cairo context's settings that the pango context was made for.
    struct Target
    {
        Target() = default;
        ~Target();
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;
        Target& operator=(Target&& other) noexcept;
        bool Same(const Target& other) const;
        cairo_font_options_t* options = nullptr;
        cairo_font_options_t* surfaceOptions = nullptr;
        cairo_matrix_t matrix{};
    };

    PangoContext* context = nullptr;
    Target target;
    std::unordered_map<wxString, std::unique_ptr<FontTexts>, wxStringHash, wxStringEqual> fonts;
    FontTexts* current = nullptr;
    wxString currentKey;
    size_t count = 0;
    bool targetChecked = false;
};

// The boxes of the labels drawn on a buffer, for telling whether a new one
// would overlap one of them; found through the cells of a coarse grid over
// the buffer's area (boxes beyond it are kept in the cells at its edges).
class LabelSpace
{
public:
    // No box, and the grid fitted to an area of this size.
    void Clear(const wxSize& area = wxSize());
    bool Overlaps(const wxRect& box) const;
    void Add(const wxRect& box);
    bool Empty() const { return count == 0; }

private:
    static constexpr int kCell = 32;
    struct Box
    {
        int left, top, right, bottom; // right and bottom excluded
    };
    // The first and last column and row of the cells a box touches.
    struct Span
    {
        int column0, column1, row0, row1;
    };
    Span Cells(const Box& box) const;
    int columns = 1, rows = 1;
    std::vector<std::vector<Box>> cells = std::vector<std::vector<Box>>(1);
    size_t count = 0;
};

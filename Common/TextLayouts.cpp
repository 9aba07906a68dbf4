#include "TextLayouts.h"

#include <wx/fontutil.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <utility>

namespace {
// Layouts kept per panel before all are let go (a list with more labels than
// this lays them out at every redraw, as the toolkit does).
constexpr size_t maxLayouts = 8192;
} // namespace

TextLayouts::~TextLayouts()
{
    Clear();
    if (context)
        g_object_unref(context);
}

void TextLayouts::Clear()
{
    for (auto& font : fonts)
        for (auto& text : font.second->texts)
            g_object_unref(text.second.layout);
    for (auto& font : fonts)
        font.second->texts.clear();
    count = 0;
}

void TextLayouts::SetFont(const wxFont& font)
{
    if (!font.IsOk()) {
        current = nullptr;
        currentKey.clear();
        return;
    }
    const wxString key = font.GetNativeFontInfoDesc();
    if (current && key == currentKey)
        return;
    auto& slot = fonts[key];
    if (!slot) {
        slot = std::make_unique<FontTexts>();
        slot->font = font;
    }
    current = slot.get();
    currentKey = key;
}

bool TextLayouts::Usable(cairo_t* cr)
{
    if (!cr || !current || !current->font.GetNativeFontInfo())
        return false;
    if (targetChecked && context)
        return true;
    // What the pango context takes from a cairo context: the font settings
    // of the context and of its surface, and the matrix.
    Target now;
    now.options = cairo_font_options_create();
    now.surfaceOptions = cairo_font_options_create();
    cairo_get_font_options(cr, now.options);
    cairo_surface_get_font_options(cairo_get_target(cr), now.surfaceOptions);
    cairo_get_matrix(cr, &now.matrix);
    if (!context) {
        context = pango_cairo_create_context(cr);
    } else if (!target.Same(now)) {
        // The texts lay out differently there; updating the context also
        // makes every layout made on it lay its text out anew, so updating
        // it when nothing changed would cost as much as new layouts.
        pango_cairo_update_context(cr, context);
        Clear();
    }
    target = std::move(now);
    targetChecked = true;
    return context != nullptr;
}

TextLayouts::Target::~Target()
{
    if (options)
        cairo_font_options_destroy(options);
    if (surfaceOptions)
        cairo_font_options_destroy(surfaceOptions);
}

TextLayouts::Target& TextLayouts::Target::operator=(Target&& other) noexcept
{
    std::swap(options, other.options);
    std::swap(surfaceOptions, other.surfaceOptions);
    matrix = other.matrix;
    return *this;
}

bool TextLayouts::Target::Same(const Target& other) const
{
    return options && other.options && surfaceOptions && other.surfaceOptions &&
           cairo_font_options_equal(options, other.options) &&
           cairo_font_options_equal(surfaceOptions, other.surfaceOptions) &&
           matrix.xx == other.matrix.xx && matrix.yx == other.matrix.yx &&
           matrix.xy == other.matrix.xy && matrix.yy == other.matrix.yy &&
           matrix.x0 == other.matrix.x0 && matrix.y0 == other.matrix.y0;
}

bool TextLayouts::Layable(const wxString& text)
{
    // The toolkit draws several lines through its own label layout.
    return !text.empty() && text.find('\n') == wxString::npos && text.utf8_str().length() > 0;
}

const TextLayouts::Entry* TextLayouts::Insert(const wxString& text, const wxSize& extent)
{
    if (count >= maxLayouts)
        Clear();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    Entry entry;
    entry.layout = pango_layout_new(context);
    entry.extent = extent;
    pango_layout_set_font_description(entry.layout, current->font.GetNativeFontInfo()->description);
    pango_layout_set_text(entry.layout, utf8.data(), static_cast<int>(utf8.length()));
    current->font.GTKSetPangoAttrs(entry.layout);
    ++count;
    return &current->texts.emplace(text, entry).first->second;
}

void TextLayouts::Draw(cairo_t* cr, const Entry& entry, int x, int y, const wxColour& colour)
{
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, entry.layout);
}

template <class Visit> void LabelSpace::ForCells(const wxRect& box, Visit visit)
{
    const auto cell = [](int pixel) {
        return static_cast<int>(std::floor(static_cast<double>(pixel) / kCell));
    };
    const int right = cell(box.GetRight()), bottom = cell(box.GetBottom());
    for (int row = cell(box.y); row <= bottom; ++row)
        for (int column = cell(box.x); column <= right; ++column)
            if (!visit(Key(column, row)))
                return;
}

bool LabelSpace::Overlaps(const wxRect& box) const
{
    if (box.IsEmpty() || cells.empty())
        return false;
    bool overlaps = false;
    ForCells(box, [&](long long key) {
        const auto found = cells.find(key);
        if (found != cells.end())
            for (const wxRect& drawn : found->second)
                if (drawn.Intersects(box)) {
                    overlaps = true;
                    return false;
                }
        return true;
    });
    return overlaps;
}

void LabelSpace::Add(const wxRect& box)
{
    if (box.IsEmpty())
        return;
    ForCells(box, [&](long long key) {
        cells[key].push_back(box);
        return true;
    });
}

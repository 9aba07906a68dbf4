#include "TextLayouts.h"

#include <wx/fontutil.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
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

void LabelSpace::Clear(const wxSize& area)
{
    const int wantColumns = std::max(1, (area.x + kCell - 1) / kCell);
    const int wantRows = std::max(1, (area.y + kCell - 1) / kCell);
    if (wantColumns != columns || wantRows != rows) {
        columns = wantColumns;
        rows = wantRows;
        cells.assign(static_cast<size_t>(columns) * rows, {});
    } else if (count > 0) {
        for (auto& cell : cells)
            cell.clear(); // keeps their room for the next redraw
    }
    count = 0;
}

LabelSpace::Span LabelSpace::Cells(const Box& box) const
{
    // Far-off boxes go to the edge cells; a pixel's cell rounds down.
    const auto cell = [](int pixel, int last) {
        if (pixel < 0)
            return 0;
        return std::min(pixel / kCell, last);
    };
    return {cell(box.left, columns - 1), cell(box.right - 1, columns - 1),
            cell(box.top, rows - 1), cell(box.bottom - 1, rows - 1)};
}

bool LabelSpace::Overlaps(const wxRect& rect) const
{
    if (count == 0 || rect.width <= 0 || rect.height <= 0)
        return false;
    const Box box{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    const Span span = Cells(box);
    for (int row = span.row0; row <= span.row1; ++row)
        for (int column = span.column0; column <= span.column1; ++column)
            for (const Box& drawn : cells[static_cast<size_t>(row) * columns + column])
                if (drawn.left < box.right && box.left < drawn.right && drawn.top < box.bottom &&
                    box.top < drawn.bottom)
                    return true;
    return false;
}

void LabelSpace::Add(const wxRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    const Box box{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    const Span span = Cells(box);
    for (int row = span.row0; row <= span.row1; ++row)
        for (int column = span.column0; column <= span.column1; ++column)
            cells[static_cast<size_t>(row) * columns + column].push_back(box);
    ++count;
}

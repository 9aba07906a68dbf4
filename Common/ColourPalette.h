/*
 * Named colours shared across the program as inline constants, each one object for the whole
 * program. All lists their addresses in definition order, and Count gives how many there are.
 * Callers pick a colour by name or walk All by index from 0 to Count - 1.
 */
#pragma once
// The program's 44 fixed colours (opaque). Values are exact; copy an entry
// into your own wxColour rather than keeping a reference to it.
#include <wx/colour.h>

namespace Palette {

inline const wxColour Black(0, 0, 0, wxALPHA_OPAQUE);
inline const wxColour Red(255, 0, 0, wxALPHA_OPAQUE);
// MediumRed at 180 falls between DarkRed at 127 and Red at 255; the green and blue triples follow
// the same 127, 180, 255 steps.
inline const wxColour DarkRed(127, 0, 0, wxALPHA_OPAQUE);
inline const wxColour MediumRed(180, 0, 0, wxALPHA_OPAQUE);
inline const wxColour Green(0, 255, 0, wxALPHA_OPAQUE);
inline const wxColour DarkGreen(0, 127, 0, wxALPHA_OPAQUE);
inline const wxColour MediumGreen(0, 180, 0, wxALPHA_OPAQUE);
inline const wxColour Blue(0, 0, 255, wxALPHA_OPAQUE);
// PaleBlue mixes in more white than LightBlue: 127 against 80 on red and green, both at full blue.
inline const wxColour LightBlue(80, 80, 255, wxALPHA_OPAQUE);
inline const wxColour PaleBlue(127, 127, 255, wxALPHA_OPAQUE);
inline const wxColour DarkBlue(0, 0, 127, wxALPHA_OPAQUE);
inline const wxColour MediumBlue(0, 0, 180, wxALPHA_OPAQUE);
inline const wxColour Cyan(0, 255, 255, wxALPHA_OPAQUE);
inline const wxColour Magenta(255, 0, 255, wxALPHA_OPAQUE);
inline const wxColour Yellow(255, 255, 0, wxALPHA_OPAQUE);
inline const wxColour Olive(128, 128, 0, wxALPHA_OPAQUE);
inline const wxColour White(255, 255, 255, wxALPHA_OPAQUE);
// A shade below White: 250 against 255 on each channel.
inline const wxColour OffWhite(250, 250, 250, wxALPHA_OPAQUE);
inline const wxColour LightBrown(121, 86, 57, wxALPHA_OPAQUE);
inline const wxColour OrangeBrown(150, 74, 0, wxALPHA_OPAQUE);
inline const wxColour DarkBrown(95, 67, 46, wxALPHA_OPAQUE);
// The greys step by 64: DarkGrey 64, Grey 128, LightGrey 192.
inline const wxColour LightGrey(192, 192, 192, wxALPHA_OPAQUE);
inline const wxColour Grey(128, 128, 128, wxALPHA_OPAQUE);
inline const wxColour DarkGrey(64, 64, 64, wxALPHA_OPAQUE);
inline const wxColour Orange(255, 128, 0, wxALPHA_OPAQUE);
inline const wxColour Violet(140, 0, 255, wxALPHA_OPAQUE);
inline const wxColour DarkNavy(26, 26, 112, wxALPHA_OPAQUE);
// Same value as DarkBlue, but a separate object: comparing the colours finds them equal, while
// comparing pointers from All does not.
inline const wxColour DarkBlue2(0, 0, 127, wxALPHA_OPAQUE);
inline const wxColour Azure(0, 127, 255, wxALPHA_OPAQUE);
inline const wxColour PaleSkyBlue(164, 214, 228, wxALPHA_OPAQUE);
inline const wxColour SpringGreen(0, 255, 127, wxALPHA_OPAQUE);
inline const wxColour Indigo(74, 0, 130, wxALPHA_OPAQUE);
inline const wxColour BlueViolet(138, 43, 227, wxALPHA_OPAQUE);
inline const wxColour RedOrange(255, 64, 0, wxALPHA_OPAQUE);
// Same value as Magenta, kept as its own object.
inline const wxColour Magenta2(255, 0, 255, wxALPHA_OPAQUE);
inline const wxColour Purple(128, 0, 128, wxALPHA_OPAQUE);
inline const wxColour Pink(255, 191, 204, wxALPHA_OPAQUE);
inline const wxColour Crimson(220, 20, 60, wxALPHA_OPAQUE);
inline const wxColour Chartreuse(127, 255, 0, wxALPHA_OPAQUE);
// Repeats Chartreuse's value as its own object.
inline const wxColour Chartreuse2(127, 255, 0, wxALPHA_OPAQUE);
inline const wxColour ForestGreen(34, 139, 34, wxALPHA_OPAQUE);
inline const wxColour LimeGreen(50, 205, 50, wxALPHA_OPAQUE);
inline const wxColour Chocolate(210, 105, 30, wxALPHA_OPAQUE);
inline const wxColour Goldenrod(218, 165, 32, wxALPHA_OPAQUE);

// All entries in definition order.
inline const wxColour* const All[] = {
    &Black,     &Red,         &DarkRed,     &MediumRed,  &Green,       &DarkGreen,   &MediumGreen,
    &Blue,      &LightBlue,   &PaleBlue,    &DarkBlue,   &MediumBlue,  &Cyan,        &Magenta,
    &Yellow,    &Olive,       &White,       &OffWhite,   &LightBrown,  &OrangeBrown, &DarkBrown,
    &LightGrey, &Grey,        &DarkGrey,    &Orange,     &Violet,      &DarkNavy,    &DarkBlue2,
    &Azure,     &PaleSkyBlue, &SpringGreen, &Indigo,     &BlueViolet,  &RedOrange,   &Magenta2,
    &Purple,    &Pink,        &Crimson,     &Chartreuse, &Chartreuse2, &ForestGreen, &LimeGreen,
    &Chocolate, &Goldenrod,
};
// A literal, not derived from All: it must match the 44 pointers listed there, so a new colour
// goes into both All and this number.
inline constexpr int Count = 44;

} // namespace Palette

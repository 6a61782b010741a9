// Texts with one highlighted stretch between "~" markers, and "|"-separated columns:
// the list box of the drop-down lists draws its items with these.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Removes the first two "~" of the text. start: 1-based position of the first marker (0
// when none); length: the characters between the two markers (to the end with only one).
void SplitHighlight(std::string_view text, int& start, int& length, std::string& plain);

// Draws the text in three runs (before, inside, after the highlighted stretch), the middle
// one in highlight_font, each advancing rect's left edge (with right_aligned: drawn from
// the right, in reverse order, moving rect's right edge). The font selected before is
// selected again at the end.
void DrawHighlightedText(HDC dc, HFONT normal_font, HFONT highlight_font, bool right_aligned, int start, int length,
                         std::string_view text, RECT& rect);

// The size of a text that still holds its markers: the widths of the three runs (the
// middle one in highlight_font) added, the largest height.
void HighlightedTextExtent(HDC dc, HFONT normal_font, HFONT highlight_font, SIZE& size, std::string_view text);

// The text from position (1-based) up to the next "|" or the end; position moves past the "|".
void ExtractColumn(std::string_view text, int& position, std::string& part);

// The extent of the text in the context's font; 0 by 0 for an empty text.
void TextExtent(HDC dc, std::string_view text, SIZE& size);

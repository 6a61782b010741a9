// Character entities and the text helpers around them. Text is 8-bit (Windows-1252);
// inside document text two marker characters travel from the tokenizer to layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr char kSoftHyphenMarker = 1;  // "&shy;": a place where a word may be hyphenated
constexpr char kNbspMarker = 2;        // "&nbsp;": a space that does not break

// The text the engine shows for a Unicode character, as for its numeric character
// reference: below 32 a space; up to 255 that byte; above, its Windows-1252 character
// where it has one, a space for the wide spaces, nothing for zero-width characters, else
// "?".
std::string CodePointText(int32_t code);

// The text an entity name (without "&" and ";") stands for: one character, or none for a
// zero-width character. "#" numbers are decimal, "#x" (or "$") hexadecimal. Numbers below
// 32 or that do not convert give a space; numbers above 255 give their Windows-1252
// character where it has one, else "?". Names are compared with regard to case; a name
// that is no HTML entity gives `unknown` = true and an empty result.
std::string EntityToText(std::string_view name, bool& unknown);

// Expands every entity of the text. A name runs from "&" to the next blank or ";" (or the
// end); an empty name and an unknown name are left as written; ";" after a name is taken
// with it, a blank is kept.
std::string ExpandEntities(std::string_view text);
// The text itself when it holds no "&", else the expanded copy.
std::string ExpandEntitiesIfAny(std::string_view text);
// An attribute's text as the characters it stands for (a field's value, a form's address):
// entities expanded, a no-break space and a soft hyphen as their own characters (0xA0,
// 0xAD), not as the markers of page text.
std::string ExpandAttributeText(std::string_view text);
// A copy in which every no-break marker is a space.
std::string NbspToSpace(std::string_view text);
// Text written back as HTML: < > & " and the two markers as entities.
std::string EscapeHtmlText(std::string_view text);
// The same, appended to `out`.
void AppendEscapedHtmlText(std::string& out, std::string_view text);
// Ordinary text: drops control characters but line feeds, turns a line feed into a space
// once two characters were kept (else drops it), folds each run of spaces into one.
std::string CompactText(std::string_view text);
// Preformatted text: tabs and spaces become spaces, CR LF and a lone CR become LF (so an
// empty line stays), other control characters are dropped.
std::string CompactPreText(std::string_view text);

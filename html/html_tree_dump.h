// A canonical text form of a node tree for golden tests: one node a line, indented by two
// blanks per level, the tag (or the class for nodes without one), the attributes that
// differ from their defaults, and texts in quotes with control characters escaped.
#pragma once

#include <string>
#include <string_view>

class TIpHtml;
class TIpHtmlNode;

std::string DumpHtmlTree(const TIpHtmlNode& root);
std::string DumpHtmlTree(const TIpHtml& document);
// A text in quotes, with \n, \r, \t, \\, \" and \xNN for other control characters.
std::string QuoteHtmlDumpText(std::string_view text);

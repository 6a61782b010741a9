/*
 * Writes a node tree as text by walking it depth first and appending to one string. For an
 * element, Node writes the indent, then the tag name, the attributes of its class and those shared
 * by core nodes, and then goes down into the children; a text node is just its quoted text.
 * Classes are told apart with dynamic_cast. The small helpers leave out a value equal to its
 * default, so the dump shows what a node holds, not how the source spelled it.
 */
#include "html/html_tree_dump.h"

#include <cstdio>
#include <string_view>

#include "html/html_document.h"
#include "html/html_node_classes.h"

namespace {

// These tables are indexed by the numeric value of an enumeration, so their order must match the
// enumerators, and a new enumerator needs an entry here before a node can carry it.
constexpr const char* kFontStyleTags[] = {"TT", "I", "B", "U", "STRIKE", "S", "BIG", "SMALL", "SUB", "SUP"};
constexpr const char* kPhraseTags[] = {"EM", "STRONG", "DFN", "CODE", "SAMP", "KBD", "VAR", "CITE", "ABBR", "ACRONYM"};
constexpr const char* kAligns[] = {"default", "left", "center", "right", "justify", "char"};
constexpr const char* kImageAligns[] = {"top", "middle", "bottom", "left", "right", "center"};
constexpr const char* kVAlign3[] = {"top", "middle", "bottom", "baseline", "default"};

// The lowest byte is written first, since TColor keeps red there: 0x00FF8040 gives "#4080FF". Bits
// above the low 24 are ignored.
std::string Hex6(TColor color) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return text;
}

class Dumper {
 public:
  std::string out;

  void Node(const TIpHtmlNode& node, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    if (auto* text = dynamic_cast<const TIpHtmlNodeText*>(&node)) {
      // The text is written as stored, with its entities unexpanded, so "&amp;" and a bare "&"
      // stay distinct in the dump.
      out += QuoteHtmlDumpText(text->EscapedText());
      out += '\n';
      return;
    }
    out += Name(node);
    Attributes(node);
    out += '\n';
    if (auto* multi = dynamic_cast<const TIpHtmlNodeMulti*>(&node)) {
      // Children are written in order, one level deeper; the recursion goes as deep as the tree
      // does.
      for (int i = 0; i < multi->ChildCount(); ++i) Node(*multi->ChildNode(i), depth + 1);
    }
  }

 private:
  void Attr(std::string_view name, const std::string& value) {
    // An attribute that is present but empty therefore looks the same as one that is missing.
    if (value.empty()) return;
    out += ' ';
    out += name;
    out += '=';
    out += QuoteHtmlDumpText(value);
  }
  void Attr(std::string_view name, int32_t value, int32_t default_value) {
    if (value == default_value) return;
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(value);
  }
  void Flag(std::string_view name, bool value) {
    if (!value) return;
    out += ' ';
    out += name;
  }
  void Color(std::string_view name, TColor color) {
    // Tested before formatting, because Hex6 would print the marker for "no color" as if it were a
    // real color.
    if (color == kNoHtmlColor) return;
    out += ' ';
    out += name;
    out += '=';
    out += Hex6(color);
  }
  void Word(std::string_view name, const char* word, const char* default_word) {
    // Compares the characters, not the pointers, as equal literals need not share an address.
    if (std::string_view(word) == default_word) return;
    out += ' ';
    out += name;
    out += '=';
    out += word;
  }
  void Length(std::string_view name, const TIpHtmlLength* length) {
    // Both a missing length object and one of undefined type mean that no length was given. A
    // percentage keeps its sign, so 50% and 50 differ in the dump.
    if (length == nullptr || length->LengthType() == TIpHtmlLengthType::hlUndefined) return;
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(length->LengthValue());
    if (length->LengthType() == TIpHtmlLengthType::hlPercent) out += '%';
  }

  static std::string Name(const TIpHtmlNode& node) {
    // One class serves several tags here, so the tag comes from the style value, or for headers
    // from the size: size 2 gives "H2".
    if (auto* style = dynamic_cast<const TIpHtmlNodeFontStyle*>(&node)) return kFontStyleTags[static_cast<int>(style->Style)];
    if (auto* phrase = dynamic_cast<const TIpHtmlNodePhrase*>(&node)) return kPhraseTags[static_cast<int>(phrase->Style)];
    if (auto* header = dynamic_cast<const TIpHtmlNodeHeader*>(&node)) return "H" + std::to_string(header->Size());
    if (dynamic_cast<const TIpHtmlNodeHtml*>(&node)) return "HTML";
    // Other nodes use their class name without the common prefix, so "TIpHtmlNodeTABLE" becomes
    // "TABLE". A name without the prefix is written whole.
    std::string name = node.ClassName();
    constexpr std::string_view kPrefix = "TIpHtmlNode";
    if (name.compare(0, kPrefix.size(), kPrefix) == 0) name.erase(0, kPrefix.size());
    return name;
  }

  void Core(const TIpHtmlNode& node) {
    if (auto* core = dynamic_cast<const TIpHtmlNodeCore*>(&node)) {
      Attr("id", core->Id());
      Attr("class", core->ClassId());
      Attr("title", core->Title());
      // The qualified call takes the core's own Style, whatever a derived class declares under
      // that name; for list nodes below, Style is a numeric kind instead.
      Attr("style", core->TIpHtmlNodeCore::Style());
    }
  }

  // The first matching class wins and the rest of the chain is skipped, so a class derived from
  // another one listed here must be tested before its base.
  void Attributes(const TIpHtmlNode& node) {
    if (auto* n = dynamic_cast<const TIpHtmlNodeBODY*>(&node)) {
      Color("bgcolor", n->BgColor());
      Color("text", n->Text());
      Color("link", n->Link());
      Color("vlink", n->VLink());
      Color("alink", n->ALink());
      Attr("background", n->Background());
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeFONT*>(&node)) {
      Attr("face", n->Face());
      if (n->Size && n->Size->SizeType() != TIpHtmlRelSizeType::hrsUnspecified) {
        bool relative = n->Size->SizeType() == TIpHtmlRelSizeType::hrsRelative;
        out += " size=";
        // The plus sign sets a relative size apart from an absolute one: "+2" against "2". A
        // negative value brings its own sign.
        if (relative && n->Size->Value() >= 0) out += '+';
        out += std::to_string(n->Size->Value());
      }
      Color("color", n->Color());
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeTITLE*>(&node)) {
      Attr("title", n->Title);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeMETA*>(&node)) {
      Attr("http-equiv", n->HttpEquiv);
      Attr("name", n->Name);
      Attr("content", n->Content);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeA*>(&node)) {
      Attr("name", n->Name());
      Attr("href", n->HRef());
      Attr("target", n->Target);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeIMG*>(&node)) {
      Attr("src", n->Src);
      Attr("alt", n->Alt);
      Word("align", kImageAligns[static_cast<int>(n->Align())], "bottom");
      Length("width", n->Width.get());
      // A height of 0 is treated as not given; the default of 0 passed on repeats that test.
      if (n->Height && n->Height->Value() != 0) Attr("height", n->Height->Value(), 0);
      Attr("border", n->Border(), 0);
      Attr("usemap", n->UseMap());
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeTABLE*>(&node)) {
      Word("align", kImageAligns[static_cast<int>(n->Align())], "bottom");
      Length("width", n->Width.get());
      Attr("border", n->Border(), 0);
      // Spacing 4 and padding 2 are left out even when the source gave exactly these numbers.
      Attr("cellspacing", n->CellSpacing(), 4);
      Attr("cellpadding", n->CellPadding(), 2);
      Color("bgcolor", n->BgColor);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeTableHeaderOrCell*>(&node)) {
      Attr("colspan", n->Colspan, 1);
      Attr("rowspan", n->Rowspan, 1);
      Flag("nowrap", n->Nowrap());
      Length("width", n->Width());
      // The default depends on the cell: centered text is left out for a TH but written for other
      // cells, and left-aligned text the other way round.
      Word("align", kAligns[static_cast<int>(n->Align)], dynamic_cast<const TIpHtmlNodeTH*>(&node) ? "center" : "left");
      Word("valign", kVAlign3[static_cast<int>(n->VAlign)], "default");
      Color("bgcolor", n->BgColor());
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeP*>(&node)) {
      Word("align", kAligns[static_cast<int>(n->Align())], "default");
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeDIV*>(&node)) {
      Word("align", kAligns[static_cast<int>(n->Align())], "default");
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeHeader*>(&node)) {
      Word("align", kAligns[static_cast<int>(n->Align())], "default");
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeOL*>(&node)) {
      Attr("start", n->Start(), 1);
      // Written as the enumerator's number, so reordering that enumeration changes existing dumps.
      // The BR clear and INPUT type values below work the same way.
      Attr("type", static_cast<int32_t>(n->Style()), 0);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeLI*>(&node)) {
      // -1 stands for an item without a number of its own, so a value of 0 is still written.
      Attr("value", n->Value(), -1);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeHR*>(&node)) {
      Length("width", n->Width.get());
      // A missing size object counts as 1, which is also the default, so nothing is written for
      // it.
      Attr("size", n->Size ? n->Size->Value() : 1, 1);
      Flag("noshade", n->NoShade);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeBR*>(&node)) {
      Attr("clear", static_cast<int32_t>(n->Clear()), 0);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeFRAME*>(&node)) {
      Attr("name", n->Name);
      Attr("src", n->Src);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeINPUT*>(&node)) {
      Attr("type", static_cast<int32_t>(n->InputType), 0);
      Attr("name", n->Name);
      Attr("value", n->Value);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeAREA*>(&node)) {
      Attr("href", n->HRef);
      Attr("coords", n->Coords);
    } else if (auto* n = dynamic_cast<const TIpHtmlNodeMAP*>(&node)) {
      Attr("name", n->Name);
    }
    // Runs for all elements, including those no branch matched, so id, class, title and style come
    // last on the line.
    Core(node);
  }
};

}  // namespace

// Escaping line breaks keeps a node on one line of the dump, and escaping backslashes and quotes
// keeps the result unambiguous: a real line feed gives \n, a backslash followed by "n" gives \\n.
std::string QuoteHtmlDumpText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        // The test uses the unsigned byte, since a signed char from 128 up would be negative and
        // pass as a control character. Such bytes are copied unchanged; byte 1 becomes \x01.
        if (b < 32) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", b);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string DumpHtmlTree(const TIpHtmlNode& root) {
  Dumper dumper;
  dumper.Node(root, 0);
  return dumper.out;
}

// HtmlNode is dereferenced without a test, so the document must already have its root node.
std::string DumpHtmlTree(const TIpHtml& document) { return DumpHtmlTree(*document.HtmlNode); }

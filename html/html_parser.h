// The grammar of TIpHtml: recursive descent over the tokenizer's tokens. Every content
// loop is given its caller's end set together with its own closers, so an end tag that
// closes an outer element also closes the inner ones. Every loop consumes a token per
// turn or leaves, and at most TIpHtml::kMaxNesting elements are open at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "html/html_document.h"
#include "html/html_tags.h"

class TIpHtmlNode;
class TIpHtmlNodeCore;
class TIpHtmlNodeMulti;
class TIpHtmlNodeTABLE;

class TIpHtmlParser {
 public:
  explicit TIpHtmlParser(TIpHtml& document) : doc_(document), tk_(document.Tokenizer) {}
  void ParseDocument(std::string_view html);

 private:
  using Set = TIpHtmlTokenSet;

  // Counts an open element for the time of a rule.
  class OpenElement {
   public:
    explicit OpenElement(TIpHtmlParser& parser) : parser_(parser) { ++parser_.open_elements_; }
    ~OpenElement() { --parser_.open_elements_; }

   private:
    TIpHtmlParser& parser_;
  };
  bool CanOpen() const { return open_elements_ < TIpHtml::kMaxNesting; }

  TIpHtmlToken Cur() const { return tk_.CurToken; }
  void Next() { tk_.NextToken(); }
  // "<name> expected", only with FlagErrors.
  void Expected(TIpHtmlToken end_token);
  // The end tag is consumed when current, else reported.
  void CloseOrReport(TIpHtmlToken end_token);

  void ParseHtmlDocument();
  void ParseHtml();
  void ParseHead(TIpHtmlNode* parent);
  void ParseBody(TIpHtmlNode* parent, Set end);
  void ParseBodyText(TIpHtmlNode* parent, Set end);
  void ParseBlockElement(TIpHtmlNode* parent, Set end);
  void ParseInline(TIpHtmlNode* parent, Set end);
  void AddText(TIpHtmlNode* parent);
  // Only text tokens become children, every other token is skipped, up to `end`.
  void ParseTextContent(TIpHtmlNode* parent, Set end);
  void ReadBaseProps(TIpHtmlNodeCore* node);
  // FRAMEBORDER (or BORDER), MARGINWIDTH, MARGINHEIGHT and SCROLLING of a FRAME or an IFRAME.
  void ReadFrameLook(int32_t& border, int32_t& margin_width, int32_t& margin_height, TIpHtmlFrameScrolling& scrolling);

  // Head elements.
  void ParseTitle(TIpHtmlNode* parent);
  void ParseStyle(TIpHtmlNode* parent);
  void ParseScript(TIpHtmlNode* parent, Set end);
  void ParseNoScript(TIpHtmlNode* parent);
  void ParseIsIndex();
  void ParseBase();
  void ParseMeta(TIpHtmlNode* parent);
  void ParseLink(TIpHtmlNode* parent);

  // Block elements.
  void ParseHeader(TIpHtmlNode* parent, int level);
  void ParseUnorderedList(TIpHtmlNode* parent, Set end);
  void ParseOrderedList(TIpHtmlNode* parent, Set end);
  void ParseListItems(TIpHtmlNodeMulti* list, TIpHtmlToken end_token, Set items_end, bool ordered);
  void ParseDefinitionList(TIpHtmlNode* parent, Set end);
  void ParsePre(TIpHtmlNode* parent, Set end);
  void ParseBlockQuote(TIpHtmlNode* parent, Set end);
  void ParseAddress(TIpHtmlNode* parent);
  void ParseImage(TIpHtmlNode* parent);
  void ParseApplet(TIpHtmlNode* parent, Set end);
  void ParseObject(TIpHtmlNode* parent);
  void ParseParam(TIpHtmlNode* parent);
  void ParseForm(TIpHtmlNode* parent, Set end);

  // Inline elements.
  void ParseParagraph(TIpHtmlNode* parent, Set end);
  void ParseFont(TIpHtmlNode* parent, Set end);
  void ParseDiv(TIpHtmlNode* parent, Set end);
  void ParseAlignedDiv(TIpHtmlNode* parent, Set end, TIpHtmlAlign align);
  void ParseSpan(TIpHtmlNode* parent, Set end);
  void ParseBlink(TIpHtmlNode* parent, Set end);
  void ParseQuote(TIpHtmlNode* parent, Set end);
  void ParseInsDel(TIpHtmlNode* parent, Set end);
  void ParseFontStyle(TIpHtmlNode* parent, Set end);
  void ParsePhrase(TIpHtmlNode* parent, Set end);
  void ParseAnchor(TIpHtmlNode* parent, Set end);
  void ParseHorizontalRule(TIpHtmlNode* parent);
  void ParseBreak(TIpHtmlNode* parent);
  void ParseNoBreak(TIpHtmlNode* parent);
  void ParseBaseFont(TIpHtmlNode* parent);
  void ParseMap(TIpHtmlNode* parent, Set end);
  void ParseIFrame(TIpHtmlNode* parent);
  void ParseFormFields(TIpHtmlNode* parent, Set end);
  void ParseSelect(TIpHtmlNode* parent, Set end);
  void ParseOption(TIpHtmlNode* parent, Set end);

  // Tables and frames.
  void ParseTable(TIpHtmlNode* parent, Set end);
  void ParseTableBody(TIpHtmlNodeTABLE* table, Set end);
  void ParseTableRows(TIpHtmlNode* group, Set end);
  void ParseTableCells(TIpHtmlNode* row, Set end);
  void ParseFrameset(TIpHtmlNode* parent, Set end);
  void ParseFrame(TIpHtmlNode* parent);

  TIpHtml& doc_;
  TIpHtmlTokenizer& tk_;
  int open_elements_ = 0;
  // The HREFs of the anchors and areas, in document order, reported after the parse.
  std::vector<const std::string*> references_;
};

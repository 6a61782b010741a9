/*
 * Builds the node tree of an HTML document by recursive descent, each rule working from the
 * tokenizer's current token and leaving the next unread token current. ParseDocument clears the
 * document, starts the tokenizer and runs the rules from the root down through head and body, then
 * hands over the collected references and asks for layout. Body content flows through
 * ParseBodyText, which sends each token to the block or the inline dispatcher until a token of the
 * end set or the end of input appears. A rule that meets its caller's closer leaves it current, so
 * the outer rule can see it.
 */
#include "html/html_parser.h"

#include "html/html_node_classes.h"

namespace {

// ParseBodyText sends these tokens to ParseBlockElement and everything else to ParseInline. A
// start tag listed here also needs a case in ParseBlockElement, otherwise its default branch drops
// the tag.
constexpr TIpHtmlTokenSet kBlockTokens = {
    htH1,   htH2,         htH3,  htH4,     htH5,      htH6,   htUL,    htOL,       htDL,
    htDIR,  htMENU,       htPRE, htBLOCKQUOTE, htIMG, htAPPLET, htOBJECT, htADDRESS, htFORM,
    htTABLE, htFRAMESET, htUnknown};

// Resets the tokenizer's nesting counters however a parse ends.
class TokenizerDepthReset {
 public:
  explicit TokenizerDepthReset(TIpHtmlTokenizer& tokenizer) : tokenizer_(tokenizer) { Reset(); }
  ~TokenizerDepthReset() { Reset(); }

 private:
  void Reset() {
    tokenizer_.InPre = 0;
    tokenizer_.InBodyText = 0;
  }
  TIpHtmlTokenizer& tokenizer_;
};

}  // namespace

void TIpHtmlParser::ParseDocument(std::string_view html) {
  // Layout stays off while the tree is incomplete. It is switched on only by the last line, so a
  // parse that throws leaves it off.
  doc_.NeedLayout = false;
  doc_.HasFrames = false;
  doc_.ClearDocument();
  // ParseBodyText lowers its count only on a normal return, so this object zeroes the counters
  // when an exception unwinds the parse.
  TokenizerDepthReset depth_reset(tk_);
  tk_.Start(html);
  ParseHtmlDocument();
  // Every reference of the document is reported once, in document order.
  for (const std::string* href : references_) doc_.ReportReference(*href);
  doc_.NeedLayout = true;
}

void TIpHtmlParser::Expected(TIpHtmlToken end_token) {
  if (tk_.FlagErrors) tk_.ReportExpectedToken(end_token);
}

void TIpHtmlParser::CloseOrReport(TIpHtmlToken end_token) {
  if (Cur() == end_token) {
    Next();
  } else {
    // The unexpected token stays current, so the caller's loop still gets to handle it.
    Expected(end_token);
  }
}

void TIpHtmlParser::ParseHtmlDocument() {
  doc_.ListLevel = 0;
  TIpHtmlTokenizer::Mark start = tk_.GetMark();
  // Everything before the first HTML or FRAMESET tag is skipped. A FRAMESET without HTML stays
  // current and reaches ParseBody through ParseHtml.
  do {
    Next();
  } while (Cur() != htEof && Cur() != htHTML && Cur() != htFRAMESET);
  if (Cur() == htEof) {
    // No HTML and no FRAMESET tag: read again from the start, text before the first tag
    // included.
    tk_.ResetTo(start);
    doc_.ListLevel = 0;
    // ParseHtml expects its first token to be current already. If even this read gives the end of
    // input, no head or body node is made.
    Next();
  }
  if (Cur() != htEof) ParseHtml();
}

void TIpHtmlParser::ParseHtml() {
  TIpHtmlNodeHtml* root = doc_.HtmlNode;
  if (Cur() != htHTML) {
    ParseHead(root);
    // Without an HTML tag only the end of input or a body end tag closes the body, so a stray HTML
    // end tag is skipped as inline content.
    ParseBody(root, {htEof});
    return;
  }
  root->Version = doc_.Attr("VERSION");
  root->Lang = doc_.Attr("LANG");
  root->Dir = doc_.ParseDir();
  Next();
  ParseHead(root);
  ParseBody(root, {htEof, htHTMLEnd});
  // Only leftover content is reported here. Input that simply ends without the HTML end tag passes
  // silently.
  if (Cur() != htEof && Cur() != htHTMLEnd) Expected(htHTMLEnd);
  // Content after the body's end (a list footer after "</BODY>") still belongs to it.
  while (Cur() != htEof) {
    // Without a body there is nowhere to put the content, so it is skipped up to the end of input.
    // The end tags are consumed here because ParseBodyText stops at them without advancing, which
    // would loop forever.
    if (doc_.Body == nullptr || Cur() == htHTMLEnd || Cur() == htBODYEnd) {
      Next();
      continue;
    }
    ParseBodyText(doc_.Body, {htEof, htHTMLEnd, htBODYEnd});
  }
}

void TIpHtmlParser::ParseHead(TIpHtmlNode* parent) {
  if (Cur() != htHEAD) return;
  Next();
  OpenElement open(*this);
  auto* head = new (doc_) TIpHtmlNodeHEAD(parent);
  // BODY and FRAMESET close a head that lacks its end tag. They are left current for ParseBody,
  // and only the head's own end tag is consumed below.
  const Set end = {htEof, htHEADEnd, htBODY, htFRAMESET};
  while (!end.Contains(Cur())) {
    switch (Cur()) {
      case htTITLE: ParseTitle(head); break;
      case htSTYLE: ParseStyle(head); break;
      case htSCRIPT: ParseScript(head, end); break;
      case htNOSCRIPT: ParseNoScript(head); break;
      case htISINDEX: ParseIsIndex(); break;
      case htBASE: ParseBase(); break;
      case htMETA: ParseMeta(head); break;
      case htLINK: ParseLink(head); break;
      default: Next(); break;
    }
  }
  if (Cur() == htHEADEnd) Next();
}

void TIpHtmlParser::ParseBody(TIpHtmlNode* parent, Set end) {
  // Text before the BODY tag is kept as the body's first text.
  std::vector<std::string> leading_text;
  // The text is held back because the next tag decides whether there will be a body node at all.
  // Before a FRAMESET it is dropped; in "hi<BODY>" it becomes the body's first child. White space
  // alone is discarded.
  while (Cur() == htText) {
    if (!tk_.TokenTextIsWhite()) leading_text.push_back(tk_.TokenText());
    Next();
  }
  if (Cur() == htFRAMESET) {
    ParseFrameset(parent, end);
    return;
  }
  OpenElement open(*this);
  // The body node is made even when the tag is absent, so that loose content has a parent.
  auto* body = new (doc_) TIpHtmlNodeBODY(parent);
  bool tagged = Cur() == htBODY;
  if (tagged) {
    body->SetBgColor(doc_.ParseColorValue(doc_.Attr("BGCOLOR")));
    body->SetText(doc_.ParseColorValue(doc_.Attr("TEXT")));
    body->SetLink(doc_.ParseColorValue(doc_.Attr("LINK")));
    body->SetVLink(doc_.ParseColorValue(doc_.Attr("VLINK")));
    body->SetALink(doc_.ParseColorValue(doc_.Attr("ALINK")));
    body->SetBackground(doc_.Attr("BACKGROUND"));
    ReadBaseProps(body);
    Next();
  }
  for (std::string& text : leading_text) {
    auto* node = new (doc_) TIpHtmlNodeText(body);
    node->InitEscapedText(std::move(text));
  }
  // The body's own end tag is added to the caller's closers. For {htEof, htHTMLEnd} the content
  // therefore also stops at htBODYEnd.
  ParseBodyText(body, end + Set{htBODYEnd});
  if (tagged) {
    tk_.EnsureClosure(htBODYEnd, end);
  } else if (Cur() == htBODYEnd) {
    Next();
  }
}

void TIpHtmlParser::ParseBodyText(TIpHtmlNode* parent, Set end) {
  // A count rather than a flag, because this method can be entered again from nested elements and
  // the inner return must not end the outer state.
  ++tk_.InBodyText;
  while (!end.Contains(Cur()) && Cur() != htEof) {
    if (kBlockTokens.Contains(Cur())) {
      ParseBlockElement(parent, end);
    } else {
      ParseInline(parent, end);
    }
  }
  --tk_.InBodyText;
}

void TIpHtmlParser::AddText(TIpHtmlNode* parent) {
  auto* text = new (doc_) TIpHtmlNodeText(parent);
  // The token's text must be taken before Next replaces the current token.
  text->InitEscapedText(tk_.TokenText());
  Next();
}

void TIpHtmlParser::ParseTextContent(TIpHtmlNode* parent, Set end) {
  while (!end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() == htText) {
      AddText(parent);
    } else {
      Next();
    }
  }
}

void TIpHtmlParser::ReadBaseProps(TIpHtmlNodeCore* node) { node->ParseBaseProps(doc_); }

void TIpHtmlParser::ParseBlockElement(TIpHtmlNode* parent, Set end) {
  // Tested ahead of the nesting limit, so an unknown tag is reported at any depth.
  if (Cur() == htUnknown) {
    if (tk_.FlagErrors) tk_.ReportParseError("Unknown token");
    Next();
    return;
  }
  // Past the nesting limit start tags are dropped; their content is kept.
  if (!CanOpen()) {
    Next();
    return;
  }
  switch (Cur()) {
    case htH1: case htH2: case htH3: case htH4: case htH5: case htH6:
      // The heading start tokens lie two apart, which turns the distance from htH1 into a level:
      // htH3 is 4 past htH1, and 4 / 2 + 1 gives 3.
      ParseHeader(parent, (Cur() - htH1) / 2 + 1);
      break;
    case htUL: case htDIR: case htMENU: ParseUnorderedList(parent, end); break;
    case htOL: ParseOrderedList(parent, end); break;
    case htDL: ParseDefinitionList(parent, end); break;
    case htPRE: ParsePre(parent, end); break;
    case htBLOCKQUOTE: ParseBlockQuote(parent, end); break;
    case htIMG: ParseImage(parent); break;
    case htAPPLET: ParseApplet(parent, end); break;
    case htOBJECT: ParseObject(parent); break;
    case htADDRESS: ParseAddress(parent); break;
    case htFORM: ParseForm(parent, end); break;
    case htTABLE: ParseTable(parent, end); break;
    case htFRAMESET: ParseFrameset(parent, end + Set{htFRAMESETEnd}); break;
    default: Next(); break;
  }
}

void TIpHtmlParser::ParseInline(TIpHtmlNode* parent, Set end) {
  // Text is handled before the nesting check because it opens no element, so it is kept however
  // deep the tree is.
  if (Cur() == htText) {
    AddText(parent);
    return;
  }
  if (!CanOpen()) {
    Next();
    return;
  }
  switch (Cur()) {
    case htSTYLE: ParseStyle(parent); break;
    case htSCRIPT: ParseScript(parent, end); break;
    case htNOSCRIPT: ParseNoScript(parent); break;
    case htFONT: ParseFont(parent, end); break;
    case htP: ParseParagraph(parent, end); break;
    case htDIV: ParseDiv(parent, end); break;
    case htSPAN: ParseSpan(parent, end); break;
    // The three alignment tags share one rule and differ only in the alignment passed.
    case htCENTER: ParseAlignedDiv(parent, end, TIpHtmlAlign::haCenter); break;
    case htLEFT: ParseAlignedDiv(parent, end, TIpHtmlAlign::haLeft); break;
    case htRIGHT: ParseAlignedDiv(parent, end, TIpHtmlAlign::haRight); break;
    case htBLINK: ParseBlink(parent, end); break;
    case htQ: ParseQuote(parent, end); break;
    case htHR: ParseHorizontalRule(parent); break;
    case htTT: case htI: case htB: case htU: case htSTRIKE: case htS: case htBIG: case htSMALL:
    case htSUB: case htSUP:
      ParseFontStyle(parent, end);
      break;
    case htEM: case htSTRONG: case htDFN: case htCODE: case htSAMP: case htKBD: case htVAR:
    case htCITE: case htABBR: case htACRONYM:
      ParsePhrase(parent, end);
      break;
    case htA: ParseAnchor(parent, end); break;
    case htBASEFONT: ParseBaseFont(parent); break;
    case htBR: ParseBreak(parent); break;
    case htNOBR: ParseNoBreak(parent); break;
    case htMAP: ParseMap(parent, end); break;
    case htINPUT: case htBUTTON: case htSELECT: case htTEXTAREA: ParseFormFields(parent, end); break;
    case htINS: case htDEL: ParseInsDel(parent, end); break;
    case htIFRAME: ParseIFrame(parent); break;
    default: Next(); break;  // stray end tags, head tags, LI, TD, ...
  }
}

// The rules of the head, block and inline elements: node, attributes, content, closing.
#include "html/html_entities.h"
#include "html/html_node_classes.h"
#include "html/html_parser.h"

using Set = TIpHtmlTokenSet;

// ---- Head elements ----

void TIpHtmlParser::ParseTitle(TIpHtmlNode* parent) {
  auto* title = new (doc_) TIpHtmlNodeTITLE(parent);
  // Each TITLE parsed overwrites this pointer, so the document ends up with the last one.
  doc_.TitleNode = title;
  Next();
  // An empty TITLE has no text token, and Title then stays as constructed. Only one text token is
  // taken; whatever else stands before the closing tag is left to CloseOrReport.
  if (Cur() == htText) {
    title->Title = CompactText(ExpandEntities(tk_.TokenText()));
    Next();
  }
  CloseOrReport(htTITLEEnd);
}

void TIpHtmlParser::ParseStyle(TIpHtmlNode* parent) {
  OpenElement open(*this);
  auto* style = new (doc_) TIpHtmlNodeSTYLE(parent);
  style->Media = doc_.Attr("MEDIA");
  style->Title = doc_.Attr("TITLE");
  Next();
  // With the closing tag right behind the start tag there is no content to collect, and
  // ParseTextContent is not entered.
  if (Cur() != htSTYLEEnd) ParseTextContent(style, {htSTYLEEnd});
  CloseOrReport(htSTYLEEnd);
}

void TIpHtmlParser::ParseScript(TIpHtmlNode* parent, Set end) {
  // The node only marks where the script stood: the tokens up to the closing tag are dropped and
  // no attribute is kept. The caller's end set does not stop the skipping, so a script without its
  // closing tag swallows the rest of the page.
  new (doc_) TIpHtmlNodeSCRIPT(parent);
  Next();
  while (Cur() != htSCRIPTEnd && Cur() != htEof) Next();
  tk_.EnsureClosure(htSCRIPTEnd, end);
}

void TIpHtmlParser::ParseNoScript(TIpHtmlNode* parent) {
  OpenElement open(*this);
  auto* noscript = new (doc_) TIpHtmlNodeNOSCRIPT(parent);
  ReadBaseProps(noscript);
  Next();
  // The content is parsed as ordinary body text and joins the tree, whereas ParseScript throws its
  // content away.
  ParseBodyText(noscript, {htNOSCRIPTEnd});
  CloseOrReport(htNOSCRIPTEnd);
}

void TIpHtmlParser::ParseIsIndex() {
  doc_.IndexPhrase = doc_.Attr("PROMPT");
  // Only a PROMPT with text turns the index on; the tag makes no node, and a later one replaces
  // both values.
  doc_.HasIndex = !doc_.IndexPhrase.empty();
  Next();
}

void TIpHtmlParser::ParseBase() {
  // No node is made. The last BASE parsed decides the document's base.
  doc_.BaseURL = doc_.Attr("HREF");
  Next();
}

void TIpHtmlParser::ParseMeta(TIpHtmlNode* parent) {
  auto* meta = new (doc_) TIpHtmlNodeMETA(parent);
  meta->HttpEquiv = doc_.Attr("HTTP-EQUIV");
  meta->Name = doc_.Attr("NAME");
  meta->Content = doc_.Attr("CONTENT");
  meta->Scheme = doc_.Attr("SCHEME");
  Next();
}

void TIpHtmlParser::ParseLink(TIpHtmlNode* parent) {
  auto* link = new (doc_) TIpHtmlNodeLINK(parent);
  link->HRef = doc_.Attr("HREF");
  link->Rel = doc_.Attr("REL");
  link->Rev = doc_.Attr("REV");
  ReadBaseProps(link);
  Next();
}

// ---- Block elements ----

void TIpHtmlParser::ParseHeader(TIpHtmlNode* parent, int level) {
  OpenElement open(*this);
  // The token table puts each closing tag right after its start tag, so the closing token of any
  // header level is the current one plus one. It has to be worked out before Next() moves Cur()
  // on.
  auto end_token = static_cast<TIpHtmlToken>(Cur() + 1);
  auto* header = new (doc_) TIpHtmlNodeHeader(parent);
  ReadBaseProps(header);
  header->size_ = level;
  header->align_ = doc_.ParseAlignment();
  Next();
  ParseBodyText(header, {end_token});
  CloseOrReport(end_token);
}

void TIpHtmlParser::ParseUnorderedList(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  TIpHtmlToken start = Cur();
  auto end_token = static_cast<TIpHtmlToken>(start + 1);
  TIpHtmlNodeList* list = start == htUL    ? static_cast<TIpHtmlNodeList*>(new (doc_) TIpHtmlNodeUL(parent))
                          : start == htDIR ? static_cast<TIpHtmlNodeList*>(new (doc_) TIpHtmlNodeDIR(parent))
                                           : static_cast<TIpHtmlNodeList*>(new (doc_) TIpHtmlNodeMENU(parent));
  ReadBaseProps(list);
  // The bullet by nesting depth, passed to ParseULType as the fallback: three unordered lists
  // inside each other get disc (level 0), circle (level 1) and square (level 2 and deeper).
  TIpHtmlULType by_level = doc_.ListLevel == 0   ? TIpHtmlULType::ulDisc
                           : doc_.ListLevel == 1 ? TIpHtmlULType::ulCircle
                                                 : TIpHtmlULType::ulSquare;
  list->list_type_ = doc_.ParseULType(by_level);
  list->Compact = doc_.ParseBoolean("COMPACT");
  Next();
  // Raised only after this list's own bullet is chosen, so that it counts for the lists nested in
  // the items. The decrement after the items must stay paired with it, or later lists would start
  // with the wrong bullet. Ordered lists leave the level alone.
  ++doc_.ListLevel;
  // The caller's set may hold htLI or htP when this list lies inside another item or a paragraph.
  // Both are taken out, since here an LI has to open an item and a P is content, not the end of
  // the list.
  ParseListItems(list, end_token, (end + Set{end_token}) - Set{htP, htLI}, false);
  --doc_.ListLevel;
  tk_.EnsureClosure(end_token, end);
}

void TIpHtmlParser::ParseOrderedList(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* list = new (doc_) TIpHtmlNodeOL(parent);
  list->style_ = doc_.ParseOLStyle(TIpHtmlOLStyle::olArabic);
  // Numbering starts at 1 unless START says otherwise.
  list->start_ = doc_.ParseInteger("START", 1);
  list->Compact = doc_.ParseBoolean("COMPACT");
  Next();
  ParseListItems(list, htOLEnd, end + Set{htOLEnd}, true);
  tk_.EnsureClosure(htOLEnd, end);
}

void TIpHtmlParser::ParseListItems(TIpHtmlNodeMulti* list, TIpHtmlToken end_token, Set items_end, bool ordered) {
  // Items take the list's bullet as their fallback type. For an ordered list, or a list that is no
  // TIpHtmlNodeList, the fallback is a plain disc.
  auto* unordered = dynamic_cast<TIpHtmlNodeList*>(list);
  TIpHtmlULType list_type = ordered || unordered == nullptr ? TIpHtmlULType::ulDisc : unordered->ListType();
  while (!items_end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() != htLI) {
      // Content outside an LI becomes a child of the list itself. htLI is in the set so that this
      // stretch stops at the next item and the loop can open it.
      ParseBodyText(list, items_end + Set{htLI, end_token});
      continue;
    }
    // The guard belongs to one turn of the loop, so it is released before the next item is opened.
    OpenElement open(*this);
    auto* item = new (doc_) TIpHtmlNodeLI(list);
    ReadBaseProps(item);
    item->list_type_ = doc_.ParseULType(list_type);
    // -1 is the fallback for an item without a VALUE.
    item->value_ = doc_.ParseInteger("VALUE", -1);
    item->Compact = doc_.ParseBoolean("COMPACT");
    Next();
    // An item ends at its own closing tag, at the next LI or at whatever ends the list. P and its
    // closing tag are taken out so that paragraphs stay inside the item instead of cutting it
    // short.
    ParseBodyText(item, (items_end + Set{htLI, htLIEnd, end_token}) - Set{htP, htPEnd});
    // The closing tag is optional: in "<LI>one<LI>two" the second LI stops the first item's body
    // and stays current for the next turn, with nothing reported.
    if (Cur() == htLIEnd) Next();
    // Text left between two items would otherwise go through the branch for content outside an LI
    // and become a child of the list.
    tk_.SkipText();
  }
}

void TIpHtmlParser::ParseDefinitionList(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* list = new (doc_) TIpHtmlNodeDL(parent);
  ReadBaseProps(list);
  list->Compact = doc_.ParseBoolean("COMPACT");
  Next();
  // The token that stops the loop is not consumed here; EnsureClosure deals with it after the
  // loop.
  const Set items_end = end + Set{htDLEnd};
  while (!items_end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() == htDT) {
      OpenElement open_item(*this);
      auto* term = new (doc_) TIpHtmlNodeDT(list);
      ReadBaseProps(term);
      Next();
      // A DD ends an open term, and below a DT ends an open definition, so "<DT>a<DD>b" gives two
      // siblings under the list without any closing tags.
      ParseBodyText(term, items_end + Set{htDTEnd, htDD});
      if (Cur() == htDTEnd) Next();
    } else if (Cur() == htDD) {
      OpenElement open_item(*this);
      auto* definition = new (doc_) TIpHtmlNodeDD(list);
      ReadBaseProps(definition);
      Next();
      ParseBodyText(definition, items_end + Set{htDT, htDDEnd});
      if (Cur() == htDDEnd) Next();
    } else {
      // Anything that is neither a term nor a definition hangs directly under the list, up to the
      // next DT or DD.
      ParseBodyText(list, items_end + Set{htDT, htDD});
    }
  }
  tk_.EnsureClosure(htDLEnd, end);
}

void TIpHtmlParser::ParsePre(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* pre = new (doc_) TIpHtmlNodePRE(parent);
  ReadBaseProps(pre);
  // Raised before Next(), because that call already reads the first token of the content, whose
  // blanks and line breaks count. It is lowered before EnsureClosure, so that what follows the
  // closing tag is read by the normal rules. A counter rather than a flag lets PRE elements nest.
  ++tk_.InPre;
  Next();
  ParseBodyText(pre, end + Set{htPREEnd});
  --tk_.InPre;
  tk_.EnsureClosure(htPREEnd, end);
}

void TIpHtmlParser::ParseBlockQuote(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* quote = new (doc_) TIpHtmlNodeBLOCKQUOTE(parent);
  ReadBaseProps(quote);
  Next();
  // The caller's end tokens are added to the element's own, so a quote left open gives way to the
  // closing tag of an element around it. The other rules that take an end set work the same way.
  ParseBodyText(quote, end + Set{htBLOCKQUOTEEnd});
  tk_.EnsureClosure(htBLOCKQUOTEEnd, end);
}

void TIpHtmlParser::ParseAddress(TIpHtmlNode* parent) {
  OpenElement open(*this);
  auto* address = new (doc_) TIpHtmlNodeADDRESS(parent);
  ReadBaseProps(address);
  Next();
  // No end set comes from the caller, so only the element's own closing tag is named as the end,
  // and CloseOrReport handles its absence.
  ParseBodyText(address, {htADDRESSEnd});
  CloseOrReport(htADDRESSEnd);
}

void TIpHtmlParser::ParseImage(TIpHtmlNode* parent) {
  auto* image = new (doc_) TIpHtmlNodeIMG(parent);
  image->Src = doc_.Attr("SRC");
  image->Alt = doc_.Attr("ALT");
  image->SetAlign(doc_.ParseImageAlign("BOTTOM"));
  // The height is read as pixels, while the width is a length, which can also be a percentage.
  image->SetHeight(doc_.ParsePixels("HEIGHT", ""));
  image->SetWidth(doc_.ParseLength("WIDTH", ""));
  image->border_ = doc_.ParsePixelCount("BORDER", 0);
  image->hspace_ = doc_.ParsePixelCount("HSPACE", 0);
  image->vspace_ = doc_.ParsePixelCount("VSPACE", 0);
  // This has to go through the setter: a USEMAP that is not empty enters the picture in the
  // document's MapImgList and discards the area shapes built so far. Storing the name alone would
  // leave the picture without its map.
  image->SetUseMap(doc_.Attr("USEMAP"));
  image->IsMap = doc_.ParseBoolean("ISMAP");
  ReadBaseProps(image);
  image->LongDesc = doc_.Attr("LONGDESC");
  image->Name = doc_.Attr("NAME");
  Next();
}

void TIpHtmlParser::ParseParam(TIpHtmlNode* parent) {
  auto* param = new (doc_) TIpHtmlNodePARAM(parent);
  param->Name = doc_.Attr("NAME");
  param->Value = doc_.Attr("VALUE");
  param->Id = doc_.Attr("ID");
  param->ValueType = doc_.ParseValueType();
  Next();
}

void TIpHtmlParser::ParseApplet(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* applet = new (doc_) TIpHtmlNodeAPPLET(parent);
  applet->Codebase = doc_.Attr("CODEBASE");
  applet->Code = doc_.Attr("CODE");
  applet->Alt = doc_.Attr("ALT");
  applet->Name = doc_.Attr("NAME");
  // -1 is the fallback for a missing HEIGHT. The spacing falls back to 1 here and for OBJECT, but
  // to 0 for IMG.
  applet->Height = doc_.ParseInteger("HEIGHT", -1);
  applet->SetWidth(doc_.ParseLength("WIDTH", ""));
  applet->Align = doc_.ParseImageAlign("BOTTOM");
  applet->HSpace = doc_.ParsePixelCount("HSPACE", 1);
  applet->VSpace = doc_.ParsePixelCount("VSPACE", 1);
  applet->Archive = doc_.Attr("ARCHIVE");
  applet->ObjectCode = doc_.Attr("OBJECT");
  applet->ClassID = doc_.Attr("CLASS");
  ReadBaseProps(applet);
  Next();
  const Set params_end = end + Set{htAPPLETEnd};
  // Parameters and text may alternate: ParseTextContent stops at each PARAM, and the loop then
  // takes that as a node of its own, so the children keep their order in the source.
  while (!params_end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() == htPARAM) {
      ParseParam(applet);
    } else {
      ParseTextContent(applet, {htAPPLETEnd, htPARAM});
    }
  }
  tk_.EnsureClosure(htAPPLETEnd, end);
}

void TIpHtmlParser::ParseObject(TIpHtmlNode* parent) {
  OpenElement open(*this);
  auto* object = new (doc_) TIpHtmlNodeOBJECT(parent);
  object->ClassID = doc_.Attr("CLASSID");
  object->Codebase = doc_.Attr("CODEBASE");
  object->Data = doc_.Attr("DATA");
  object->CodeType = doc_.Attr("CODETYPE");
  object->Archive = doc_.Attr("ARCHIVE");
  object->Standby = doc_.Attr("STANDBY");
  object->Align = doc_.ParseImageAlign("BOTTOM");
  object->Height = doc_.ParseInteger("HEIGHT", -1);
  object->SetWidth(doc_.ParseLength("WIDTH", ""));
  object->Border = doc_.ParsePixelCount("BORDER", 0);
  object->HSpace = doc_.ParsePixelCount("HSPACE", 1);
  object->VSpace = doc_.ParsePixelCount("VSPACE", 1);
  object->UseMap = doc_.Attr("USEMAP");
  object->Declare = doc_.ParseBoolean("DECLARE");
  ReadBaseProps(object);
  object->Name = doc_.Attr("NAME");
  Next();
  // Without an end set from the caller, only the closing tag or the end of the input finishes the
  // object.
  while (Cur() != htOBJECTEnd && Cur() != htEof) {
    if (Cur() == htPARAM) {
      ParseParam(object);
    } else {
      ParseTextContent(object, {htOBJECTEnd, htPARAM});
    }
  }
  CloseOrReport(htOBJECTEnd);
}

void TIpHtmlParser::ParseForm(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* form = new (doc_) TIpHtmlNodeFORM(parent);
  // ACTION is expanded before it is stored; the form's other attributes are kept as Attr returns
  // them.
  form->Action = ExpandAttributeText(doc_.Attr("ACTION"));
  form->Method = doc_.ParseMethod();
  form->Enctype = doc_.Attr("ENCTYPE");
  // An absent and an empty ENCTYPE are treated alike, and both get HTML's default encoding for
  // forms. ACCEPT-CHARSET is filled in the same way below.
  if (form->Enctype.empty()) form->Enctype = "application/x-www-form-urlencoded";
  form->Name = doc_.Attr("NAME");
  form->AcceptCharset = doc_.Attr("ACCEPT-CHARSET");
  if (form->AcceptCharset.empty()) form->AcceptCharset = "UNKNOWN";
  form->Accept = doc_.Attr("ACCEPT");
  ReadBaseProps(form);
  Next();
  ParseBodyText(form, end + Set{htFORMEnd});
  tk_.EnsureClosure(htFORMEnd, end);
}

// ---- Inline elements ----

void TIpHtmlParser::ParseParagraph(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* paragraph = new (doc_) TIpHtmlNodeP(parent);
  ReadBaseProps(paragraph);
  paragraph->align_ = doc_.ParseAlignment();
  Next();
  // A paragraph needs no closing tag: the next P or a TABLE ends it. That token is not consumed,
  // so in "<P>one<P>two" the second paragraph becomes a sibling of the first, and a table is not
  // nested in the paragraph before it.
  ParseBodyText(paragraph, end + Set{htP, htPEnd, htTABLE});
  if (Cur() == htPEnd) {
    // Only the paragraph's own closing tag is consumed. A missing one is reported only if the body
    // stopped at a token that neither ends a paragraph by itself nor belongs to the caller.
    Next();
  } else if (!(end + Set{htP, htTABLE}).Contains(Cur())) {
    Expected(htPEnd);
  }
}

void TIpHtmlParser::ParseFont(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* font = new (doc_) TIpHtmlNodeFONT(parent);
  // The fields directly: content being parsed has no props to hand down again.
  font->face_ = doc_.Attr("FACE");
  font->SetSize(doc_.ParseRelSize());
  font->color_ = doc_.ParseColorValue(doc_.Attr("COLOR"));
  ReadBaseProps(font);
  Next();
  ParseBodyText(font, end + Set{htFONTEnd});
  tk_.EnsureClosure(htFONTEnd, end);
}

void TIpHtmlParser::ParseDiv(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* div = new (doc_) TIpHtmlNodeDIV(parent);
  div->align_ = doc_.ParseAlignment();
  ReadBaseProps(div);
  Next();
  ParseBodyText(div, end + Set{htDIVEnd});
  tk_.EnsureClosure(htDIVEnd, end);
}

void TIpHtmlParser::ParseAlignedDiv(TIpHtmlNode* parent, Set end, TIpHtmlAlign align) {
  OpenElement open(*this);
  auto end_token = static_cast<TIpHtmlToken>(Cur() + 1);
  auto* div = new (doc_) TIpHtmlNodeDIV(parent);
  // The alignment comes from the caller, who knows it from the tag, and no attributes are read.
  // The closing token is derived from the start token, so one rule can serve several tags.
  div->align_ = align;
  Next();
  ParseBodyText(div, end + Set{end_token});
  tk_.EnsureClosure(end_token, end);
}

void TIpHtmlParser::ParseSpan(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* span = new (doc_) TIpHtmlNodeSPAN(parent);
  span->Align = doc_.ParseAlignment();
  ReadBaseProps(span);
  Next();
  ParseBodyText(span, end + Set{htSPANEnd});
  tk_.EnsureClosure(htSPANEnd, end);
}

void TIpHtmlParser::ParseBlink(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* blink = new (doc_) TIpHtmlNodeBLINK(parent);
  Next();
  ParseBodyText(blink, end + Set{htBLINKEnd});
  tk_.EnsureClosure(htBLINKEnd, end);
}

void TIpHtmlParser::ParseQuote(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* quote = new (doc_) TIpHtmlNodeQ(parent);
  ReadBaseProps(quote);
  Next();
  ParseBodyText(quote, end + Set{htQEnd});
  tk_.EnsureClosure(htQEnd, end);
}

void TIpHtmlParser::ParseInsDel(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  TIpHtmlToken start = Cur();
  auto end_token = static_cast<TIpHtmlToken>(start + 1);
  // The two node types each have their own Cite and DateTime, so these are filled per branch; the
  // common base pointer lets the rest of the rule run once for both. Any start token other than
  // htINS is taken as DEL.
  TIpHtmlNodeCore* node;
  if (start == htINS) {
    auto* ins = new (doc_) TIpHtmlNodeINS(parent);
    ins->Cite = doc_.Attr("CITE");
    ins->DateTime = doc_.Attr("DATETIME");
    node = ins;
  } else {
    auto* del = new (doc_) TIpHtmlNodeDEL(parent);
    del->Cite = doc_.Attr("CITE");
    del->DateTime = doc_.Attr("DATETIME");
    node = del;
  }
  ReadBaseProps(node);
  Next();
  ParseBodyText(node, end + Set{end_token});
  tk_.EnsureClosure(end_token, end);
}

void TIpHtmlParser::ParseFontStyle(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  TIpHtmlToken start = Cur();
  auto end_token = static_cast<TIpHtmlToken>(start + 1);
  auto* style = new (doc_) TIpHtmlNodeFontStyle(parent);
  // TT, I, B, U, STRIKE, S, BIG, SMALL, SUB, SUP follow each other in the tag table.
  style->Style = static_cast<TIpHtmlFontStyles>((start - htTT) / 2);
  ReadBaseProps(style);
  Next();
  ParseBodyText(style, end + Set{end_token});
  tk_.EnsureClosure(end_token, end);
}

void TIpHtmlParser::ParsePhrase(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  TIpHtmlToken start = Cur();
  auto end_token = static_cast<TIpHtmlToken>(start + 1);
  auto* phrase = new (doc_) TIpHtmlNodePhrase(parent);
  // The same arithmetic as in ParseFontStyle, counted from htEM: the tag two tokens after it gets
  // style 1. TIpHtmlPhraseStyle must therefore keep the table's order.
  phrase->Style = static_cast<TIpHtmlPhraseStyle>((start - htEM) / 2);
  ReadBaseProps(phrase);
  Next();
  ParseBodyText(phrase, end + Set{end_token});
  tk_.EnsureClosure(end_token, end);
}

void TIpHtmlParser::ParseAnchor(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* anchor = new (doc_) TIpHtmlNodeA(parent);
  anchor->name_ = doc_.Attr("NAME");
  anchor->href_ = doc_.Attr("HREF");
  anchor->Rel = doc_.Attr("REL");
  anchor->Rev = doc_.Attr("REV");
  ReadBaseProps(anchor);
  anchor->Shape = doc_.ParseShape();
  anchor->TabIndex = doc_.ParseInteger("TABINDEX", -1);
  anchor->Target = doc_.Attr("TARGET");
  // The list holds the address of the string, not a copy, so the anchor has to outlive any use of
  // that entry.
  references_.push_back(&anchor->href_);
  // The two lists are independent: an anchor with both a reference and a name enters both, and one
  // with neither enters none.
  if (anchor->HasRef()) doc_.AnchorList.push_back(anchor);
  if (!anchor->name_.empty()) doc_.NameList.emplace_back(anchor->name_, anchor);
  Next();
  // htA is taken out even if the caller's set holds it, so a start tag of another anchor does not
  // by itself count as the end of this one.
  ParseBodyText(anchor, (end + Set{htAEnd}) - Set{htA});
  if (Cur() == htAEnd) {
    Next();
  } else if (!end.Contains(Cur())) {
    // Reported only when the body stopped at a token the caller is not waiting for either; an
    // enclosing element's end closes the anchor silently.
    Expected(htAEnd);
  }
  // A named anchor without content still has a place.
  if (anchor->ChildCount() == 0 && !anchor->name_.empty()) {
    // This can be decided only after the body has been parsed, when it is known whether the anchor
    // got any children. The no-break space gives layout something to place.
    auto* text = new (doc_) TIpHtmlNodeText(anchor);
    text->InitEscapedText("&nbsp;");
  }
}

void TIpHtmlParser::ParseHorizontalRule(TIpHtmlNode* parent) {
  auto* rule = new (doc_) TIpHtmlNodeHR(parent);
  rule->SetAlign(doc_.ParseImageAlign("CENTER"));
  rule->NoShade = doc_.ParseBoolean("NOSHADE");
  rule->SetSize(doc_.ParseHtmlInteger("SIZE", 1));
  // Without a WIDTH the rule spans the full width; the fallbacks above center it and make it 1
  // high.
  rule->SetWidth(doc_.ParseLength("WIDTH", "100%"));
  rule->Color = doc_.ParseColorValue(doc_.Attr("COLOR"));
  ReadBaseProps(rule);
  Next();
}

void TIpHtmlParser::ParseBreak(TIpHtmlNode* parent) {
  auto* br = new (doc_) TIpHtmlNodeBR(parent);
  br->clear_ = doc_.ParseBrClear();
  ReadBaseProps(br);
  Next();
}

void TIpHtmlParser::ParseNoBreak(TIpHtmlNode* parent) {
  OpenElement open(*this);
  auto* nobr = new (doc_) TIpHtmlNodeNOBR(parent);
  Next();
  // Only its own closing tag is named as the end, so the tags that close elements around it are
  // not passed on as stops.
  ParseBodyText(nobr, {htNOBREnd});
  CloseOrReport(htNOBREnd);
}

void TIpHtmlParser::ParseBaseFont(TIpHtmlNode* parent) {
  auto* basefont = new (doc_) TIpHtmlNodeBASEFONT(parent);
  // 3 is HTML's default base font size.
  basefont->Size = doc_.ParseInteger("SIZE", 3);
  Next();
}

void TIpHtmlParser::ParseMap(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  // The constructor enters the map in the document's MapList before its name is known. That works
  // because the name is looked up only when BuildAreaList runs, which AreaAt puts off until a
  // point is asked for.
  auto* map = new (doc_) TIpHtmlNodeMAP(parent);
  map->Name = doc_.Attr("NAME");
  ReadBaseProps(map);
  Next();
  const Set areas_end = end + Set{htMAPEnd};
  while (!areas_end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() != htAREA) {
      // Blank text between the areas is normal and passes without a report. Anything else that is
      // not an AREA is reported if errors are flagged, and either way it is skipped one token at a
      // time.
      if (tk_.FlagErrors && !(Cur() == htText && tk_.TokenTextIsWhite())) {
        tk_.ReportParseError("</MAP> or <AREA> expected");
      }
      Next();
      continue;
    }
    // The area must be a direct child of the map, since BuildAreaList looks no deeper than the
    // map's own children.
    auto* area = new (doc_) TIpHtmlNodeAREA(map);
    area->Shape = doc_.ParseShape();
    area->Coords = doc_.Attr("COORDS");
    // An area without an HREF is still listed with its map, but gets no shape and so is not found
    // under a point.
    area->HRef = doc_.Attr("HREF");
    area->NoHRef = doc_.ParseBoolean("NOHREF");
    area->Alt = doc_.Attr("ALT");
    area->TabIndex = doc_.ParseInteger("TABINDEX", -1);
    area->Target = doc_.Attr("TARGET");
    // As with anchors, this is the address of the node's own string, so the area must outlive the
    // entry.
    references_.push_back(&area->HRef);
    ReadBaseProps(area);
    Next();
  }
  tk_.EnsureClosure(htMAPEnd, end);
}

void TIpHtmlParser::ParseIFrame(TIpHtmlNode* parent) {
  OpenElement open(*this);
  auto* frame = new (doc_) TIpHtmlNodeIFRAME(parent);
  frame->long_desc_ = doc_.Attr("LONGDESC");
  frame->name_ = doc_.Attr("NAME");
  frame->src_ = doc_.Attr("SRC");
  // Fills the four fields passed to it from the frame's attributes, so it too has to run before
  // Next().
  ReadFrameLook(frame->frame_border_, frame->margin_width_, frame->margin_height_, frame->scrolling_);
  frame->align_ = doc_.ParseAlignment();
  frame->SetHeight(doc_.ParseLength("HEIGHT", ""));
  frame->SetWidth(doc_.ParseLength("WIDTH", ""));
  ReadBaseProps(frame);
  Next();
  // What stands between the tags is parsed as ordinary body text and becomes the frame's children.
  ParseBodyText(frame, {htIFRAMEEnd});
  // A missing closing tag is accepted without a report, unlike in the rules that end with
  // CloseOrReport.
  if (Cur() == htIFRAMEEnd) Next();
}

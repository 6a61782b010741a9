// The rules of tables, form fields and framesets.
#include "html/html_entities.h"
#include "html/html_node_classes.h"
#include "html/html_parser.h"

using Set = TIpHtmlTokenSet;

namespace {

// Both bounds are inclusive and low must not exceed high. Clamp(0, 1, 1000) gives 1, Clamp(5000,
// 1, 1000) gives 1000.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

// ---- Form fields ----

void TIpHtmlParser::ParseFormFields(TIpHtmlNode* parent, Set end) {
  // The loop runs only while the current token opens one of these fields, so text or an end tag
  // between two fields returns control to the caller with that token still unread. A field token
  // that the caller lists in end stops it too.
  const Set fields = {htINPUT, htBUTTON, htSELECT, htTEXTAREA, htLABEL, htFIELDSET, htLEGEND};
  while (fields.Contains(Cur()) && !end.Contains(Cur())) {
    // Made anew for each field and kept until that field's branch is done, so its scope covers the
    // parsing of the field's content.
    OpenElement open(*this);
    switch (Cur()) {
      case htINPUT: {
        auto* input = new (doc_) TIpHtmlNodeINPUT(parent);
        ReadBaseProps(input);
        // Attributes belong to the current tag, so each branch reads all it needs before it moves
        // to the next token.
        input->InputType = doc_.ParseInputType();
        // The names and values that a field shows and sends are text, its entities standing
        // for their characters ("Zur&uuml;ck" shows an umlaut).
        input->Name = ExpandAttributeText(doc_.Attr("NAME"));
        input->Value = ExpandAttributeText(doc_.Attr("VALUE"));
        input->Checked = doc_.ParseBoolean("CHECKED");
        // -1 stands for a missing SIZE, and lower values fall back to it: SIZE="-7" is stored as
        // -1, while 0 stays 0.
        input->Size = Clamp(doc_.ParseInteger("SIZE", -1), -1, kMaxHtmlPixels);
        input->MaxLength = doc_.ParseInteger("MAXLENGTH", -1);
        input->Src = doc_.Attr("SRC");
        input->SetAlign(doc_.ParseImageAlign("BOTTOM"));
        input->Disabled = doc_.ParseBoolean("DISABLED");
        input->ReadOnly = doc_.ParseBoolean("READONLY");
        input->Alt = doc_.Attr("ALT");
        input->TabIndex = doc_.ParseInteger("TABINDEX", -1);
        // INPUT has no end tag, so stepping past the tag itself finishes the field.
        Next();
        break;
      }
      case htBUTTON: {
        auto* button = new (doc_) TIpHtmlNodeBUTTON(parent);
        ReadBaseProps(button);
        button->ButtonType = doc_.ParseButtonType();
        button->Name = ExpandAttributeText(doc_.Attr("NAME"));
        button->Value = ExpandAttributeText(doc_.Attr("VALUE"));
        button->Disabled = doc_.ParseBoolean("DISABLED");
        button->TabIndex = doc_.ParseInteger("TABINDEX", -1);
        Next();
        // The caller's stop tokens stay in force inside the button, so a button left open ends
        // where its surroundings end.
        ParseBodyText(button, end + Set{htBUTTONEnd});
        CloseOrReport(htBUTTONEnd);
        break;
      }
      case htSELECT:
        ParseSelect(parent, end);
        break;
      case htTEXTAREA: {
        auto* area = new (doc_) TIpHtmlNodeTEXTAREA(parent);
        area->Name = ExpandAttributeText(doc_.Attr("NAME"));
        // A missing ROWS gives 20, and a given one is brought into 1 to 1000, so ROWS="0" becomes
        // 1.
        area->Rows = Clamp(doc_.ParseInteger("ROWS", 20), 1, 1000);
        area->Cols = Clamp(doc_.ParseInteger("COLS", 20), 1, 1000);
        ReadBaseProps(area);
        area->Disabled = doc_.ParseBoolean("DISABLED");
        area->ReadOnly = doc_.ParseBoolean("READONLY");
        area->TabIndex = doc_.ParseInteger("TABINDEX", -1);
        Next();
        ParseTextContent(area, {htTEXTAREAEnd});
        CloseOrReport(htTEXTAREAEnd);
        break;
      }
      case htLABEL: {
        auto* label = new (doc_) TIpHtmlNodeLABEL(parent);
        ReadBaseProps(label);
        label->LabelFor = doc_.Attr("LABEL");
        Next();
        ParseBodyText(label, {htLABELEnd});
        CloseOrReport(htLABELEnd);
        break;
      }
      case htFIELDSET: {
        auto* fieldset = new (doc_) TIpHtmlNodeFIELDSET(parent);
        ReadBaseProps(fieldset);
        Next();
        // The recursion makes the inner fields children of this fieldset. Where CanOpen() refuses,
        // nothing inside is read here and the closing step runs at once, which bounds the depth of
        // the calls.
        if (CanOpen()) ParseFormFields(fieldset, end + Set{htFIELDSETEnd});
        CloseOrReport(htFIELDSETEnd);
        break;
      }
      // The loop condition admits seven tokens and six have their own case, so only LEGEND gets
      // here.
      default: {  // LEGEND
        auto* legend = new (doc_) TIpHtmlNodeLEGEND(parent);
        ReadBaseProps(legend);
        Next();
        ParseBodyText(legend, {htLEGENDEnd});
        CloseOrReport(htLEGENDEnd);
        break;
      }
    }
  }
}

// Builds the select with its groups and options as children. It steps with NextNonWhiteToken()
// because the loop below knows only OPTGROUP and OPTION: white space between options would
// otherwise end the list. The first other token ends it and, unless it is the select's own end
// tag, is left for the caller.
void TIpHtmlParser::ParseSelect(TIpHtmlNode* parent, Set end) {
  auto* select = new (doc_) TIpHtmlNodeSELECT(parent);
  select->Name = ExpandAttributeText(doc_.Attr("NAME"));
  select->Size = Clamp(doc_.ParseInteger("SIZE", -1), -1, kMaxHtmlPixels);
  ReadBaseProps(select);
  select->Multiple = doc_.ParseBoolean("MULTIPLE");
  select->Disabled = doc_.ParseBoolean("DISABLED");
  select->TabIndex = doc_.ParseInteger("TABINDEX", -1);
  tk_.NextNonWhiteToken();
  for (;;) {
    if (Cur() == htOPTGROUP) {
      auto* group = new (doc_) TIpHtmlNodeOPTGROUP(select);
      ReadBaseProps(group);
      group->Disabled = doc_.ParseBoolean("DISABLED");
      group->GroupLabel = doc_.Attr("LABEL");
      tk_.NextNonWhiteToken();
      while (Cur() == htOPTION) ParseOption(group, end);
      // The end tag may be left out before another OPTGROUP or the end of the select. Any other
      // token here is reported, and the loop then decides whether the list goes on.
      if (Cur() == htOPTGROUPEnd) {
        tk_.NextNonWhiteToken();
      } else if (Cur() != htOPTGROUP && Cur() != htSELECTEnd) {
        Expected(htOPTGROUPEnd);
      }
    } else if (Cur() == htOPTION) {
      // An option outside a group hangs directly on the select.
      ParseOption(select, end);
    } else {
      break;
    }
  }
  if (Cur() == htSELECTEnd) tk_.NextNonWhiteToken();
}

void TIpHtmlParser::ParseOption(TIpHtmlNode* parent, Set end) {
  auto* option = new (doc_) TIpHtmlNodeOPTION(parent);
  ReadBaseProps(option);
  option->Selected = doc_.ParseBoolean("SELECTED");
  option->Value = ExpandAttributeText(doc_.Attr("VALUE"));
  option->Disabled = doc_.ParseBoolean("DISABLED");
  option->OptionLabel = doc_.Attr("LABEL");
  tk_.NextNonWhiteToken();
  // The next OPTION stops the text as well as the end tags, so "<OPTION>One<OPTION>Two" gives two
  // sibling options, not one inside the other.
  ParseTextContent(option, end + Set{htSELECTEnd, htOPTION, htOPTIONEnd});
  if (Cur() == htOPTIONEnd) tk_.NextNonWhiteToken();
}

// ---- Tables ----

void TIpHtmlParser::ParseTable(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  auto* table = new (doc_) TIpHtmlNodeTABLE(parent);
  table->SetAlign(doc_.ParseImageAlign("BOTTOM"));
  table->SetWidth(doc_.ParseLength("WIDTH", ""));
  // The fields directly: a table being parsed has no layout to invalidate.
  table->StoreBorder(doc_.ParsePixelCount("BORDER", 0));
  table->cell_spacing_ = doc_.ParsePixelCount("CELLSPACING", 4);
  table->cell_padding_ = doc_.ParsePixelCount("CELLPADDING", 2);
  ReadBaseProps(table);
  table->Summary = doc_.Attr("SUMMARY");
  table->frame_ = doc_.ParseFrameProp(table->frame_);
  table->rules_ = doc_.ParseRules(table->rules_);
  table->BgColor = doc_.ParseColorValue(doc_.Attr("BGCOLOR"));
  // From here the tokens ahead of the first table part are dropped. That skip ends on any input,
  // since htEof is among the starts.
  Next();
  // Cells without a row get one (and a body) below, so their text is kept.
  const Set starts = {htEof,   htTABLEEnd, htCAPTION, htTR,      htTBODY, htTHEAD,
                      htTFOOT, htCOLGROUP, htTD,      htTH};
  while (!starts.Contains(Cur())) Next();
  if (Cur() == htCAPTION) {
    OpenElement open_caption(*this);
    auto* caption = new (doc_) TIpHtmlNodeCAPTION(table);
    caption->Align = doc_.ParseVAlignment2();
    ReadBaseProps(caption);
    // A caption left open ends where the rows begin.
    ParseBodyText(caption, {htTABLEEnd, htCAPTIONEnd, htTBODY, htTHEAD, htTFOOT, htCOLGROUP, htTR, htTD, htTH});
    // A token of the caller's end set is left untouched. Otherwise the caption's end tag is
    // consumed, a table part is kept as the start of the rows, and anything else is reported and
    // skipped up to a token that the code below can use.
    if (!end.Contains(Cur())) {
      if (Cur() == htCAPTIONEnd) {
        Next();
      } else if (!starts.Contains(Cur())) {
        Expected(htCAPTIONEnd);
        while (!(end + starts + Set{htCAPTIONEnd}).Contains(Cur())) Next();
        if (Cur() == htCAPTIONEnd) Next();
      }
    }
  }
  // Text between the parts would hide the next COLGROUP or COL from the loops below, so it is
  // skipped after each step.
  tk_.SkipText();
  while (Cur() == htCOLGROUP) {
    auto* group = new (doc_) TIpHtmlNodeCOLGROUP(table);
    ReadBaseProps(group);
    // A column group covers at least one column: SPAN="0" counts as 1, as does a missing SPAN.
    group->Span = Clamp(doc_.ParseInteger("SPAN", 1), 1, kMaxHtmlColSpan);
    group->Width = doc_.ParseMultiLength("WIDTH", "");
    Next();
    tk_.SkipText();
    while (Cur() == htCOL) {
      auto* column = new (doc_) TIpHtmlNodeCOL(group);
      ReadBaseProps(column);
      column->Span = Clamp(doc_.ParseInteger("SPAN", 1), 1, kMaxHtmlColSpan);
      column->Width = doc_.ParseMultiLength("WIDTH", "");
      Next();
      tk_.SkipText();
    }
    // The end tag is optional. The group is over at the first token, text aside, that is not a
    // COL.
    if (Cur() == htCOLGROUPEnd) Next();
    tk_.SkipText();
  }
  tk_.SkipText();
  // For a table inside a cell, the caller's set can hold the htTR that ends the outer row. Left
  // in, it would end the inner table at its first row. P and the listed end tags are taken out so
  // that a stray one between rows is stepped over by ParseTableRows instead of ending the table.
  ParseTableBody(table, (end + Set{htTABLEEnd}) -
                            Set{htP, htPEnd, htCENTEREnd, htLEFTEnd, htRIGHTEnd, htBLINKEnd, htBLOCKQUOTEEnd, htTR});
  tk_.SkipText();
  tk_.EnsureClosure(htTABLEEnd, end);
}

// Accepts one THEAD, then one TFOOT, then any number of bodies, the order of HTML 4. Either of the
// first two may be missing.
void TIpHtmlParser::ParseTableBody(TIpHtmlNodeTABLE* table, Set end) {
  if (Cur() == htTHEAD) {
    auto* head = new (doc_) TIpHtmlNodeTHEAD(table);
    ReadBaseProps(head);
    head->Align = doc_.ParseCellAlign(TIpHtmlAlign::haLeft);
    head->VAlign = doc_.ParseVAlign3();
    Next();
    // ParseTableRows tests end before it looks at the token, so row and cell tokens inherited from
    // an outer table must go, or the group would stop before its first row. TBODY and TFOOT are
    // added so that a head left open ends there.
    ParseTableRows(head, (end + Set{htTBODY, htTHEADEnd, htTFOOT}) - Set{htTR, htTH, htTD});
    if (Cur() == htTHEADEnd) Next();
    tk_.SkipText();
  }
  if (Cur() == htTFOOT) {
    auto* foot = new (doc_) TIpHtmlNodeTFOOT(table);
    ReadBaseProps(foot);
    foot->Align = doc_.ParseCellAlign(TIpHtmlAlign::haLeft);
    foot->VAlign = doc_.ParseVAlign3();
    Next();
    ParseTableRows(foot, (end + Set{htTBODY, htTFOOTEnd}) - Set{htTR, htTH, htTD});
    if (Cur() == htTFOOTEnd) Next();
    tk_.SkipText();
  }
  // Each branch either consumes a token or breaks, so the loop cannot stand still.
  while (!end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() == htText) {
      Next();
    } else if (Cur() == htTR || Cur() == htTD || Cur() == htTH) {
      // Rows without a TBODY get an implied one. The current token belongs to the row, so no
      // attributes are read for the body and nothing is consumed here.
      ParseTableRows(new (doc_) TIpHtmlNodeTBODY(table), end - Set{htTR, htTH, htTD});
    } else if (Cur() == htTBODY) {
      auto* body = new (doc_) TIpHtmlNodeTBODY(table);
      ReadBaseProps(body);
      body->Align = doc_.ParseCellAlign(TIpHtmlAlign::haLeft);
      body->VAlign = doc_.ParseVAlign3();
      Next();
      ParseTableRows(body, (end + Set{htTBODYEnd}) - Set{htTR, htTREnd, htTH, htTD});
      if (Cur() == htTBODYEnd) Next();
    } else {
      break;
    }
  }
}

// Turns tokens into rows of the group until end or the end of input. Callers take TR, TH and TD
// out of end first. Tokens that open neither a row nor a cell are dropped.
void TIpHtmlParser::ParseTableRows(TIpHtmlNode* group, Set end) {
  while (!end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() == htTR) {
      OpenElement open(*this);
      auto* row = new (doc_) TIpHtmlNodeTR(group);
      ReadBaseProps(row);
      row->Align = doc_.ParseAlignment();
      row->VAlign = doc_.ParseVAlign();
      Next();
      tk_.SkipText();
      // The next TR ends the row just as its end tag does, so "<TR><TD>1<TR><TD>2" gives two rows
      // of one cell each.
      ParseTableCells(row, (end + Set{htTR, htTREnd}) - Set{htTH, htTD});
      while (Cur() == htTREnd) Next();
    } else if (Cur() == htTH || Cur() == htTD) {
      OpenElement open(*this);
      // A cell without a row gets an implied one. The current token is already the cell, so
      // ParseTableCells must see it unread.
      ParseTableCells(new (doc_) TIpHtmlNodeTR(group), (end + Set{htTR}) - Set{htTH, htTD});
    } else {
      Next();
    }
  }
}

// Relies on TH and TD being absent from end, since either would stop the loop before the first
// cell is made. Content outside a cell is dropped.
void TIpHtmlParser::ParseTableCells(TIpHtmlNode* row, Set end) {
  while (!end.Contains(Cur()) && Cur() != htEof) {
    if (Cur() != htTH && Cur() != htTD) {
      Next();
      continue;
    }
    OpenElement open(*this);
    // Kept because Next() below replaces the token, while the choice of end tags still depends on
    // it.
    bool header = Cur() == htTH;
    TIpHtmlNodeTableHeaderOrCell* cell =
        header ? static_cast<TIpHtmlNodeTableHeaderOrCell*>(new (doc_) TIpHtmlNodeTH(row))
               : static_cast<TIpHtmlNodeTableHeaderOrCell*>(new (doc_) TIpHtmlNodeTD(row));
    cell->SetNowrap(doc_.ParseBoolean("NOWRAP"));
    // A cell spans at least one row and one column, so ROWSPAN="0" is stored as 1.
    cell->Rowspan = Clamp(doc_.ParseInteger("ROWSPAN", 1), 1, kMaxHtmlRowSpan);
    cell->Colspan = Clamp(doc_.ParseInteger("COLSPAN", 1), 1, kMaxHtmlColSpan);
    ReadBaseProps(cell);
    // Without an ALIGN of its own a header cell is centered and a data cell is set left.
    cell->Align = doc_.ParseCellAlign(header ? TIpHtmlAlign::haCenter : TIpHtmlAlign::haLeft);
    cell->VAlign = doc_.ParseVAlign3();
    // Only a cell that gives a size has a size object: a table of many cells keeps no empty
    // ones.
    if (tk_.HasAttribute("WIDTH")) cell->SetWidth(doc_.ParseLength("WIDTH", ""));
    if (tk_.HasAttribute("HEIGHT")) cell->SetHeight(doc_.ParsePixels("HEIGHT", ""));
    cell->SetBgColor(doc_.ParseColorValue(doc_.Attr("BGCOLOR")));
    Next();
    if (header) {
      ParseBodyText(cell, end + Set{htTH, htTHEnd, htTD});
      if (Cur() == htTHEnd || Cur() == htTDEnd) {
        Next();
        tk_.SkipText();
      }
    } else {
      // The next TD is a stop token too, so "<TD>a<TD>b" makes two cells side by side.
      ParseBodyText(cell, end + Set{htTD, htTDEnd});
      if (Cur() == htTDEnd) {
        Next();
        tk_.SkipText();
      }
    }
  }
}

// ---- Framesets ----

void TIpHtmlParser::ReadFrameLook(int32_t& border, int32_t& margin_width, int32_t& margin_height,
                                  TIpHtmlFrameScrolling& scrolling) {
  // BORDER wins when both attributes are present, and FRAMEBORDER is looked up only without it.
  // With neither, the border is 1.
  border = doc_.ParsePixelCount(tk_.HasAttribute("BORDER") ? "BORDER" : "FRAMEBORDER", 1);
  margin_width = doc_.ParsePixelCount("MARGINWIDTH", 1);
  margin_height = doc_.ParsePixelCount("MARGINHEIGHT", 1);
  scrolling = doc_.ParseScrolling();
}

void TIpHtmlParser::ParseFrame(TIpHtmlNode* parent) {
  auto* frame = new (doc_) TIpHtmlNodeFRAME(parent);
  frame->LongDesc = doc_.Attr("LONGDESC");
  frame->Name = doc_.Attr("NAME");
  frame->Src = doc_.Attr("SRC");
  ReadFrameLook(frame->frame_border_, frame->margin_width_, frame->margin_height_, frame->scrolling_);
  frame->NoResize = doc_.ParseBoolean("NORESIZE");
  ReadBaseProps(frame);
  Next();
}

// Handles a run of sibling framesets in its loop and nested ones by recursion. doc_.FrameSet is
// the shared state that says which frameset receives the frames.
void TIpHtmlParser::ParseFrameset(TIpHtmlNode* parent, Set end) {
  OpenElement open(*this);
  doc_.HasFrames = true;
  while (Cur() == htFRAMESET) {
    auto* frameset = new (doc_) TIpHtmlNodeFRAMESET(parent);
    doc_.FrameSet = frameset;
    // A missing ROWS or COLS gives a single track of the full size.
    frameset->Rows = doc_.ParseMultiLengthList("ROWS", "100%");
    frameset->Cols = doc_.ParseMultiLengthList("COLS", "100%");
    ReadBaseProps(frameset);
    Next();
    tk_.SkipText();
    // When CanOpen() refuses, the inner FRAMESET matches nothing in the loop below and reaches the
    // outer loop, which makes it a sibling under the same parent instead of going deeper.
    if (Cur() == htFRAMESET && CanOpen()) ParseFrameset(doc_.FrameSet, end + Set{htFRAMESETEnd});
    // Frames go to the most recently made frameset.
    bool had_noframes = false;
    for (;;) {
      if (Cur() == htText) {
        Next();
      } else if (Cur() == htFRAME) {
        ParseFrame(doc_.FrameSet);
      } else if (Cur() == htNOFRAMES && !had_noframes) {
        had_noframes = true;
        auto* noframes = new (doc_) TIpHtmlNodeNOFRAMES(doc_.FrameSet);
        Next();
        ParseBodyText(noframes, {htFRAMESETEnd, htNOFRAMESEnd});
        if (Cur() == htNOFRAMESEnd) Next();
      } else {
        break;
      }
    }
    if (Cur() == htFRAMESETEnd) Next();
    tk_.SkipText();
  }
}

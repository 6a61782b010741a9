/*
 * Carries attribute changes of the element nodes on to layout and turns styling tags into render
 * properties. Plain values pass through ChangeSize, ChangeContent or an explicit InvalidateSize,
 * while length and size objects get a change callback, so a later edit of the object itself
 * reaches its node. The ApplyProps methods share one pattern: copy the inherited props into the
 * node's own Props, then alter what the tag stands for, so nested tags add up. BASEFONT passes its
 * size to later FONT nodes through the document's BaseFontInForce, which makes the result depend
 * on the order in which the nodes are applied.
 */
#include "html/html_node_classes.h"

#include "html/html_document.h"

namespace {

// Point sizes of the HTML font sizes 1 to 7.
constexpr int32_t kFontSizes[7] = {8, 10, 12, 14, 18, 24, 36};

// Takes ownership of the value and destroys the one held before, along with its callback. A null
// value clears the field and leaves nothing to watch.
template <class Value>
void WatchSize(TIpHtmlNode* node, std::unique_ptr<Value>& field, std::unique_ptr<Value> value) {
  field = std::move(value);
  if (field) {
    // The callback holds a bare node pointer, which is valid as long as the value stays in a field
    // of that node. InvalidateSize is virtual, so HR, IMG and TABLE run their own overrides and
    // drop their cached sizes too.
    field->OnChange = TIpHtmlValueChangeEvent::FromCallable([node](TObject*) { node->InvalidateSize(); });
  }
}

}  // namespace

// ---- BODY ----

TIpHtmlNodeBODY::TIpHtmlNodeBODY(TIpHtmlNode* parent) : TIpHtmlNodeBlock(parent) {
  // A later BODY takes the place of an earlier one as the document's body.
  if (Owner != nullptr) Owner->Body = this;
}

TIpHtmlNodeBODY::~TIpHtmlNodeBODY() {
  ReleaseBackgroundPicture();
  // With two BODY nodes the document points to the second; destroying the first must not clear
  // that pointer.
  if (Owner != nullptr && Owner->Body == this) Owner->Body = nullptr;
}

void TIpHtmlNodeBODY::SetBgColor(TColor value) { ChangeSize(bg_color_, value); }
void TIpHtmlNodeBODY::SetText(TColor value) { ChangeSize(text_, value); }
void TIpHtmlNodeBODY::SetLink(TColor value) { ChangeSize(link_, value); }
void TIpHtmlNodeBODY::SetVLink(TColor value) { ChangeSize(vlink_, value); }
void TIpHtmlNodeBODY::SetALink(TColor value) { ChangeSize(alink_, value); }

void TIpHtmlNodeBODY::SetBackground(const std::string& value) {
  // Setting the same URL again keeps the picture already loaded.
  if (value == background_) return;
  background_ = value;
  ReleaseBackgroundPicture();
  // The old picture is gone by now, and clearing the flag lets the next paint fetch the new URL;
  // left true, it would mark the fetch as done.
  background_fetched_ = false;
  InvalidateSize();
}

// ---- Cells ----

struct TIpHtmlNodeTableHeaderOrCell::RareAttributes : TIpHtmlNodeMemoryObject {
  // These defaults equal what the getters answer without a block, so making the block for one
  // attribute leaves the others reading as not given.
  std::unique_ptr<TIpHtmlLength> width;
  std::unique_ptr<TIpHtmlPixels> height;
  TColor bg_color = kNoHtmlColor;
  bool nowrap = false;
};

// Also frees the width and height objects. For a cell without rare attributes this deletes null,
// which does nothing.
TIpHtmlNodeTableHeaderOrCell::~TIpHtmlNodeTableHeaderOrCell() { delete rare_; }

// Creates the block on first use in the document's node memory, so Owner must be set. Code that
// only reads should test rare_ instead, or each cell looked at would get a block.
TIpHtmlNodeTableHeaderOrCell::RareAttributes& TIpHtmlNodeTableHeaderOrCell::Rare() {
  if (rare_ == nullptr) rare_ = new (*Owner) RareAttributes();
  return *rare_;
}

const TIpHtmlLength* TIpHtmlNodeTableHeaderOrCell::Width() const { return rare_ != nullptr ? rare_->width.get() : nullptr; }

const TIpHtmlPixels* TIpHtmlNodeTableHeaderOrCell::Height() const {
  return rare_ != nullptr ? rare_->height.get() : nullptr;
}

TColor TIpHtmlNodeTableHeaderOrCell::BgColor() const { return rare_ != nullptr ? rare_->bg_color : kNoHtmlColor; }

bool TIpHtmlNodeTableHeaderOrCell::Nowrap() const { return rare_ != nullptr && rare_->nowrap; }

void TIpHtmlNodeTableHeaderOrCell::SetWidth(std::unique_ptr<TIpHtmlLength> width) {
  // Clearing a width that was never given must not create the block. With a block present, null
  // goes on and removes the stored width.
  if (width == nullptr && rare_ == nullptr) return;
  WatchSize(this, Rare().width, std::move(width));
}

void TIpHtmlNodeTableHeaderOrCell::SetHeight(std::unique_ptr<TIpHtmlPixels> height) {
  if (height == nullptr && rare_ == nullptr) return;
  WatchSize(this, Rare().height, std::move(height));
}

void TIpHtmlNodeTableHeaderOrCell::SetBgColor(TColor value) {
  // The "no colour" value is stored only to overwrite an earlier one in an existing block.
  if (value != kNoHtmlColor || rare_ != nullptr) Rare().bg_color = value;
}

void TIpHtmlNodeTableHeaderOrCell::SetNowrap(bool value) {
  if (value || rare_ != nullptr) Rare().nowrap = value;
}

// ---- FONT and the font styles ----

TIpHtmlNodeFONT::TIpHtmlNodeFONT(TIpHtmlNode* parent) : TIpHtmlNodeGenInline(parent) {
}

// A changed attribute changes the props of the content: its block hands them down again.
void TIpHtmlNodeFONT::SetSize(std::unique_ptr<TIpHtmlRelSize> size) {
  // A null size is allowed: ApplyProps then keeps the inherited font size.
  Size = std::move(size);
  if (Size) Size->OnChange = TIpHtmlValueChangeEvent::FromCallable([this](TObject*) { ContentChanged(); });
}

void TIpHtmlNodeFONT::SetFace(const std::string& value) { ChangeContent(face_, value); }

void TIpHtmlNodeFONT::SetColor(TColor value) { ChangeContent(color_, value); }

// Face, size and colour are applied independently, and each one not given leaves the inherited
// value in place.
void TIpHtmlNodeFONT::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  if (!face_.empty()) Props->SetFontName(FirstString(face_));
  if (Size) {
    int32_t value = Size->Value();
    switch (Size->SizeType()) {
      case TIpHtmlRelSizeType::hrsAbsolute:
        // SIZE=5 reads index 4, 18 points. An absolute size outside 1 to 7 is ignored.
        if (value >= 1 && value <= 7) Props->SetFontSize(kFontSizes[value - 1]);
        break;
      case TIpHtmlRelSizeType::hrsRelative: {
        // A BASEFONT already applied wins over the base size in the props. The sum is made in 64
        // bits because a huge relative value could overflow 32.
        int64_t n = int64_t{Owner->BaseFontInForce.value_or(Props->BaseFontSize())} + value;
        // Clamps to the ends of the table before indexing it. With base 3, +2 gives 5 and 18
        // points, +6 gives 9 and 36 points, and -4 gives -1 and 8 points.
        Props->SetFontSize(n <= 1 ? 8 : n >= 7 ? 36 : kFontSizes[n - 1]);
        break;
      }
      case TIpHtmlRelSizeType::hrsUnspecified:
        break;
    }
  }
  if (color_ != kNoHtmlColor) Props->SetFontColor(color_);
}

void TIpHtmlNodeBASEFONT::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  if (Size >= 1 && Size <= 7) Props->SetFontSize(kFontSizes[Size - 1]);
  // The base is stored even when outside 1 to 7, since FONT clamps the sum and not the base: base
  // 9 with -4 is 5, 18 points.
  Props->SetBaseFontSize(Size);
  // It has no content of its own: its size is the base of the relative FONT sizes that
  // follow it in its block.
  Owner->BaseFontInForce = Size;
}

void TIpHtmlNodeSPAN::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  Props->SetAlignment(Align);
}

void TIpHtmlNodeINS::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  // Adding the flag to the inherited style keeps bold or italic from enclosing tags.
  Props->SetFontStyle(Props->FontStyle() | html_font::Underline);
}

void TIpHtmlNodeDEL::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  Props->SetFontStyle(Props->FontStyle() | html_font::StrikeOut);
}

void TIpHtmlNodeFontStyle::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  switch (Style) {
    case TIpHtmlFontStyles::hfsTT: Props->SetFontName(Owner->FixedTypeface); break;
    case TIpHtmlFontStyles::hfsI: Props->SetFontStyle(Props->FontStyle() | html_font::Italic); break;
    case TIpHtmlFontStyles::hfsB: Props->SetFontStyle(Props->FontStyle() | html_font::Bold); break;
    case TIpHtmlFontStyles::hfsU: Props->SetFontStyle(Props->FontStyle() | html_font::Underline); break;
    case TIpHtmlFontStyles::hfsSTRIKE:
    case TIpHtmlFontStyles::hfsS: Props->SetFontStyle(Props->FontStyle() | html_font::StrikeOut); break;
    // The steps are relative, so nesting accumulates: 12 points become 14 in one BIG and 16 in
    // two.
    case TIpHtmlFontStyles::hfsBIG: Props->SetFontSize(Props->FontSize() + 2); break;
    case TIpHtmlFontStyles::hfsSMALL: Props->SetFontSize(Props->FontSize() - 2); break;
    case TIpHtmlFontStyles::hfsSUB:
      // Size and baseline both build on the inherited values. A SUB inside a SUP at 12 points and
      // baseline 0 goes to 8 and 4, then to 4 and 2.
      Props->SetFontSize(Props->FontSize() - 4);
      Props->SetFontBaseline(Props->FontBaseline() - 2);
      break;
    case TIpHtmlFontStyles::hfsSUP:
      Props->SetFontSize(Props->FontSize() - 4);
      Props->SetFontBaseline(Props->FontBaseline() + 4);
      break;
  }
}

void TIpHtmlNodePhrase::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  switch (Style) {
    case TIpHtmlPhraseStyle::hpsEM:
    case TIpHtmlPhraseStyle::hpsVAR:
    case TIpHtmlPhraseStyle::hpsCITE: Props->SetFontStyle(Props->FontStyle() | html_font::Italic); break;
    case TIpHtmlPhraseStyle::hpsSTRONG: Props->SetFontStyle(Props->FontStyle() | html_font::Bold); break;
    case TIpHtmlPhraseStyle::hpsCODE:
    case TIpHtmlPhraseStyle::hpsKBD: Props->SetFontName(Owner->FixedTypeface); break;
    // The remaining phrase styles look like the text around them.
    default: break;
  }
}

void TIpHtmlNodeNOBR::ApplyProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  Props->SetNoBreak(true);
}

// ---- Structure nodes with props of their own ----

TIpHtmlNodePropsInline::TIpHtmlNodePropsInline(TIpHtmlNode* parent)
    : TIpHtmlNodeInline(parent), own_props_(Owner->PropStore()) {
  // Props points into this same object, so a copied or moved node would refer to the props of the
  // old one. Owner is used without a test in the initializer and must exist.
  Props = &own_props_;
}

TIpHtmlNodeHeader::TIpHtmlNodeHeader(TIpHtmlNode* parent) : TIpHtmlNodePropsInline(parent) {}

TIpHtmlNodeP::TIpHtmlNodeP(TIpHtmlNode* parent) : TIpHtmlNodePropsInline(parent) {}

TIpHtmlNodePRE::TIpHtmlNodePRE(TIpHtmlNode* parent) : TIpHtmlNodePropsInline(parent) {}

TIpHtmlNodeDIV::TIpHtmlNodeDIV(TIpHtmlNode* parent) : TIpHtmlNodePropsInline(parent) {}

TIpHtmlNodeA::TIpHtmlNodeA(TIpHtmlNode* parent) : TIpHtmlNodePropsInline(parent) {}

TIpHtmlNodeAPPLET::TIpHtmlNodeAPPLET(TIpHtmlNode* parent) : TIpHtmlNodeInline(parent) {
}
void TIpHtmlNodeAPPLET::SetWidth(std::unique_ptr<TIpHtmlLength> width) { WatchSize(this, Width, std::move(width)); }

TIpHtmlNodeOBJECT::TIpHtmlNodeOBJECT(TIpHtmlNode* parent) : TIpHtmlNodeInline(parent) {
}
void TIpHtmlNodeOBJECT::SetWidth(std::unique_ptr<TIpHtmlLength> width) { WatchSize(this, Width, std::move(width)); }

// ---- Inline objects ----


TIpHtmlNodeHR::TIpHtmlNodeHR(TIpHtmlNode* parent) : TIpHtmlNodeAlignInline(parent) {
}
void TIpHtmlNodeHR::SetSize(std::unique_ptr<TIpHtmlInteger> size) { WatchSize(this, Size, std::move(size)); }
void TIpHtmlNodeHR::SetWidth(std::unique_ptr<TIpHtmlLength> width) { WatchSize(this, Width, std::move(width)); }

TIpHtmlNodeIMG::TIpHtmlNodeIMG(TIpHtmlNode* parent) : TIpHtmlNodeAlignInline(parent) {
}
void TIpHtmlNodeIMG::SetWidth(std::unique_ptr<TIpHtmlLength> width) { WatchSize(this, Width, std::move(width)); }
void TIpHtmlNodeIMG::SetHeight(std::unique_ptr<TIpHtmlPixels> height) { WatchSize(this, Height, std::move(height)); }

TIpHtmlNodeTABLE::TIpHtmlNodeTABLE(TIpHtmlNode* parent) : TIpHtmlNodeAlignInline(parent) {
}
void TIpHtmlNodeTABLE::SetWidth(std::unique_ptr<TIpHtmlLength> width) { WatchSize(this, Width, std::move(width)); }

// Overwrites frame and rules as well, so FRAME and RULES have to be stored after the border. It
// does not ask for a new layout; SetBorder does that through FrameChanged.
void TIpHtmlNodeTABLE::StoreBorder(int32_t value) {
  border_ = value;
  frame_ = value != 0 ? TIpHtmlFrameProp::hfBorder : TIpHtmlFrameProp::hfVoid;
  rules_ = value != 0 ? TIpHtmlRules::hrAll : TIpHtmlRules::hrNone;
}

void TIpHtmlNodeTABLE::FrameChanged() {
  // The border metrics are counted with the columns.
  ColCount = -1;
  InvalidateSize();
}

void TIpHtmlNodeTABLE::SetBorder(int32_t value) {
  // An unchanged border also leaves frame and rules alone. After SetBorder(1) and
  // SetRules(hrNone), another SetBorder(1) keeps hrNone, while SetBorder(2) brings hrAll back.
  if (value == border_) return;
  StoreBorder(value);
  FrameChanged();
}

void TIpHtmlNodeTABLE::SetCellSpacing(int32_t value) {
  if (value == cell_spacing_) return;
  cell_spacing_ = value;
  FrameChanged();
}

void TIpHtmlNodeTABLE::SetCellPadding(int32_t value) {
  if (value == cell_padding_) return;
  cell_padding_ = value;
  FrameChanged();
}

void TIpHtmlNodeTABLE::SetFrame(TIpHtmlFrameProp value) {
  // Compares with the frame in force, which may come from the last border change and not from an
  // earlier call here.
  if (value == frame_) return;
  frame_ = value;
  FrameChanged();
}

void TIpHtmlNodeTABLE::SetRules(TIpHtmlRules value) {
  if (value == rules_) return;
  rules_ = value;
  FrameChanged();
}

TIpHtmlNodeIFRAME::TIpHtmlNodeIFRAME(TIpHtmlNode* parent) : TIpHtmlNodeControl(parent) {
}
void TIpHtmlNodeIFRAME::SetWidth(std::unique_ptr<TIpHtmlLength> width) { WatchSize(this, Width, std::move(width)); }
void TIpHtmlNodeIFRAME::SetHeight(std::unique_ptr<TIpHtmlLength> height) { WatchSize(this, Height, std::move(height)); }
void TIpHtmlNodeIFRAME::SetAlign(TIpHtmlAlign value) { ChangeSize(align_, value); }
void TIpHtmlNodeIFRAME::SetFrameBorder(int32_t value) { ChangeSize(frame_border_, value); }
// Descriptive strings use the same helper as the measures, so changing one costs a new layout too.
void TIpHtmlNodeIFRAME::SetLongDesc(const std::string& value) { ChangeSize(long_desc_, value); }
void TIpHtmlNodeIFRAME::SetMarginHeight(int32_t value) { ChangeSize(margin_height_, value); }
void TIpHtmlNodeIFRAME::SetMarginWidth(int32_t value) { ChangeSize(margin_width_, value); }
void TIpHtmlNodeIFRAME::SetName(const std::string& value) { ChangeSize(name_, value); }
void TIpHtmlNodeIFRAME::SetScrolling(TIpHtmlFrameScrolling value) { ChangeSize(scrolling_, value); }
void TIpHtmlNodeIFRAME::SetSrc(const std::string& value) { ChangeSize(src_, value); }

// ---- Frames of a frameset ----

void TIpHtmlNodeFRAME::SetFrameBorder(int32_t value) { ChangeSize(frame_border_, value); }
// The parser, a friend of the class, can write these fields directly and so build a frame without
// asking for layout at each attribute.
void TIpHtmlNodeFRAME::SetMarginHeight(int32_t value) { ChangeSize(margin_height_, value); }
void TIpHtmlNodeFRAME::SetMarginWidth(int32_t value) { ChangeSize(margin_width_, value); }
void TIpHtmlNodeFRAME::SetScrolling(TIpHtmlFrameScrolling value) { ChangeSize(scrolling_, value); }

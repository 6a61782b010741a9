// The element node classes, one per tag (or group of tags), with the fields the parser
// fills. Value objects (lengths, sizes) are made by the parser; a node made otherwise has
// none until they are set, which layout takes as undefined. Layout and drawing of the
// classes live with the layout code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/html_node.h"
#include "html/html_table_grid.h"

class TBitmap;
class TEdit;
class TOpenDialog;
class TIpHtmlNodeOPTION;

// The text of an ordered-list item's number ("12", "c", "XIV", ...).
std::string ListItemText(int32_t number, TIpHtmlOLStyle style);

// ---- Root, head and non-visual nodes ----

class TIpHtmlNodeHtml : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Lang, Version;
  TIpHtmlDirection Dir = TIpHtmlDirection::hdLTR;
};

class TIpHtmlNodeHEAD : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Profile, Lang;
  TIpHtmlDirection Dir = TIpHtmlDirection::hdLTR;
};

class TIpHtmlNodeSTYLE : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Media, Title;
  void EnqueueElement(TIpHtmlElement*) override {}
  bool ElementQueueIsEmpty() override { return true; }
};

class TIpHtmlNodeTITLE : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
  std::string Title;
};

class TIpHtmlNodeSCRIPT : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
};

class TIpHtmlNodeMETA : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
  std::string Scheme, Content, HttpEquiv, Name;
};

class TIpHtmlNodePARAM : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
  std::string Id;
  TIpHtmlObjectValueType ValueType = TIpHtmlObjectValueType::hovtData;
  std::string Value, Name;
};

class TIpHtmlNodeLINK : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  std::string HRef, Rev, Rel;
};

// ---- Blocks ----

class TIpHtmlNodeBODY : public TIpHtmlNodeBlock {
 public:
  explicit TIpHtmlNodeBODY(TIpHtmlNode* parent);
  ~TIpHtmlNodeBODY() override;
  TColor BgColor() const { return bg_color_; }
  void SetBgColor(TColor value);
  TColor Text() const { return text_; }
  void SetText(TColor value);
  TColor Link() const { return link_; }
  void SetLink(TColor value);
  TColor VLink() const { return vlink_; }
  void SetVLink(TColor value);
  TColor ALink() const { return alink_; }
  void SetALink(TColor value);
  // The URL of the background picture; a new one is fetched when the page is next painted.
  const std::string& Background() const { return background_; }
  void SetBackground(const std::string& value);
  TPicture* BgPicture = nullptr;  // the loaded background picture (owned)
  // Fills the visible client area with the page colour (white without one), tiles the
  // background picture over it (fetched at the first paint), then paints the content.
  void Render(const TIpHtmlProps& props) override;
  // A background picture that arrives later: it replaces the old one and shows (the one it
  // holds, handed over again, stays).
  void LoadImages(TPicture* picture) override;

 private:
  // (html_images.cpp)
  void PaintBackgroundPicture();
  void ReleaseBackgroundPicture();
  void MakeBackgroundSheet(TColor page_colour);
  TColor bg_color_ = kNoHtmlColor, text_ = kNoHtmlColor, link_ = kNoHtmlColor, vlink_ = kNoHtmlColor,
         alink_ = kNoHtmlColor;
  std::string background_;
  bool background_fetched_ = false;
  // A small picture is tiled as a sheet of its copies on the page colour (owned, made when
  // first needed).
  TBitmap* background_sheet_ = nullptr;
  TColor background_sheet_colour_ = kNoHtmlColor;
};

class TIpHtmlNodeCAPTION : public TIpHtmlNodeBlock {
 public:
  using TIpHtmlNodeBlock::TIpHtmlNodeBlock;
  TIpHtmlVAlignment2 Align = TIpHtmlVAlignment2::hva2Top;
};

class TIpHtmlNodeTableHeaderOrCell : public TIpHtmlNodeBlock {
 public:
  explicit TIpHtmlNodeTableHeaderOrCell(TIpHtmlNode* parent);
  TIpHtmlNodeTableHeaderOrCell* AsCell() override { return this; }
  // The content gets the cell's props when the table lays the cell out, not the table's
  // on the way down.
  void SetProps(const TIpHtmlProps&) override {}
  // TH: the content is bold.
  virtual bool IsHeader() const { return false; }
  ~TIpHtmlNodeTableHeaderOrCell() override;
  // (Ordered so that the fields pack: a page may hold a million cells.)
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Default;
  int32_t CalcWidthMin = 0, CalcWidthMax = 0;
  int32_t Rowspan = 1;
  int32_t Colspan = 1;
  // Content and padding: the area that gets the background and the cell frame.
  THtmlRect PadRect;
  // The attributes few cells give (nullptr, kNoHtmlColor, false when not given). Width and
  // Height lay the page out again when they change; the parser sets BgColor and Nowrap.
  const TIpHtmlLength* Width() const;
  const TIpHtmlPixels* Height() const;
  TColor BgColor() const;
  bool Nowrap() const;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void SetHeight(std::unique_ptr<TIpHtmlPixels> height);
  void SetBgColor(TColor value);
  void SetNowrap(bool value);

  // The width with the table's props, the cell's alignment, bold for TH and NOWRAP.
  void CalcMinMaxWidth(const TIpHtmlProps& props, int32_t& min, int32_t& max) override;
  // Lays the content out in `rect`; a cell without VALIGN takes the row's, a TD without ALIGN the
  // row's alignment, a TH without it is centred.
  void LayoutInCell(const TIpHtmlProps& table_props, TIpHtmlVAlign3 row_valign, TIpHtmlAlign row_align,
                    const THtmlRect& rect);
  // Moves the laid-out content to `rect` (same size).
  void MoveTo(const THtmlRect& rect);
  // Fills the padded area with BGCOLOR, then paints the content.
  void RenderCell(TIpHtmlVAlign3 valign);

 private:
  struct RareAttributes;
  // Made when the first of them is given (in node memory).
  RareAttributes& Rare();
  RareAttributes* rare_ = nullptr;
  // The props the cell lays its content out with.
  void ApplyCellProps(TIpHtmlProps& cell_props, const TIpHtmlProps& table_props, TIpHtmlAlign align,
                      TIpHtmlVAlign3 valign);
};

class TIpHtmlNodeTH : public TIpHtmlNodeTableHeaderOrCell {
 public:
  using TIpHtmlNodeTableHeaderOrCell::TIpHtmlNodeTableHeaderOrCell;
  bool IsHeader() const override { return true; }
};

class TIpHtmlNodeTD : public TIpHtmlNodeTableHeaderOrCell {
 public:
  using TIpHtmlNodeTableHeaderOrCell::TIpHtmlNodeTableHeaderOrCell;
};

// ---- Styling inline elements ----

class TIpHtmlNodeFONT : public TIpHtmlNodeGenInline {
 public:
  explicit TIpHtmlNodeFONT(TIpHtmlNode* parent);
  // FACE, COLOR and SIZE: a change shows at the next layout (the block hands its props
  // down again).
  std::unique_ptr<TIpHtmlRelSize> Size;
  const std::string& Face() const { return face_; }
  void SetFace(const std::string& value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  void SetSize(std::unique_ptr<TIpHtmlRelSize> size);
  void ApplyProps(const TIpHtmlProps& props) override;

 private:
  friend class TIpHtmlParser;
  std::string face_;
  TColor color_ = kNoHtmlColor;
};

class TIpHtmlNodeBASEFONT : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  int32_t Size = 3;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeSPAN : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeINS : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  std::string Cite, DateTime;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeDEL : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  std::string Cite, DateTime;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeFontStyle : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  TIpHtmlFontStyles Style = TIpHtmlFontStyles::hfsTT;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodePhrase : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  TIpHtmlPhraseStyle Style = TIpHtmlPhraseStyle::hpsEM;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeNOBR : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  void ApplyProps(const TIpHtmlProps& props) override;
};

// ---- Structure elements flowing inside a block ----

// An inline node with render properties of its own (P, headings, DIV, PRE, A).
class TIpHtmlNodePropsInline : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodePropsInline(TIpHtmlNode* parent);
  TIpHtmlProps* Props;  // its own

 private:
  TIpHtmlProps own_props_;
};

class TIpHtmlNodeNOSCRIPT : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

// The setters of the layout-relevant fields below store a changed value and lay the page
// out again (the parser fills the fields of a node it builds directly).

class TIpHtmlNodeHeader : public TIpHtmlNodePropsInline {
 public:
  explicit TIpHtmlNodeHeader(TIpHtmlNode* parent);
  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override;
  TIpHtmlAlign Align() const { return align_; }
  void SetAlign(TIpHtmlAlign value);
  // The heading level 1-6.
  int32_t Size() const { return size_; }
  void SetSize(int32_t value);

 private:
  friend class TIpHtmlParser;
  TIpHtmlAlign align_ = TIpHtmlAlign::haDefault;
  int32_t size_ = 1;
};

class TIpHtmlNodeP : public TIpHtmlNodePropsInline {
 public:
  explicit TIpHtmlNodeP(TIpHtmlNode* parent);
  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override;
  TIpHtmlAlign Align() const { return align_; }
  void SetAlign(TIpHtmlAlign value);

 private:
  friend class TIpHtmlParser;
  TIpHtmlAlign align_ = TIpHtmlAlign::haDefault;
};

class TIpHtmlNodeADDRESS : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeList : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  void Enqueue() override;
  bool Compact = false;
  TIpHtmlULType ListType() const { return list_type_; }
  void SetListType(TIpHtmlULType value);

 private:
  friend class TIpHtmlParser;
  TIpHtmlULType list_type_ = TIpHtmlULType::ulDisc;
};

class TIpHtmlNodeUL : public TIpHtmlNodeList {
 public:
  using TIpHtmlNodeList::TIpHtmlNodeList;
};

class TIpHtmlNodeDIR : public TIpHtmlNodeList {
 public:
  using TIpHtmlNodeList::TIpHtmlNodeList;
};

class TIpHtmlNodeMENU : public TIpHtmlNodeList {
 public:
  using TIpHtmlNodeList::TIpHtmlNodeList;
};

class TIpHtmlNodeOL : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  TIpHtmlNodeOL* AsOrderedList() override { return this; }
  bool Compact = false;
  int32_t Start() const { return start_; }
  void SetStart(int32_t value);
  TIpHtmlOLStyle Style() const { return style_; }
  void SetStyle(TIpHtmlOLStyle value);
  int32_t Counter = 0;  // the number of the item being enqueued
  void Enqueue() override;

 private:
  friend class TIpHtmlParser;
  int32_t start_ = 1;
  TIpHtmlOLStyle style_ = TIpHtmlOLStyle::olArabic;
};

class TIpHtmlNodeFORM : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  std::string Accept, AcceptCharset, Name, Enctype, Action;
  TIpHtmlFormMethod Method = TIpHtmlFormMethod::hfmGet;
  // Collects the pairs of its successful controls and hands them to the document
  // (html_forms.cpp).
  void SubmitRequest() override;
  // Every control of its subtree back to its initial state.
  void ResetRequest() override;
};

class TIpHtmlNodeDL : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  bool Compact = false;
};

class TIpHtmlNodeDT : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  void Enqueue() override;
};

class TIpHtmlNodeDD : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  void Enqueue() override;
};

class TIpHtmlNodePRE : public TIpHtmlNodePropsInline {
 public:
  explicit TIpHtmlNodePRE(TIpHtmlNode* parent);
  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeDIV : public TIpHtmlNodePropsInline {
 public:
  explicit TIpHtmlNodeDIV(TIpHtmlNode* parent);
  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override;
  TIpHtmlAlign Align() const { return align_; }
  void SetAlign(TIpHtmlAlign value);

 private:
  friend class TIpHtmlParser;
  TIpHtmlAlign align_ = TIpHtmlAlign::haDefault;
};

class TIpHtmlNodeBLINK : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeBLOCKQUOTE : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  void Enqueue() override;
};

class TIpHtmlNodeQ : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeBR : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  TIpHtmlBreakClear Clear() const { return clear_; }
  // Lays the page out again even for the same value.
  void SetClear(TIpHtmlBreakClear value);
  void Enqueue() override;

 private:
  friend class TIpHtmlParser;
  TIpHtmlBreakClear clear_ = TIpHtmlBreakClear::hbcNone;
};

class TIpHtmlNodeA : public TIpHtmlNodePropsInline {
 public:
  explicit TIpHtmlNodeA(TIpHtmlNode* parent);
  int32_t TabIndex = -1;
  TIpHtmlMapShape Shape = TIpHtmlMapShape::hmsDefault;
  const std::string& HRef() const { return href_; }
  // A link joins the document's AnchorList, an anchor without HREF leaves it; the colours
  // follow.
  void SetHRef(const std::string& value);
  // Whether it has an HREF (and is in the document's AnchorList).
  bool HasRef() const { return !href_.empty(); }
  const std::string& Name() const { return name_; }
  // The document's NameList follows.
  void SetName(const std::string& value);
  std::string Rel, Rev, Target;
  bool Hot = false;  // under the mouse

 private:
  // The BASEFONT size in force where its block handed it the props (beside Hot, in room a
  // link has anyway: a page may hold a million of them).
  bool base_font_set_ = false;
  int32_t base_font_ = 0;
  // Its place among the document's gathered anchor rectangles (html_anchor_areas.h).
  uint32_t area_slot_ = UINT32_MAX;

 public:
  // The rectangles (page coordinates) its words and objects cover, merged along lines
  // (the document gathers them for every anchor once a layout is asked about them).
  std::span<const THtmlRect> AreaList();
  // The rectangles of server-side map pictures (ISMAP) inside it.
  std::span<const THtmlRect> MapAreaList();
  ~TIpHtmlNodeA() override;
  TIpHtmlNodeA* AsAnchor() override { return this; }
  std::string GetHint() override { return href_; }
  // Link colours and underline; the hot colour while under the mouse.
  void SetProps(const TIpHtmlProps& props) override;
  // Scrolls the anchor's rectangles into view (the document's OnShowRect).
  void MakeVisible() override;
  bool PointInAreas(THtmlPoint point);
  // The point relative to the map picture under it; (-1, -1) when none.
  THtmlPoint HotPointFor(THtmlPoint point);
  // Changes the colours and repaints the visible rectangles.
  void SetHot(bool value);

 private:
  friend class TIpHtmlParser;
  friend class TIpHtmlAnchorAreas;
  const TIpHtmlProps* inherited_ = nullptr;
  std::string href_, name_;
};

class TIpHtmlNodeAPPLET : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeAPPLET(TIpHtmlNode* parent);
  std::string Archive, ClassID, ObjectCode;
  int32_t VSpace = 1, HSpace = 1, Height = -1;
  std::unique_ptr<TIpHtmlLength> Width;
  std::string Name, Codebase, Code, Alt;
  TIpHtmlImageAlign Align = TIpHtmlImageAlign::hiaBottom;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  std::string GetHint() override { return Alt; }
};

class TIpHtmlNodeOBJECT : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeOBJECT(TIpHtmlNode* parent);
  TIpHtmlImageAlign Align = TIpHtmlImageAlign::hiaBottom;
  std::string Archive;
  int32_t Border = 0;
  std::string ClassID, Codebase, CodeType, Data;
  bool Declare = false;
  int32_t Height = -1, HSpace = 1;
  std::string Name, Standby, UseMap;
  int32_t VSpace = 1;
  std::unique_ptr<TIpHtmlLength> Width;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
};

class TIpHtmlNodeLABEL : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeLABEL(TIpHtmlNode* parent);
  ~TIpHtmlNodeLABEL() override;
  std::string LabelFor;
};

// ---- Inline objects ----

class TIpHtmlNodeLI : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeLI(TIpHtmlNode* parent);
  TIpHtmlNodeLI* AsListItem() override { return this; }
  bool Compact = false;
  TIpHtmlULType ListType() const { return list_type_; }
  void SetListType(TIpHtmlULType value);
  int32_t Value() const { return value_; }
  void SetValue(int32_t value);
  // The item's number in an ordered list ("3."): the item's element, made a word element
  // when the item is first enqueued in an ordered list.
  TIpHtmlElement* NumberElement = nullptr;
  // Its number or bullet, an indent, its content, an outdent.
  void Enqueue() override;
  // The bullet.
  void Draw(TIpHtmlNodeBlock& block) override;
  THtmlSize GetDimensions(int32_t available_width) override;
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override;

 private:
  friend class TIpHtmlParser;
  TIpHtmlULType list_type_ = TIpHtmlULType::ulDisc;
  int32_t value_ = -1;
};

class TIpHtmlNodeHR : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeHR(TIpHtmlNode* parent);
  TColor Color = kNoHtmlColor;
  bool NoShade = false;
  std::unique_ptr<TIpHtmlInteger> Size;
  std::unique_ptr<TIpHtmlLength> Width;
  void SetSize(std::unique_ptr<TIpHtmlInteger> size);
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  int32_t CalcWidth = 0, CalcHeight = 0;  // the size last computed
  void Enqueue() override;
  void Draw(TIpHtmlNodeBlock& block) override;
  // The width by WIDTH (a percentage of `parent_width`) and the height by SIZE; the last
  // size again for 0 or the same parent width.
  THtmlSize GetDimensions(int32_t parent_width) override;
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override;
  void InvalidateSize() override;

 private:
  bool size_cached_ = false;
  int32_t cached_parent_width_ = 0;
};

// A picture (html_images.cpp). It sizes itself from its attributes or its picture and
// draws the picture, the document's default picture standing in for a missing one.
class TIpHtmlNodeIMG : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeIMG(TIpHtmlNode* parent);
  ~TIpHtmlNodeIMG() override;
  std::string Alt;
  std::unique_ptr<TIpHtmlPixels> Height;
  bool IsMap = false;
  std::string LongDesc, Name;
  // Its own picture, or the document's default picture (shared, never freed here).
  TPicture* Picture = nullptr;
  std::string Src;
  std::unique_ptr<TIpHtmlLength> Width;
  // The border around the picture and the space beside and above it; a changed value
  // lays the page out again.
  int32_t Border() const { return border_; }
  void SetBorder(int32_t value);
  int32_t HSpace() const { return hspace_; }
  void SetHSpace(int32_t value);
  int32_t VSpace() const { return vspace_; }
  void SetVSpace(int32_t value);
  // The picture rectangle of the last paint (page coordinates).
  THtmlRect PictureRect;
  // The picture rectangle where the last layout placed it, inside its border and spacing
  // (page coordinates; empty when it takes no room). Its map's areas lie there.
  THtmlRect LaidOutPictureRect() const;
  const std::string& UseMap() const { return use_map_; }
  // Joins or leaves the document's mapped pictures; the built areas are dropped.
  void SetUseMap(const std::string& value);
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void SetHeight(std::unique_ptr<TIpHtmlPixels> height);
  std::string GetHint() override { return Alt; }
  void SetProps(const TIpHtmlProps& props) override;
  void Draw(TIpHtmlNodeBlock& block) override;
  // The size with spacing and border for an available width; a negative width asks for
  // no loading (and counts as 0).
  THtmlSize GetDimensions(int32_t available_width) override;
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override;
  void InvalidateSize() override;
  void ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) override;
  void ReportMapRects(const TIpHtmlRectCallback& callback, void* data) override;
  // The size is computed again when next asked for (the layout caches are reset).
  void ForgetSize() { size_set_ = false; }
  // A picture that arrives later (the one it holds again: it stays, and its size is
  // looked at afresh).
  void LoadImages(TPicture* picture) override;
  // Fetches the picture through the document (the default picture when none comes).
  void FetchPicture();
  void ReleasePicture();

 private:
  friend class TIpHtmlParser;
  std::string use_map_;
  int32_t border_ = 0, hspace_ = 0, vspace_ = 0;
  THtmlSize size_;
  int32_t size_width_ = 0;
  bool size_set_ = false;
};

class TIpHtmlNodeTR;
class TIpHtmlNodeCAPTION;

class TIpHtmlNodeTABLE : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeTABLE(TIpHtmlNode* parent);
  std::string Summary;
  TColor BgColor = kNoHtmlColor;
  // The frame and spacing attributes. A changed value lays the table out again with its
  // frame widths and rules computed afresh. A border other than 0 brings a frame on all
  // sides and rules between all cells, a border of 0 neither (FRAME and RULES given after it
  // override that).
  int32_t Border() const { return border_; }
  void SetBorder(int32_t value);
  int32_t CellSpacing() const { return cell_spacing_; }
  void SetCellSpacing(int32_t value);
  int32_t CellPadding() const { return cell_padding_; }
  void SetCellPadding(int32_t value);
  TIpHtmlFrameProp Frame() const { return frame_; }
  void SetFrame(TIpHtmlFrameProp value);
  TIpHtmlRules Rules() const { return rules_; }
  void SetRules(TIpHtmlRules value);
  std::unique_ptr<TIpHtmlLength> Width;
  int32_t CalcTableWidth = 0, CalcMinWidth = -1, CalcMaxWidth = -1;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);

  // Layout results: columns, border metrics, the body and the whole table.
  int32_t ColCount = -1;
  // Per column: the content width minimum and maximum, the final width and the start of
  // its cell box (runs of equal columns).
  THtmlColumnRuns Columns;
  int32_t CS2 = 0, RUV = 0, RUH = 0, BL = 0, BR = 0, BT = 0, BB = 0;
  int32_t CellOverhead = 0;
  THtmlRect BorderRect, BorderRect2;
  TIpHtmlNodeCAPTION* FCaption = nullptr;

  void SetProps(const TIpHtmlProps& props) override;
  void Enqueue() override;
  void Draw(TIpHtmlNodeBlock& block) override;
  // The selected text of its cells: a row's on one line, apart by tabs; the caption on a
  // line of its own.
  void AppendSelection(std::string& text) override;
  THtmlSize GetDimensions(int32_t available_width) override;
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override;
  void SetRect(const THtmlRect& target) override;
  int32_t GetContainerWidth() override;
  void InvalidateSize() override;
  // The minimum and maximum widths and the size are computed again when next asked for
  // (the layout caches are reset).
  void ForgetSize() {
    CalcMinWidth = CalcMaxWidth = -1;
    size_width_set_ = false;
  }

 private:
  // Calls `row_function` for each row of its row groups (html_table_rows.h).
  template <class RowFunction>
  void ForEachRow(bool by_group_kind, RowFunction row_function);
  // The row's cells in order, read from its children as they are gone through.
  class RowCells {
   public:
    class iterator {
     public:
      iterator(const TIpHtmlNodeTR& row, int index) : row_(row), index_(index) { Settle(); }
      TIpHtmlNodeTableHeaderOrCell* operator*() const { return cell_; }
      iterator& operator++() {
        ++index_;
        Settle();
        return *this;
      }
      bool operator!=(const iterator& other) const { return index_ != other.index_; }

     private:
      void Settle();
      const TIpHtmlNodeTR& row_;
      int index_;
      TIpHtmlNodeTableHeaderOrCell* cell_ = nullptr;
    };
    explicit RowCells(const TIpHtmlNodeTR& row) : row_(row) {}
    iterator begin() const { return iterator(row_, 0); }
    iterator end() const;

   private:
    const TIpHtmlNodeTR& row_;
  };
  static RowCells CellsOf(const TIpHtmlNodeTR& row) { return RowCells(row); }
  void CountColumns();
  void ComputeMinMaxWidth();
  void CalcSize(int32_t available_width);
  void SizeColumns();
  // Stores a border and the frame and rules that go with it.
  void StoreBorder(int32_t value);
  // A frame or spacing attribute changed: the border metrics are computed again.
  void FrameChanged();
  friend class TIpHtmlParser;
  TIpHtmlFrameProp frame_ = TIpHtmlFrameProp::hfVoid;
  TIpHtmlRules rules_ = TIpHtmlRules::hrNone;
  int32_t cell_spacing_ = 4, border_ = 0, cell_padding_ = 2;
  bool size_width_set_ = false;
  int32_t size_width_ = 0;
};

// Form controls (html_form_controls.cpp): live window controls placed over the painted
// page, made by CreateControl in the window that shows the document. The window owns the
// control; the node only refers to it (FControl is cleared before the window goes).
class TIpHtmlNodeControl : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeControl(TIpHtmlNode* parent);
  ~TIpHtmlNodeControl() override;
  TWinControl* FControl = nullptr;
  bool Shown = false;
  // Appends its submission pairs.
  virtual void AddValues(std::vector<std::string>& names, std::vector<std::string>& values);
  // Back to the initial state.
  virtual void Reset() {}
  // Whether it takes part in a submission.
  virtual bool Successful() { return false; }
  void SetProps(const TIpHtmlProps& props) override;
  // Moves the control to its element's place on the screen and shows it, or hides it.
  void Draw(TIpHtmlNodeBlock& block) override;
  THtmlSize GetDimensions(int32_t available_width) override;
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override;
  void ClearShownFlag() override { Shown = false; }
  void HideIfNotShown() override;
  // A field without a control (past the page's number of them) takes no place in the line.
  void Enqueue() override {
    if (FControl != nullptr) TIpHtmlNodeAlignInline::Enqueue();
  }
  // The control and the window it shows in go (they are the window's to free).
  void ForgetControl();

 protected:
  // The text extent of `text` in the parent window's font.
  THtmlSize ParentTextExtent(TWinControl* parent, const std::string& text) const;
  // Makes FControl's window in the window it shows in, in document order among the page's
  // controls (the tab order). A control gets its window when it first shows: a page of a
  // thousand form fields makes the windows of the few on screen.
  void MakeWindow();
  // The window the control shows in (CreateControl's parent).
  TWinControl* window_parent_ = nullptr;
};

class TIpHtmlNodeINPUT : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  // The most of VALUE a text or password field holds (the classic limit of a one-line edit
  // field).
  static constexpr size_t kMaxFieldText = 32767;
  ~TIpHtmlNodeINPUT() override;
  bool ReadOnly = false, Disabled = false;
  int32_t TabIndex = -1;
  std::string Alt;
  // The live state of text fields and check boxes; reset goes back to the parsed state.
  bool Checked = false;
  int32_t MaxLength = -1, Size = -1;
  std::string Src, Value, Name;
  TIpHtmlInputType InputType = TIpHtmlInputType::hitText;
  std::string GetHint() override { return Alt; }
  void CreateControl(TWinControl* parent) override;
  void Draw(TIpHtmlNodeBlock& block) override;
  // A picture for an image input that arrives later (the one it holds again: it stays).
  void LoadImages(TPicture* picture) override;
  void AddValues(std::vector<std::string>& names, std::vector<std::string>& values) override;
  void Reset() override;
  bool Successful() override;
  // Unchecks the other radio buttons of its form that have its NAME.
  void UncheckRadioGroup();
  // The text of a file input's edit field.
  std::string FileName() const;

 private:
  void ButtonClicked(TObject*);
  void TextChanged(TObject*);
  void BoxClicked(TObject*);
  void BrowseClicked(TObject*);
  void BuildGlyph();
  bool initial_read_ = false;
  std::string initial_value_;
  bool initial_checked_ = false;
  TPicture* picture_ = nullptr;  // image input: its own picture or the default one
  TEdit* file_edit_ = nullptr;
  TOpenDialog* file_dialog_ = nullptr;  // owned by the file input's panel, made at the first click
};

class TIpHtmlNodeBUTTON : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool Disabled = false;
  int32_t TabIndex = -1;
  std::string Value, Name;
  TIpHtmlButtonType ButtonType = TIpHtmlButtonType::hbtSubmit;
  void CreateControl(TWinControl* parent) override;

 private:
  void ButtonClicked(TObject*);
};

class TIpHtmlNodeSELECT : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool Disabled = false, Multiple = false;
  std::string Name;
  int32_t Size = -1, TabIndex = -1;
  void CreateControl(TWinControl* parent) override;
  THtmlSize GetDimensions(int32_t available_width) override;
  void AddValues(std::vector<std::string>& names, std::vector<std::string>& values) override;
  void Reset() override;
  bool Successful() override;

 private:
  void SelectionChanged(TObject*);
  void FillItems();
  // The OPTION of each item, in item order.
  std::vector<TIpHtmlNodeOPTION*> options_;
  // How many options it lists (its share of the page's kMaxListedOptions), -1 before the
  // first fill.
  int listed_ = -1;
};

class TIpHtmlNodeTEXTAREA : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool Disabled = false, ReadOnly = false;
  int32_t TabIndex = -1, Cols = 20, Rows = 20;
  std::string Name;
  void CreateControl(TWinControl* parent) override;
  void AddValues(std::vector<std::string>& names, std::vector<std::string>& values) override;
  void Reset() override;
  bool Successful() override;

 private:
  void TextChanged(TObject*);
  void FillLines();
};

// The attributes of an IFRAME: a changed value lays the page out again.
class TIpHtmlNodeIFRAME : public TIpHtmlNodeControl {
 public:
  explicit TIpHtmlNodeIFRAME(TIpHtmlNode* parent);
  // ALIGN as written (the frame's place in its line is the inline object's alignment).
  TIpHtmlAlign Align() const { return align_; }
  void SetAlign(TIpHtmlAlign value);
  int32_t FrameBorder() const { return frame_border_; }
  void SetFrameBorder(int32_t value);
  const std::string& LongDesc() const { return long_desc_; }
  void SetLongDesc(const std::string& value);
  int32_t MarginHeight() const { return margin_height_; }
  void SetMarginHeight(int32_t value);
  int32_t MarginWidth() const { return margin_width_; }
  void SetMarginWidth(int32_t value);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& value);
  TIpHtmlFrameScrolling Scrolling() const { return scrolling_; }
  void SetScrolling(TIpHtmlFrameScrolling value);
  const std::string& Src() const { return src_; }
  void SetSrc(const std::string& value);
  std::unique_ptr<TIpHtmlLength> Height;
  std::unique_ptr<TIpHtmlLength> Width;
  TObject* Frame = nullptr;  // the embedded frame, made by the panel code
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void SetHeight(std::unique_ptr<TIpHtmlLength> height);
  // Asks the document for its frame (OnFrameNeeded).
  void CreateControl(TWinControl* parent) override;

 private:
  friend class TIpHtmlParser;
  TIpHtmlAlign align_ = TIpHtmlAlign::haDefault;
  TIpHtmlFrameScrolling scrolling_ = TIpHtmlFrameScrolling::hfsAuto;
  int32_t frame_border_ = 1, margin_height_ = 1, margin_width_ = 1;
  std::string long_desc_, name_, src_;
};

// ---- Other core nodes ----

class TIpHtmlNodeNOFRAMES : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
};

class TIpHtmlNodeFRAMESET : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  std::unique_ptr<TIpHtmlMultiLengthList> Cols, Rows;
};

class TIpHtmlNodeFRAME : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  std::string LongDesc;
  std::string Name;
  bool NoResize = false;
  std::string Src;
  // The attributes that shape the frame: a changed value lays the page out again.
  int32_t FrameBorder() const { return frame_border_; }
  void SetFrameBorder(int32_t value);
  int32_t MarginHeight() const { return margin_height_; }
  void SetMarginHeight(int32_t value);
  int32_t MarginWidth() const { return margin_width_; }
  void SetMarginWidth(int32_t value);
  TIpHtmlFrameScrolling Scrolling() const { return scrolling_; }
  void SetScrolling(TIpHtmlFrameScrolling value);

 private:
  friend class TIpHtmlParser;
  TIpHtmlFrameScrolling scrolling_ = TIpHtmlFrameScrolling::hfsAuto;
  int32_t frame_border_ = 1, margin_height_ = 1, margin_width_ = 1;
};

// A client-side image map; it is a member of the document's MapList while it lives.
class TIpHtmlNodeMAP : public TIpHtmlNodeCore {
 public:
  explicit TIpHtmlNodeMAP(TIpHtmlNode* parent);
  ~TIpHtmlNodeMAP() override;
  std::string Name;
};

// A hot region of a map; its shape is built by the document against a mapped picture
// (html_image_maps.cpp).
class TIpHtmlNodeAREA : public TIpHtmlNodeCore {
 public:
  // A new area makes the document build its map shapes again.
  explicit TIpHtmlNodeAREA(TIpHtmlNode* parent);
  ~TIpHtmlNodeAREA() override;
  int32_t TabIndex = -1;
  bool NoHRef = false;
  std::string HRef, Coords, Alt, Target;
  TIpHtmlMapShape Shape = TIpHtmlMapShape::hmsDefault;
  std::string GetHint() override { return Alt.empty() ? HRef : Alt; }
  // Builds the shape from Coords against the picture rectangle `picture`.
  void BuildShape(const THtmlRect& picture);
  // In its rectangle or in its region.
  bool PtInArea(THtmlPoint point) const;
  // Deletes the region and empties the rectangle.
  void Reset();
  THtmlRect Rect;
  void* Region = nullptr;  // a region handle (HRGN), owned
  // Holds the rectangle and the region (empty when the area has no shape).
  THtmlRect Bounds;

 private:
  bool listed_ = false;
  friend class TIpHtml;
};

class TIpHtmlNodeTHeadFootBody : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlNodeTHeadFootBody* AsRowGroup() override { return this; }
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Middle;
};

class TIpHtmlNodeTHEAD : public TIpHtmlNodeTHeadFootBody {
 public:
  using TIpHtmlNodeTHeadFootBody::TIpHtmlNodeTHeadFootBody;
};

class TIpHtmlNodeTFOOT : public TIpHtmlNodeTHeadFootBody {
 public:
  explicit TIpHtmlNodeTFOOT(TIpHtmlNode* parent) : TIpHtmlNodeTHeadFootBody(parent) {
    VAlign = TIpHtmlVAlign3::hva3Top;
  }
};

class TIpHtmlNodeTBODY : public TIpHtmlNodeTHeadFootBody {
 public:
  using TIpHtmlNodeTHeadFootBody::TIpHtmlNodeTHeadFootBody;
};

class TIpHtmlNodeCOLGROUP : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  int32_t Span = 1;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Middle;
  std::unique_ptr<TIpHtmlMultiLength> Width;
};

class TIpHtmlNodeCOL : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Middle;
  int32_t Span = 1;
  std::unique_ptr<TIpHtmlMultiLength> Width;
};

class TIpHtmlNodeTR : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlNodeTR* AsRow() override { return this; }
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign VAlign = TIpHtmlVAlign::hvaMiddle;
};

class TIpHtmlNodeOPTION : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  bool Disabled = false;
  std::string OptionLabel;
  bool Selected = false;
  std::string Value;
};

class TIpHtmlNodeOPTGROUP : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  bool Disabled = false;
  std::string GroupLabel;
};

class TIpHtmlNodeFIELDSET : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
};

class TIpHtmlNodeLEGEND : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlVAlignment2 Align = TIpHtmlVAlignment2::hva2Top;
};

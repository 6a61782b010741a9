// The document object: reads an HTML byte stream into a node tree (one pass of recursive
// descent over the tokenizer's tokens, with a forgiving grammar), owns the tree, the
// element pool, the shared layout records and the render-property records.
//
// The grammar's recursion is bounded: at most kMaxNesting elements are open at a time;
// deeper start tags are skipped (their text is kept), so every later walk of the tree is
// bounded too.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/events.h"
#include "html/html_anchor_areas.h"
#include "html/html_area_index.h"
#include "html/html_element.h"
#include "html/html_node.h"
#include "html/html_pool.h"
#include "html/html_word_store.h"
#include "html/html_props.h"
#include "html/html_tokenizer.h"
#include "html/html_values.h"

class TIpHtmlNodeHtml;
class TIpHtmlNodeBODY;
class TIpHtmlNodeTITLE;
class TIpHtmlNodeFRAMESET;
class TIpHtmlNodeCore;
class TIpHtmlCanvas;
class TIpHtmlNodeA;
class TIpHtmlNodeIMG;
class TIpHtmlNodeMAP;
class TIpHtmlNodeAREA;
class TIpHtmlSelection;
class TIpHtmlNodeIFRAME;
class TStream;
class TPicture;
class TGraphic;
class TWinControl;
class TIpFormDataEntity;

class TIpHtml : public TObject {
 public:
  static constexpr int kMaxNesting = 256;
  // Element records: slots of the record's size rounded up to divide a page; the
  // reservation (address space only, committed on demand) holds a large plain-text mail.
  static constexpr size_t kMaxElements = size_t{1} << 24;

  TIpHtml();
  ~TIpHtml() override;

  // Replaces the tree by the tree read from `html`. Raises on FlagErrors errors and on the
  // internal limits; what was built stays, NeedLayout stays clear.
  void ParseHtmlText(std::string_view html);
  // The same for the rest of a stream (read whole first).
  void ParseHtmlStream(TStream& stream);
  // Frees the tree and starts a new empty root.
  void ClearDocument();

  TIpHtmlTokenizer Tokenizer;
  bool& FlagErrors = Tokenizer.FlagErrors;

  TIpHtmlNodeHtml* HtmlNode = nullptr;  // owned; always present
  TIpHtmlNodeBODY* Body = nullptr;
  TIpHtmlNodeTITLE* TitleNode = nullptr;
  std::string BaseURL;
  std::string IndexPhrase;
  bool HasIndex = false;
  bool HasFrames = false;
  TIpHtmlNodeFRAMESET* FrameSet = nullptr;
  int32_t ListLevel = 0;
  bool Destroying = false;
  bool NeedLayout = false;
  TColor LinkColor = 0xFF0000, VLinkColor = 0x800080, ALinkColor = 0x0000FF, TextColor = 0;
  std::string FixedTypeface = "Courier New";

  // Called with every HREF of an A or AREA after a parse, in document order.
  TEvent<TIpHtml*, const std::string&> OnLinkFound;
  // InvalidateSize reached the root: the layout is stale.
  TEvent<TIpHtml*> OnLayoutChanged;
  // A screen rectangle needs a repaint.
  TEvent<TIpHtml*, const THtmlRect&> OnInvalidateRect;

  // The memory of the tree's nodes (given back whole when the tree is cleared).
  std::pmr::memory_resource& NodeMemory() { return node_memory_; }

  // Render properties.
  TIpHtmlPropStore& PropStore() { return *prop_store_; }
  TIpHtmlProps& DefaultProps() { return *default_props_; }
  // Clears the cached text measurements of every font record.
  void ResetPropCache() { prop_store_->ResetMeasurements(); }
  // While a block hands its props down its content: the SIZE of the last BASEFONT met in
  // it, the base of the relative FONT sizes after it (none before the first).
  std::optional<int32_t> BaseFontInForce;

  // Layout elements.
  TIpHtmlPoolManager& ElementPool() { return *pool_; }
  TIpHtmlElement* NewElement(TIpHtmlElementKind kind, TIpHtmlNode* owner);
  // The shared record of kind 2 (soft break) to 9 (soft hyphen).
  TIpHtmlElement* SharedElement(TIpHtmlElementKind kind) { return shared_[static_cast<int>(kind)]; }
  TIpHtmlElement* SoftBreak() { return SharedElement(TIpHtmlElementKind::ekSoftBreak); }
  TIpHtmlElement* HardBreak() { return SharedElement(TIpHtmlElementKind::ekHardBreak); }
  TIpHtmlElement* SoftHyphen() { return SharedElement(TIpHtmlElementKind::ekSoftHyphen); }
  // A word element of `word` (entities not expanded again) for the owner's block.
  TIpHtmlElement* AddWordElement(std::string_view word, const TIpHtmlProps* props, TIpHtmlNode* owner);
  // Expands entities, then one word element per piece between soft hyphens, with the
  // shared soft-hyphen element between two pieces. Returns the last word element when a
  // blank after it may become its trailing blank (it is neither empty nor blank), else nullptr.
  TIpHtmlElement* AddTextWords(std::string_view text, const TIpHtmlProps* props, TIpHtmlNode* owner);
  void SetElementWord(TIpHtmlElement& element, std::string_view text);
  // Keeps a word's characters for the document's lifetime.
  TIpHtmlWordText StoreWord(std::string_view word) { return words_.Store(word); }
  // Stores the box; an object element with a non-empty box at non-negative coordinates
  // also hands it to its node's SetRect.
  void SetElementBox(TIpHtmlElement& element, const THtmlRect& box);
  // The page box of a word's trailing blank (empty while it takes no room), and setting it
  // once the word's own box is set.
  THtmlRect TrailingBlankBox(const TIpHtmlElement& element) const;
  void SetTrailingBlankBox(TIpHtmlElement& element, const THtmlRect& box) {
    // Most blanks follow their word on its line: no table to look into.
    const THtmlRect& word = element.Box;
    const int64_t width = int64_t{box.right} - box.left;
    const bool beside_or_hidden = element.TrailingBlank == TIpHtmlTrailingBlank::tbBeside ||
                                   element.TrailingBlank == TIpHtmlTrailingBlank::tbHidden;
    if (beside_or_hidden && !word.IsZero() && box.left == word.right && box.top == word.top && box.bottom == word.bottom &&
        width > 0 && width <= UINT16_MAX) {
      element.TrailingBlank = TIpHtmlTrailingBlank::tbBeside;
      element.BlankWidth = static_cast<uint16_t>(width);
      return;
    }
    SetTrailingBlankBoxElsewhere(element, box);
  }

  // Reports a reference found by the parser: trimmed, cut before its "#"; a local "#name"
  // and an empty one are not reported.
  void ReportReference(const std::string& href);

  // The layout became stale (InvalidateSize reached the root).
  void LayoutChanged() { OnLayoutChanged(this); }
  void InvalidateRect(const THtmlRect& rect) { OnInvalidateRect(this, rect); }

  // Form lists: the page's SELECT elements list at most kMaxListedOptions options in all,
  // each SELECT the ones it reaches first; the rest is neither shown nor submitted (a list
  // control takes each item as a window message of its own).
  static constexpr int kMaxListedOptions = 50000;
  int ListedOptions = 0;

  // ---- Layout and painting ----
  int32_t MarginWidth = 10, MarginHeight = 10;
  // The canvas that layout measures with and painting draws on now.
  TIpHtmlCanvas* Target = nullptr;
  // False while a layout runs.
  bool CanPaint = true;
  THtmlRect PageRect;          // the laid-out page
  int32_t LayoutWidth = 0;
  THtmlRect PageViewRect;      // the visible part of the page (page coordinates)
  // The part of it that a paint draws words in (page coordinates): the rest of the view is
  // only walked, its words still listed in RectList.
  THtmlRect PagePaintRect;
  THtmlPoint ClientOrigin;     // where it shows on the target
  int32_t ClientWidth = 0, ClientHeight = 0;
  THtmlPoint SelStart{-1, -1}, SelEnd{-1, -1};
  bool AllSelected = false;
  // The painted words: box, element, block and place in the block's queue (element index
  // times 2, plus 1 for a trailing blank; not known for an object).
  struct RectRecord {
    THtmlRect box;
    TIpHtmlElement* element;
    TIpHtmlNodeBlock* block;
    size_t place;
  };
  std::vector<RectRecord> RectList;
  TEvent<TIpHtml*, const std::string&, bool&> OnVisitedQuery;
  // A page rectangle to scroll into view.
  TEvent<TIpHtml*, const THtmlRect&> OnShowRect;
  // The anchors with an HREF, and the named anchors by name.
  std::vector<TIpHtmlNodeA*> AnchorList;
  std::vector<std::pair<std::string, TIpHtmlNodeA*>> NameList;
  // The anchor under the mouse, and the painted element under it.
  TIpHtmlNode* HotNode = nullptr;
  TIpHtmlElement* CurElement = nullptr;
  THtmlPoint HotPoint{-1, -1};

  // Hot tracking at a page point: the anchor under it lights up.
  void MouseMove(THtmlPoint point);
  // The rectangles of every anchor, gathered at the first question after a layout (none
  // while a layout runs), and the first anchor of AnchorList under a page point.
  const TIpHtmlAnchorAreas& AnchorAreas();
  TIpHtmlNodeA* AnchorAt(THtmlPoint point) { return AnchorAreas().AnchorAt(point, AnchorList); }
  // The layout, the tree or the AnchorList changed: the rectangles are gathered again.
  void DropAnchorAreas() { anchor_areas_.Drop(); }
  // The first anchor named `name` (compared without regard to case), or nullptr.
  TIpHtmlNodeA* FindAnchor(const std::string& name);
  void ScrollToTop() { OnShowRect(this, {0, 0, 1, 1}); }

  // Default render properties, with the BODY's colours.
  void SetDefaultProps();
  // Lays the document out for a client width; `page_rect` receives the page.
  void Layout(TIpHtmlCanvas& canvas, int32_t width, THtmlRect& page_rect);
  // Paints the page part `view_rect` with its top-left at `origin` of the canvas. With
  // `paint_rect` (page coordinates) only the words that meet it are drawn: the caller keeps
  // the canvas's drawing inside it (a window repainting the rectangles of a changed link).
  void Render(TIpHtmlCanvas& canvas, const THtmlRect& view_rect, THtmlPoint origin);
  void Render(TIpHtmlCanvas& canvas, const THtmlRect& view_rect, THtmlPoint origin, const THtmlRect& paint_rect);
  // Every cached measurement, width and box forgotten.
  void ResetLayoutCaches();
  // A page rectangle on the target, clipped to the visible part; false when none is left.
  bool MapPageRect(const THtmlRect& page, THtmlRect& screen) const;
  THtmlPoint MapPagePoint(THtmlPoint point) const;
  void AddRect(const THtmlRect& box, TIpHtmlElement* element, TIpHtmlNodeBlock* block,
               size_t place = std::numeric_limits<size_t>::max()) {
    RectList.push_back({box, element, block, place});
  }
  // The selection that the blocks read while its text is being copied.
  TIpHtmlSelection* CopiedSelection = nullptr;
  // Stores the earlier point as the start and repaints the visible area.
  void SetSelection(THtmlPoint start, THtmlPoint end);
  // True for a local "#..." reference; otherwise OnVisitedQuery decides.
  bool IsVisited(const std::string& url);

  // ---- Pictures, image maps, form controls and frames (html_document_objects.cpp) ----
  // IMG nodes whose picture is animated; form control nodes (and LABELs); MAPs; IMGs with
  // a USEMAP; AREAs whose shapes are computed (filled when first needed).
  std::vector<TIpHtmlNodeIMG*> ImageNodes;
  std::vector<TIpHtmlNode*> ControlList;
  // Windows a paint may still make for the page's fields: the window that shows the page
  // limits each paint, so that a page of many fields shows them over several paints and
  // the window answers in between. A field that finds none left sets WindowsWaiting and
  // shows at a later paint.
  int WindowTurns = std::numeric_limits<int>::max();
  bool WindowsWaiting = false;
  std::vector<TIpHtmlNodeMAP*> MapList;
  std::vector<TIpHtmlNodeIMG*> MapImgList;
  std::vector<TIpHtmlNodeAREA*> AreaList;
  // Animated pictures met while painting, drawn onto the screen after the copy.
  struct GifQueueEntry {
    TGraphic* Graphic;  // not owned
    THtmlRect R;
  };
  std::vector<GifQueueEntry> GifQueue;
  void AddGifQueue(TGraphic* graphic, const THtmlRect& r) { GifQueue.push_back({graphic, r}); }

  // A form asks for a URL with GET; with POST, `data` is the encoded form (owned by the
  // receiver from then on, nullptr when the form built none).
  TEvent<TIpHtml*, const std::string&> OnFormGet;
  TEvent<TIpHtml*, const std::string&, TIpFormDataEntity*> OnFormPost;
  // An IFRAME needs its frame: parent window, node, and the control that shows it.
  TEvent<TIpHtml*, TWinControl*, TIpHtmlNodeIFRAME*, TWinControl*&> OnFrameNeeded;
  TEvent<TIpHtml*, TIpHtmlNode*> OnControlClicked;
  TEvent<TIpHtml*, TIpHtmlNode*> OnControlMade;
  // A picture for a node and URL; the handler hands over a picture it no longer owns.
  TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&> OnGetImage;

  // `relative` resolved against BaseURL.
  std::string BuildURL(const std::string& relative) const;
  // Whether the data provider has a URL (the frame connects it); unavailable without a
  // handler.
  TEvent<TIpHtml*, const std::string&, bool&> OnCheckURL;
  // True for a local "#name"; otherwise the data provider's answer.
  bool CheckURL(const std::string& url);
  void FormGet(const std::string& url) { OnFormGet(this, url); }
  // Takes `data`; frees it when nobody listens.
  void FormPost(const std::string& url, TIpFormDataEntity* data);
  void ControlClicked(TIpHtmlNode* node) { OnControlClicked(this, node); }
  void ControlMade(TIpHtmlNode* node) { OnControlMade(this, node); }
  void FrameNeeded(TWinControl* parent, TIpHtmlNodeIFRAME* node, TWinControl*& frame) {
    OnFrameNeeded(this, parent, node, frame);
  }
  // The picture the handler gives for a node's URL, checked (html_images.cpp). Raises
  // "No OnGetImage event handler assigned" without handler; nullptr when none came.
  TPicture* GetImage(TIpHtmlNode* node, const std::string& url);
  // The default picture: the bitmap "DEFAULTIMAGE", shared and never freed by a node.
  TPicture* DefaultPicture();
  bool IsDefaultPicture(const TPicture* picture) const { return picture != nullptr && picture == default_picture_; }
  // Makes a delivered picture the node's, or raises for one without a graphic.
  void CheckPicture(TPicture* picture);

  // Image maps: the shapes of the areas for the mapped pictures, dropped again on every
  // layout and whenever a USEMAP changes.
  void BuildAreaList();
  void ResetAreas();
  // The first area whose shape holds the page point (shapes built first), or nullptr.
  TIpHtmlNodeAREA* AreaAt(THtmlPoint point);
  // Before and after painting: controls learn whether they were placed, animated pictures
  // stop drawing themselves straight onto a canvas.
  void BeginPaintObjects();
  void EndPaintObjects();
  // Every IMG without a picture asks for it (after the first paint).
  void LoadPictures();

  // Value parsers over the current tag's attributes (errors only with FlagErrors).
  int32_t ParseInteger(std::string_view name, int32_t default_value);
  // ParseInteger clamped to 0..kMaxHtmlPixels (sizes, spacings, borders).
  int32_t ParsePixelCount(std::string_view name, int32_t default_value);
  std::unique_ptr<TIpHtmlInteger> ParseHtmlInteger(std::string_view name, int32_t default_value);
  bool ParseBoolean(std::string_view name);
  std::unique_ptr<TIpHtmlPixels> ParsePixels(std::string_view name, std::string_view default_value);
  std::unique_ptr<TIpHtmlLength> ParseLength(std::string_view name, std::string_view default_value);
  std::unique_ptr<TIpHtmlMultiLength> ParseMultiLength(std::string_view name, std::string_view default_value);
  std::unique_ptr<TIpHtmlMultiLengthList> ParseMultiLengthList(std::string_view name, std::string_view default_value);
  std::unique_ptr<TIpHtmlRelSize> ParseRelSize();
  TColor ParseColorValue(std::string_view text);
  TIpHtmlAlign ParseAlignment();
  TIpHtmlAlign ParseCellAlign(TIpHtmlAlign default_value);
  TIpHtmlVAlign ParseVAlign();
  TIpHtmlVAlign3 ParseVAlign3();
  TIpHtmlVAlignment2 ParseVAlignment2();
  TIpHtmlImageAlign ParseImageAlign(std::string_view default_word);
  TIpHtmlBreakClear ParseBrClear();
  TIpHtmlDirection ParseDir();
  TIpHtmlULType ParseULType(TIpHtmlULType default_value);
  TIpHtmlOLStyle ParseOLStyle(TIpHtmlOLStyle default_value);
  TIpHtmlInputType ParseInputType();
  TIpHtmlButtonType ParseButtonType();
  TIpHtmlObjectValueType ParseValueType();
  TIpHtmlMapShape ParseShape();
  TIpHtmlFormMethod ParseMethod();
  TIpHtmlFrameProp ParseFrameProp(TIpHtmlFrameProp default_value);
  TIpHtmlRules ParseRules(TIpHtmlRules default_value);
  TIpHtmlFrameScrolling ParseScrolling();
  // The current tag's value of `name` ("" when absent).
  const std::string& Attr(std::string_view name) const { return Tokenizer.FindAttributeValue(name); }

 private:
  friend class TIpHtmlParser;
  void PaintSelection(TIpHtmlCanvas& canvas);
  // SetTrailingBlankBox for a blank that is hidden, apart from its word or was apart.
  void SetTrailingBlankBoxElsewhere(TIpHtmlElement& element, const THtmlRect& box);
  const TIpHtmlCanvas* last_canvas_ = nullptr;
  TIpHtmlNodeArena node_memory_;
  std::unique_ptr<TIpHtmlPropStore> prop_store_;
  std::unique_ptr<TIpHtmlProps> default_props_;
  std::unique_ptr<TIpHtmlPoolManager> pool_;
  TIpHtmlWordStore words_;  // the elements' words: lives as long as the pool
  TIpHtmlElement* shared_[10] = {};
  // Boxes of the trailing blanks that do not lie beside their words (justified lines).
  std::unordered_map<const TIpHtmlElement*, THtmlRect> apart_blanks_;
  TIpHtmlAnchorAreas anchor_areas_;
  // The image-map shapes are built (AreaList holds them), and the areas by position.
  bool areas_built_ = false;
  THtmlAreaIndex area_index_;
  TPicture* default_picture_ = nullptr;  // freed by FreeDefaultPicture (html_images.cpp)
  void FreeDefaultPicture();
  std::vector<std::unique_ptr<TIpHtmlElement>> shared_records_;
};

// The BASEFONT size in force set for a scope (a block's content, a part handed its props
// again); the one before comes back at its end.
class TIpHtmlBaseFontScope {
 public:
  TIpHtmlBaseFontScope(TIpHtml& document, std::optional<int32_t> size)
      : document_(document), outer_(document.BaseFontInForce) {
    document_.BaseFontInForce = size;
  }
  ~TIpHtmlBaseFontScope() { document_.BaseFontInForce = outer_; }
  TIpHtmlBaseFontScope(const TIpHtmlBaseFontScope&) = delete;
  TIpHtmlBaseFontScope& operator=(const TIpHtmlBaseFontScope&) = delete;

 private:
  TIpHtml& document_;
  std::optional<int32_t> outer_;
};

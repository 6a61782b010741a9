// Block layout: minimum and maximum widths of a block's element queue, and the queue broken
// into lines inside a rectangle, with floats, clears, indents and alignment.
//
// Every line places at least one element, overflowing the rectangle when one alone is too
// wide (beside a float band the element moves below the band instead), so every layout
// reaches the end of the queue and places each element on exactly one line.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "html/html_canvas.h"
#include "html/html_document.h"
#include "html/html_entities.h"
#include "html/html_font_state.h"
#include "html/html_node.h"

namespace {

using Kind = TIpHtmlElementKind;

bool IsBlank(const TIpHtmlElement& e) { return e.Kind == Kind::ekWord && e.BlankCount > 0; }

bool HasTrailingBlank(const TIpHtmlElement& e) { return e.TrailingBlank != TIpHtmlTrailingBlank::tbNone; }

// The queue's length without the blank elements at its end. The trailing blank of the last
// element left takes no room either.
size_t CountWithoutTrailingBlanks(const TIpHtmlElementQueue& queue) {
  size_t count = queue.size();
  while (count > 0 && IsBlank(*queue[count - 1])) --count;
  return count;
}

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

}  // namespace

// ---- Fonts in force ----

TIpHtmlFontState::TIpHtmlFontState(TIpHtml& document) : document_(document) {}

void TIpHtmlFontState::Apply(const TIpHtmlProps* props) {
  if (props == nullptr) return;
  if (props->PropA != font_) SelectFont(props->PropA);
  if (props->PropB != colours_) {
    colours_ = props->PropB;
    Alignment = colours_->Alignment;
    VAlignment = colours_->VAlignment;
    FontBaseline = colours_->FontBaseline;
    Preformatted = colours_->Preformatted;
  }
}

void TIpHtmlFontState::Restore(const Saved& saved) {
  font_ = saved.font;
  colours_ = saved.colours;
  Alignment = saved.alignment;
  VAlignment = saved.valignment;
  FontBaseline = saved.font_baseline;
  Preformatted = saved.preformatted;
}

void TIpHtmlFontState::SelectFont(TIpHtmlPropA* font) {
  font_ = font;
  if (!font->SizeOfSpaceKnown || font->TmHeight == 0) {
    SelectOnTarget();
    TIpHtmlTextMeasurer& measurer = *document_.Target;
    if (!font->SizeOfSpaceKnown) {
      font->SetKnownSizeOfSpace(measurer.TextExtent(" "));
      font->KnownSizeOfHyphen = measurer.TextExtent("-");
    }
    if (font->TmHeight == 0) {
      THtmlFontMetrics metrics = measurer.TextMetrics();
      font->TmHeight = metrics.Height > 0 ? metrics.Height : 1;
      font->TmAscent = metrics.Ascent;
      font->TmDescent = metrics.Descent;
    }
  }
}

void TIpHtmlFontState::SelectOnTarget() {
  if (canvas_font_ == font_) return;
  document_.Target->SetFont(font_->FontName, font_->FontSize, font_->FontStyle);
  canvas_font_ = font_;
}

THtmlSize TIpHtmlFontState::WordExtent(TIpHtmlElement& element) {
  if (element.MeasuredFont != font_) {
    if (const THtmlSize* known = font_->WordExtents.Find(element.Text)) {
      element.Extent = *known;
    } else {
      SelectOnTarget();
      element.Extent = document_.Target->TextExtent(NbspToSpace(element.Text));
      font_->WordExtents.Add(element.Text, element.Extent);
    }
    element.MeasuredFont = font_;
  }
  return element.Extent;
}

// ---- Minimum and maximum width ----

void TIpHtmlNodeBlock::PrepareQueue(const TIpHtmlProps& props) {
  if (!props.AIsEqualTo(*Props) || props_stale_) {
    props_stale_ = false;
    // Lines laid out with other properties cannot just be moved.
    laid_out_ = false;
    // The content refers to the block's own copy, which lives as long as the block.
    Props->Assign(props);
    // A BASEFONT reaches what follows it in this block.
    TIpHtmlBaseFontScope base_font(*Owner, std::nullopt);
    TIpHtmlNodeMulti::SetProps(*Props);
  }
  if (ElementQueue.empty()) Enqueue();
}

void TIpHtmlNodeBlock::CalcMinMaxWidth(const TIpHtmlProps& props, int32_t& min, int32_t& max) {
  if (props.AIsEqualTo(*Props) && MinWidth != -1 && MaxWidth != -1) {
    min = MinWidth;
    max = MaxWidth;
    return;
  }
  PrepareQueue(props);
  ComputeMinMaxWidth(min, max);
  MinWidth = min;
  MaxWidth = max;
}

void TIpHtmlNodeBlock::ComputeMinMaxWidth(int32_t& min_out, int32_t& max_out) {
  int64_t min = 0, max = 0;
  size_t count = CountWithoutTrailingBlanks(ElementQueue);
  TIpHtmlFontState fonts(*Owner);
  fonts.Apply(Props);
  int64_t line_width = 0, line_indent = 0, run = 0;
  int32_t level = 0;
  int64_t indent_width = 0;
  for (size_t i = 0; i < count; ++i) {
    TIpHtmlElement& e = *ElementQueue[i];
    fonts.Apply(e.Props);
    int64_t m = 0, w = 0;
    switch (e.Kind) {
      case Kind::ekWord:
        if (e.BlankCount > 0) {
          run = int64_t{e.BlankCount} * fonts.SpaceWidth();
          m = w = run;
        } else {
          w = fonts.WordExtent(e).cx;
          run += w;
          m = run;
        }
        break;
      case Kind::ekObject: {
        int32_t object_min = 0, object_max = 0;
        if (TIpHtmlNodeAlignInline* object = TIpHtmlNode::AsAlignInline(e.Owner)) object->CalcMinMaxWidth(object_min, object_max);
        m = object_min;
        w = object_max;
        run = 0;
        fonts.Forget();
        break;
      }
      case Kind::ekIndent:
        ++level;
        indent_width = int64_t{StdIndent} * level;
        line_indent = std::max(line_indent, indent_width);
        break;
      case Kind::ekOutdent:
        if (level > 0) {
          --level;
          indent_width = int64_t{StdIndent} * level;
        }
        break;
      case Kind::ekSoftHyphen:
        w = fonts.HyphenWidth();
        m = run + w;
        break;
      default:  // breaks and clears end the line
        max = std::max(max, line_indent + line_width);
        line_width = line_indent = run = 0;
        continue;
    }
    min = std::max(min, m + indent_width);
    line_width += w;
    if (HasTrailingBlank(e) && i + 1 < count) {
      run = fonts.SpaceWidth();
      min = std::max(min, run + indent_width);
      line_width += run;
    }
  }
  max = std::max(max, line_indent + line_width);
  min_out = Clamp32(min);
  max_out = Clamp32(max);
}

// ---- Height and layout ----

int32_t TIpHtmlNodeBlock::GetHeight(const TIpHtmlProps& props, int32_t width) {
  if (width != LastHeightWidth || LastHeight == 0) {
    Layout(props, {0, 0, width, INT32_MAX});
    LastHeightWidth = width;
    LastHeight = PageRect.bottom;
  }
  return LastHeight;
}

void TIpHtmlNodeBlock::Layout(const TIpHtmlProps& props, const THtmlRect& target) {
  if (laid_out_ && target == PageRect && props.AIsEqualTo(*Props)) return;
  PrepareQueue(props);
  // Lines depend on the width and start at the top; the height given does not matter, so
  // at the same width the laid-out block moves (a table cell is laid out once to measure
  // it and then placed).
  if (laid_out_ && target.Width() == PageRect.Width()) {
    MoveBy(target.left - PageRect.left, target.top - PageRect.top);
    return;
  }
  LayoutQueue(target);
  laid_out_ = true;
}

void TIpHtmlNodeBlock::InvalidateLayout() { laid_out_ = false; }

void TIpHtmlNodeBlock::MoveBy(int32_t dx, int32_t dy) {
  int32_t height = PageRect.Height();
  PageRect.left += dx;
  PageRect.right += dx;
  PageRect.top += dy;
  PageRect.bottom = PageRect.top + height;
  auto moved = [&](THtmlRect box) {
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
    return box;
  };
  for (TIpHtmlElement* e : ElementQueue) {
    // A blank beside its word moves with the word's box.
    THtmlRect blank_box = e->TrailingBlank == TIpHtmlTrailingBlank::tbApart ? Owner->TrailingBlankBox(*e) : THtmlRect{};
    if (e->Box.bottom != 0) {
      // Only an object hands its box on.
      if (e->Kind == Kind::ekObject) {
        Owner->SetElementBox(*e, moved(e->Box));
      } else {
        e->Box = moved(e->Box);
      }
    }
    if (blank_box.bottom != 0) Owner->SetTrailingBlankBox(*e, moved(blank_box));
  }
  if (!marks_) return;
  for (auto& hyphen : marks_->hyphen_boxes) hyphen.second = moved(hyphen.second);
  for (PaintStop& stop : marks_->stops) stop.top = Clamp32(int64_t{stop.top} + dy);
}

size_t TIpHtmlNodeBlock::PaintEnd(int32_t bottom) const {
  if (!marks_) return ElementQueue.size();
  const std::vector<PaintStop>& stops = marks_->stops;
  auto below = std::partition_point(stops.begin(), stops.end(), [&](const PaintStop& stop) { return stop.top < bottom; });
  if (below == stops.end()) return ElementQueue.size();
  return below == stops.begin() ? 0 : std::prev(below)->last + 1;
}

namespace {

struct LineEntry {
  TIpHtmlElement* element;
  size_t queue_index;
  int32_t base_offset, ascent_offset, width, height;
  int32_t hyphen_width;
  int32_t descent;
  TIpHtmlVAlign3 valign;
  bool blank;  // the element's trailing blank, not the element
};

// A float waiting for its place, with its position in the queue.
struct QueuedFloat {
  TIpHtmlElement* element;
  size_t queue_index;
};

// Floats in queue order: taken from the front, and from the back when a line wraps back.
class FloatQueue {
 public:
  bool empty() const { return head_ == entries_.size(); }
  void push_back(QueuedFloat entry) { entries_.push_back(entry); }
  const QueuedFloat& front() const { return entries_[head_]; }
  const QueuedFloat& back() const { return entries_.back(); }
  void pop_front() {
    if (++head_ == entries_.size()) clear();
  }
  void pop_back() { entries_.pop_back(); }
  void clear() {
    entries_.clear();
    head_ = 0;
  }

 private:
  std::vector<QueuedFloat> entries_;
  size_t head_ = 0;
};

struct Band {
  int32_t width = 0, height = 0;
  void End() { width = height = 0; }
};

// The working lists of one block's layout. A table cell's layout runs inside its table's
// block layout, so each nesting level has its own; they are kept for the next layout and
// a large page no longer makes and frees them for every cell.
struct LayoutScratch {
  std::vector<LineEntry> line;
  FloatQueue left_floats, right_floats;
};

class ScratchLease {
 public:
  ScratchLease() {
    if (depth_ == pool_.size()) pool_.push_back(std::make_unique<LayoutScratch>());
    scratch_ = pool_[depth_++].get();
    scratch_->line.clear();
    scratch_->left_floats.clear();
    scratch_->right_floats.clear();
  }
  ~ScratchLease() {
    --depth_;
    // A block of very long lines gives its room back.
    if (scratch_->line.capacity() > kKeptEntries) std::vector<LineEntry>().swap(scratch_->line);
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  LayoutScratch& operator*() const { return *scratch_; }

 private:
  static constexpr size_t kKeptEntries = 4096;
  static thread_local std::vector<std::unique_ptr<LayoutScratch>> pool_;
  static thread_local size_t depth_;
  LayoutScratch* scratch_;
};

thread_local std::vector<std::unique_ptr<LayoutScratch>> ScratchLease::pool_;
thread_local size_t ScratchLease::depth_ = 0;

}  // namespace

void TIpHtmlNodeBlock::LayoutQueue(const THtmlRect& r) {
  PageRect = r;
  marks_.reset();
  TIpHtml& doc = *Owner;
  // Trailing blanks take no room.
  size_t count = CountWithoutTrailingBlanks(ElementQueue);
  for (size_t k = count; k < ElementQueue.size(); ++k) doc.SetElementBox(*ElementQueue[k], {});
  if (count > 0) doc.SetTrailingBlankBox(*ElementQueue[count - 1], {});
  if (count == 0) {
    PageRect.bottom = r.top;
    return;
  }
  TIpHtmlFontState fonts(doc);
  fonts.Apply(Props);
  const int64_t block_width = int64_t{r.right} - r.left;
  int64_t y = r.top;
  Band left_band, right_band;
  int64_t indent = 0;
  int pending_indents = 0, pending_outdents = 0, pending_clear = 0;
  ScratchLease scratch;
  // Floats waiting to be placed, in queue order.
  FloatQueue& left_floats = (*scratch).left_floats;
  FloatQueue& right_floats = (*scratch).right_floats;
  // The top of each line and float with its last place in the queue: where painting a
  // top-level block may stop. A float can lie below text that follows it, and a box below
  // the top of its line.
  const bool top_level = ParentBlock() == nullptr;
  std::vector<PaintStop> tops;

  // The place in the queue: element i, or its trailing blank.
  size_t i = 0;
  bool blank = false;
  auto next = [&] {
    if (!blank && i + 1 < count && HasTrailingBlank(*ElementQueue[i])) {
      blank = true;
    } else {
      blank = false;
      ++i;
    }
  };
  while (i < count) {
    TIpHtmlElement& e = *ElementQueue[i];
    auto* object = e.Kind == Kind::ekObject ? TIpHtmlNode::AsAlignInline(e.Owner) : nullptr;
    if (object == nullptr) break;
    if (object->Align() == TIpHtmlImageAlign::hiaLeft) {
      left_floats.push_back({&e, i});
    } else if (object->Align() == TIpHtmlImageAlign::hiaRight) {
      right_floats.push_back({&e, i});
    } else {
      break;
    }
    ++i;
  }

  auto place_floats = [&](int64_t at) {
    auto place = [&](FloatQueue& queue, Band& band, bool left) {
      if (band.height != 0) return;
      while (!queue.empty()) {
        TIpHtmlElement& f = *queue.front().element;
        auto* node = static_cast<TIpHtmlNodeAlignInline*>(f.Owner);
        THtmlSize size = node->GetDimensions(Clamp32(block_width));
        if (block_width - left_band.width - right_band.width - size.cx - indent < 0 &&
            (left_band.width != 0 || right_band.width != 0)) {
          return;  // waits for room
        }
        THtmlRect box;
        if (left) {
          box.left = Clamp32(int64_t{r.left} + left_band.width);
          box.right = Clamp32(int64_t{box.left} + size.cx);
        } else {
          box.right = Clamp32(int64_t{r.right} - right_band.width);
          box.left = Clamp32(int64_t{box.right} - size.cx);
        }
        box.top = Clamp32(at);
        box.bottom = Clamp32(at + size.cy);
        doc.SetElementBox(f, box);
        if (top_level) tops.push_back({queue.front().queue_index, box.top});
        // A float of no height has no line beside it to narrow.
        if (size.cy > 0) {
          band.width = Clamp32(int64_t{band.width} + size.cx);
          band.height = std::max(band.height, size.cy);
        }
        queue.pop_front();
      }
    };
    place(left_floats, left_band, true);
    place(right_floats, right_band, false);
  };
  place_floats(y);

  bool paragraph_start = true;  // block start, or after a hard break or clear
  bool after_break = true;      // nothing placed on the line since a wrap, a break or the block start
  bool soft_or_wrap = false;    // the line follows an automatic wrap or a soft break
  bool after_wrap = false;
  std::vector<LineEntry>& line = (*scratch).line;

  while (i < count) {
    // Line start: indents, floats, room.
    if (pending_indents > pending_outdents) {
      int64_t more = int64_t{StdIndent} * (pending_indents - pending_outdents);
      if (block_width - left_band.width - right_band.width > indent) indent += more;
    } else if (pending_outdents > pending_indents) {
      indent = std::max<int64_t>(0, indent - int64_t{StdIndent} * (pending_outdents - pending_indents));
    }
    pending_indents = pending_outdents = 0;
    place_floats(y);
    const int64_t avail = block_width - left_band.width - right_band.width - indent;
    const int64_t x0 = int64_t{r.left} + left_band.width + indent;
    int64_t x = x0, remaining = avail, line_width = 0;
    int32_t line_ascent = 0, line_descent = 0, line_height = 0;
    TIpHtmlAlign line_align = fonts.Alignment;
    bool center_line = false;
    bool skip_blanks = soft_or_wrap || (paragraph_start && (!fonts.Preformatted || indent > 0));
    int last_opportunity = -1;
    bool line_has_width = false;  // an entry of the line takes room
    // Nothing placed yet but leading blanks; and the line's lead: what comes before its first
    // word, object or soft hyphen (indent and outdent boxes only move it).
    bool at_start = true, in_lead = true;
    // The soft hyphen placed last while it still takes its width: it shows only when the
    // line ends behind it.
    size_t taken_hyphen = SIZE_MAX;
    // The fonts in force after the last break opportunity: where a wrap back to it goes on.
    TIpHtmlFontState::Saved opportunity_fonts = fonts.Save();
    enum class End { Queue, Wrap, Soft, Hard, Clear, Float } end = End::Queue;
    line.clear();

    for (; i < count; next()) {
      TIpHtmlElement& e = *ElementQueue[i];
      if (!blank) fonts.Apply(e.Props);
      int32_t w = 0, h = 0, ascent = 0, descent = 0, hyphen = 0;
      bool opportunity = false;
      bool content = false;
      switch (blank ? Kind::ekWord : e.Kind) {
        case Kind::ekWord:
          if (blank || e.BlankCount > 0) {
            opportunity = true;
            if (in_lead && skip_blanks) {
              // A leading blank takes no room at all: a line of blanks is no line.
              line.push_back({&e, i, fonts.FontBaseline, fonts.FontBaseline, 0, 0, 0, 0, fonts.VAlignment, blank});
              last_opportunity = static_cast<int>(line.size()) - 1;
              opportunity_fonts = fonts.Save();
              continue;
            }
            w = Clamp32(int64_t{blank ? 1 : e.BlankCount} * fonts.SpaceWidth());
            h = fonts.SpaceHeight();
          } else {
            THtmlSize size = fonts.WordExtent(e);
            w = size.cx;
            h = size.cy;
            content = true;
          }
          ascent = fonts.Ascent();
          descent = fonts.Descent();
          break;
        case Kind::ekObject: {
          TIpHtmlNodeAlignInline* node = TIpHtmlNode::AsAlignInline(e.Owner);
          if (node == nullptr) break;
          TIpHtmlImageAlign align = node->Align();
          if (align == TIpHtmlImageAlign::hiaLeft || align == TIpHtmlImageAlign::hiaRight) {
            (align == TIpHtmlImageAlign::hiaLeft ? left_floats : right_floats).push_back({&e, i});
            if (at_start) {
              ++i;
              end = End::Float;
              goto line_done;
            }
            continue;
          }
          THtmlSize size = node->GetDimensions(Clamp32(avail));
          w = size.cx;
          h = size.cy;
          switch (align) {
            case TIpHtmlImageAlign::hiaTop: ascent = -1; descent = h; break;
            case TIpHtmlImageAlign::hiaMiddle: ascent = h / 2; descent = h / 2; break;
            case TIpHtmlImageAlign::hiaCenter:
              ascent = line_ascent;
              descent = h - line_ascent;
              center_line = true;
              break;
            default: ascent = h; descent = 0; break;
          }
          opportunity = true;
          content = true;
          fonts.Forget();
          break;
        }
        case Kind::ekSoftBreak:
          ++i;
          end = End::Soft;
          goto line_done;
        case Kind::ekHardBreak:
          ++i;
          end = End::Hard;
          goto line_done;
        case Kind::ekClearLeft:
        case Kind::ekClearRight:
        case Kind::ekClearBoth:
          pending_clear = e.Kind == Kind::ekClearLeft ? 1 : e.Kind == Kind::ekClearRight ? 2 : 3;
          ++i;
          end = End::Clear;
          goto line_done;
        case Kind::ekIndent: {
          int64_t from = x - r.left;
          int64_t next = (from / StdIndent + 1) * StdIndent;
          w = Clamp32(std::min<int64_t>(next - from, std::max<int64_t>(remaining, 0)));
          ascent = 1;
          h = 1;
          ++pending_indents;
          opportunity = true;
          break;
        }
        case Kind::ekOutdent:
          ascent = 1;
          h = 1;
          ++pending_outdents;
          opportunity = true;
          break;
        case Kind::ekSoftHyphen:
          w = hyphen = fonts.HyphenWidth();
          h = fonts.SpaceHeight();
          ascent = fonts.Ascent();
          descent = fonts.Descent();
          opportunity = true;
          break;
      }
      if (w > remaining) {
        bool band_active = left_band.height > 0 || right_band.height > 0;
        if (line_has_width || band_active) {
          end = End::Wrap;
          goto line_done;
        }
        // Alone on its line and too wide: it overflows.
      }
      line_ascent = std::max(line_ascent, ascent);
      line_descent = std::max(line_descent, descent);
      line_height = std::max({line_height, h, ascent + descent});
      remaining -= w;
      line_width += w;
      if (taken_hyphen != SIZE_MAX) {
        int32_t& taken = line[taken_hyphen].width;
        x -= taken;
        remaining += taken;
        line_width -= taken;
        taken = 0;
        taken_hyphen = SIZE_MAX;
      }
      line.push_back({&e, i, fonts.FontBaseline, ascent + fonts.FontBaseline, w, h, hyphen, descent, fonts.VAlignment, blank});
      if (!blank && e.Kind == Kind::ekSoftHyphen) taken_hyphen = line.size() - 1;
      at_start = false;
      after_break = false;
      if (blank || (e.Kind != Kind::ekIndent && e.Kind != Kind::ekOutdent)) in_lead = false;
      if (w > 0) line_has_width = true;
      x += w;
      if (opportunity) {
        last_opportunity = static_cast<int>(line.size()) - 1;
        opportunity_fonts = fonts.Save();
      }
      if (content || e.Kind == Kind::ekSoftHyphen) after_wrap = false;
    }
  line_done:
    if (end == End::Wrap && last_opportunity >= 0 && last_opportunity + 1 < static_cast<int>(line.size())) {
      // The line ends at its last break opportunity; what follows starts the next line,
      // with the fonts in force there, and the floats met after it are met again.
      i = line[static_cast<size_t>(last_opportunity) + 1].queue_index;
      blank = line[static_cast<size_t>(last_opportunity) + 1].blank;
      line.resize(static_cast<size_t>(last_opportunity) + 1);
      fonts.Restore(opportunity_fonts);
      // A soft hyphen that now ends the line takes its width again.
      if (line.back().element->Kind == Kind::ekSoftHyphen && !line.back().blank) line.back().width = line.back().hyphen_width;
      for (FloatQueue* queue : {&left_floats, &right_floats}) {
        while (!queue->empty() && queue->back().queue_index >= i) queue->pop_back();
      }
      line_width = 0;
      line_ascent = line_descent = line_height = 0;
      for (const LineEntry& entry : line) {
        line_width += entry.width;
        line_ascent = std::max(line_ascent, entry.ascent_offset - entry.base_offset);
        line_descent = std::max(line_descent, std::max(entry.descent, 0));
        line_height = std::max({line_height, entry.height, entry.ascent_offset - entry.base_offset + entry.descent});
      }
      line_height = std::max(line_height, line_ascent + line_descent);
    }
    // Only a soft hyphen that ends a wrapped line keeps its width; a blank that ends one
    // gives its width back. A soft hyphen before the last entry gave its width back when the
    // next one was placed.
    if (!line.empty()) {
      LineEntry& entry = line.back();
      if (entry.element->Kind == Kind::ekSoftHyphen && end != End::Wrap) {
        line_width -= entry.width;
        entry.width = 0;
      }
      if (end == End::Wrap && (entry.blank || IsBlank(*entry.element))) {
        line_width -= entry.width;
        entry.width = 0;
      }
    }
    // A break line without ascent yet (empty, or holding only boxes that hang from its top)
    // is a font line high; a soft break directly after a wrap or a break adds no line.
    if (line_ascent == 0 && (end == End::Hard || end == End::Clear || (end == End::Soft && !after_break))) {
      line_ascent = fonts.Ascent();
      line_descent = after_wrap ? 0 : std::max(line_descent, fonts.Descent());
      line_height = std::max(line_height, line_ascent + line_descent);
    } else if (after_wrap && (end == End::Soft || end == End::Hard || end == End::Clear) && line_width == 0) {
      line_descent = 0;
    }
    // Horizontal alignment.
    if (center_line) line_align = TIpHtmlAlign::haCenter;
    line_align = fonts.Alignment == TIpHtmlAlign::haDefault ? line_align : fonts.Alignment;
    if (center_line) line_align = TIpHtmlAlign::haCenter;
    int64_t offset = 0;
    if (line_align == TIpHtmlAlign::haCenter || line_align == TIpHtmlAlign::haChar) {
      offset = std::max<int64_t>(0, (avail - line_width) / 2);
    } else if (line_align == TIpHtmlAlign::haRight) {
      offset = std::max<int64_t>(0, avail - line_width);
    }
    // A justified line that wrapped spreads its spare room over the gaps after its first
    // box; the last line of a paragraph stays at the left.
    int64_t spread = 0, spread_step = 0, spread_rest = 0;
    const int64_t gaps = static_cast<int64_t>(line.size()) - 2;
    if (line_align == TIpHtmlAlign::haJustify && end == End::Wrap && gaps >= 1 && avail > line_width) {
      spread_step = (avail - line_width) / gaps;
      spread_rest = (avail - line_width) % gaps;
    }
    const bool spreading = spread_step > 0 || spread_rest > 0;
    int64_t line_x = x0;
    int64_t line_top = INT64_MAX;
    for (size_t k = 0; k < line.size(); ++k) {
      LineEntry& entry = line[k];
      if (spreading && k >= 1 && static_cast<int64_t>(k) <= gaps) {
        spread += spread_step + (static_cast<int64_t>(k) <= spread_rest ? 1 : 0);
      }
      // Nothing to show for an entry of no width: an object of no width takes its height in
      // the line only.
      THtmlRect box;
      if (entry.width != 0) {
        int64_t left = line_x + offset + spread;
        line_x += entry.width;
        int64_t top;
        switch (entry.valign) {
          case TIpHtmlVAlign3::hva3Top: top = y; break;
          case TIpHtmlVAlign3::hva3Middle: top = y + (line_height - entry.height) / 2; break;
          case TIpHtmlVAlign3::hva3Bottom: top = y + line_height - entry.height; break;
          default: top = entry.ascent_offset >= 0 ? y + line_ascent - entry.ascent_offset : y; break;
        }
        box = {Clamp32(left), Clamp32(top), Clamp32(left + entry.width), Clamp32(top + entry.height)};
        line_top = std::min(line_top, top);
      }
      if (entry.blank) {
        doc.SetTrailingBlankBox(*entry.element, box);
      } else if (entry.element->Kind == Kind::ekSoftHyphen) {
        if (!box.IsZero()) Marks().hyphen_boxes.push_back({entry.queue_index, box});
      } else if (entry.element->Kind == Kind::ekIndent || entry.element->Kind == Kind::ekOutdent) {
        // One record stands for every indent of the document: it keeps no box, or a
        // selection would meet each of them where the last one lies.
      } else {
        doc.SetElementBox(*entry.element, box);
      }
    }
    if (top_level && line_top != INT64_MAX) tops.push_back({line.back().queue_index, Clamp32(line_top)});
    bool placed_nothing = line_width == 0 && line_height == 0 && line.empty();
    if (end == End::Queue) {
      // The block's last line: below it and below the floats beside it. A line whose tallest
      // ascent and descent come from different boxes reaches below its height: the block
      // ends below that too, as every other line does.
      y += std::max({int64_t{line_height}, int64_t{line_ascent} + line_descent, int64_t{left_band.height},
                     int64_t{right_band.height}});
      left_band.End();
      right_band.End();
      break;
    }
    int64_t advance = int64_t{line_ascent} + line_descent;
    if (end == End::Wrap && placed_nothing) {
      // Nothing fitted beside the floats: the line moves below them.
      advance = std::max(left_band.height, right_band.height);
      left_band.End();
      right_band.End();
    }
    y += advance;
    for (Band* band : {&left_band, &right_band}) {
      if (band->height == 0) continue;
      band->height = Clamp32(band->height - advance);
      if (band->height <= 0) band->End();
    }
    if (pending_clear != 0) {
      if (pending_clear == 1) {
        y += left_band.height;
        left_band.End();
      } else if (pending_clear == 2) {
        y += right_band.height;
        right_band.End();
      } else {
        y += std::max(left_band.height, right_band.height);
        left_band.End();
        right_band.End();
      }
      pending_clear = 0;
    }
    if (end == End::Wrap || (end == End::Soft && line_width > 0)) after_wrap = true;
    // A line ended so that a float is placed at once goes on as it began.
    if (end != End::Float) {
      after_break = true;
      paragraph_start = end == End::Hard || end == End::Clear;
      soft_or_wrap = end == End::Wrap || end == End::Soft;
    }
  }
  // The floats still waiting go below the text, a row below the other where they do not
  // fit side by side.
  do {
    y += std::max(left_band.height, right_band.height);
    left_band.End();
    right_band.End();
    place_floats(y);
  } while (left_band.height != 0 || right_band.height != 0 || !left_floats.empty() || !right_floats.empty());
  PageRect.bottom = Clamp32(y);
  if (top_level) SetPaintStops(tops);
}

void TIpHtmlNodeBlock::SetPaintStops(std::vector<PaintStop>& tops) {
  // Floats come out of queue order; each place keeps the lowest top found behind it.
  auto by_place = [](const PaintStop& a, const PaintStop& b) { return a.last < b.last; };
  if (!std::is_sorted(tops.begin(), tops.end(), by_place)) std::stable_sort(tops.begin(), tops.end(), by_place);
  std::vector<PaintStop> stops;
  int32_t lowest = INT32_MAX;
  for (auto stop = tops.rbegin(); stop != tops.rend(); ++stop) {
    if (stop->top >= lowest) continue;
    lowest = stop->top;
    if (!stops.empty() && stops.back().last == stop->last) stops.pop_back();
    stops.push_back({stop->last, lowest});
  }
  // The layout has just made the marks anew: nothing to keep where no line was laid out.
  if (stops.empty()) return;
  std::reverse(stops.begin(), stops.end());
  stops.shrink_to_fit();
  Marks().stops = std::move(stops);
}

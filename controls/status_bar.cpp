/*
 * Runs a Windows status bar whose panels draw themselves as text, lock-key states, clocks, glyphs
 * or gauges. A panel's setters store the value and tell the bar, which repaints that part or, when
 * widths or order change, sends the whole layout to the system control again. The control hands
 * each panel's pointer back in its draw requests, and these go through PaintPanel to the panel's
 * Draw. Clocks and moving gauges share one timer, which lives while some enabled panel needs it.
 * Until the window exists changes are just stored; InitializeWnd and Loaded then apply them and
 * fit the widths.
 */
#include "status_bar.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "controls/lock_key_monitor.h"
#include "framework/actions.h"
#include "framework/canvas.h"
#include "framework/checked.h"
#include "framework/hint.h"
#include "framework/strings.h"
#include "framework/timer.h"

namespace {

// Width in pixels of the gsIndeterminate2 block. It is both the number of blended columns and the
// extent used to turn the block at the right edge.
constexpr int kGaugePictureWidth = 100;
// Side in pixels of the corner square that PaintSizeGrip fills before it draws the ridges.
constexpr int kSizeGrip = 15;

// Indexed by the enum's numeric value in PanelTypeName, so the order here must follow the order of
// TdfsStatusPanelType.
const char* const kPanelTypeNames[] = {"sptNormal",   "sptCapsLock",     "sptNumLock",      "sptScrollLock",
                                       "sptDate",     "sptTime",         "sptDateTime",     "sptTimeDate",
                                       "sptEllipsisText", "sptEllipsisPath", "sptGlyph",   "sptGauge",
                                       "sptOwnerDraw"};

bool IsClockType(TdfsStatusPanelType type) {
  // A range test: it holds as long as the clock types stay next to each other in the enum, from
  // sptDate to sptTimeDate.
  return type >= TdfsStatusPanelType::sptDate && type <= TdfsStatusPanelType::sptTimeDate;
}

bool IsEllipsisType(TdfsStatusPanelType type) {
  return type == TdfsStatusPanelType::sptEllipsisText || type == TdfsStatusPanelType::sptEllipsisPath;
}

// Each channel of `from` moved the fraction `t` (0..1) towards `to`.
COLORREF Blend(COLORREF from, COLORREF to, double t) {
  // Rounds to the nearest value: from 0 to 255 at t = 0.5 gives 127.5, stored as 128. With t in
  // 0..1 the result stays between a and b, so the cast to BYTE loses nothing.
  auto channel = [t](int a, int b) { return static_cast<BYTE>(std::lround(a + (b - a) * t)); };
  return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
             channel(GetBValue(from), GetBValue(to)));
}

// The system bar's drawing flags for a bevel.
WPARAM BevelFlags(TStatusPanelBevel bevel) {
  // The final 0 is the system's default look, a sunken border.
  return bevel == TStatusPanelBevel::pbNone     ? SBT_NOBORDERS
         : bevel == TStatusPanelBevel::pbRaised ? SBT_POPOUT
                                                : 0;
}

}  // namespace

std::string PanelTypeName(TdfsStatusPanelType type) { return kPanelTypeNames[static_cast<int>(type)]; }

// ---- TdfsGaugeAttrs ------------------------------------------------------------------

void TdfsGaugeAttrs::SetStyle(TdfsGaugeStyle style) {
  if (style == style_) return;
  style_ = style;
  // The new style starts at the left edge. The timer is looked at next, because a percent gauge
  // needs none while the moving styles do.
  panel_.RestartGauge();
  panel_.bar_.UpdateTimer();
  panel_.Invalidate();
}
void TdfsGaugeAttrs::SetPosition(int position) {
  // Clamped before the comparison, so setting 150 on a gauge already at 100 counts as no change
  // and repaints nothing.
  position = std::clamp(position, 0, 100);
  if (position == position_) return;
  position_ = position;
  panel_.Invalidate();
}
void TdfsGaugeAttrs::SetSpeed(int speed) {
  // A speed below 1 is ignored, not raised to 1; a step of 0 would leave a moving gauge standing
  // still.
  if (speed < 1 || speed == speed_) return;
  speed_ = speed;
  // Keeps the direction of travel: a gauge moving left by 3 that gets speed 5 goes on with -5.
  panel_.gauge_step_ = panel_.gauge_step_ < 0 ? -speed : speed;
}
void TdfsGaugeAttrs::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  // The cached block was blended towards the old colour; without it the next draw builds a new
  // one.
  panel_.gauge_picture_.reset();
  panel_.Invalidate();
}
void TdfsGaugeAttrs::SetTextColor(TColor color) {
  if (color == text_color_) return;
  text_color_ = color;
  panel_.Invalidate();
}
void TdfsGaugeAttrs::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TdfsGaugeAttrs*>(&source)) {
    // These three can be copied directly, since the Invalidate below repaints for them. Colour and
    // style go through their setters, which drop the cached picture and update the timer.
    position_ = other->position_;
    speed_ = other->speed_;
    text_color_ = other->text_color_;
    SetColor(other->color_);
    SetStyle(other->style_);
    panel_.Invalidate();
    return;
  }
  TPersistent::Assign(source);
}

// ---- TdfsStatusPanel -----------------------------------------------------------------

TdfsStatusPanel::TdfsStatusPanel(TdfsStatusBar& bar) : bar_(bar), gauge_(*this) {
  glyph_.OnChange = TNotifyEvent(this, &TdfsStatusPanel::GlyphChanged);
}

// The bar must let go of this panel's lock-key registration before the panel is gone.
TdfsStatusPanel::~TdfsStatusPanel() { bar_.DeregisterLock(this); }

// Found by a linear search; -1 when the panel is not in the bar's list, as while it is being
// constructed.
int TdfsStatusPanel::Index() const { return bar_.Panels().IndexOf(this); }

void TdfsStatusPanel::SetIndex(int index) {
  auto& panels = bar_.panels_.panels_;
  int current = Index();
  // A panel outside the list returns here without an error, before the new index is checked.
  if (current < 0 || index == current) return;
  if (index < 0 || index >= static_cast<int>(panels.size())) {
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  }
  // Ownership is taken out first, so that erase removes an empty pointer and does not destroy the
  // panel. The index is the final position: moving A in A B C to 2 leaves B C after the erase and
  // gives B C A.
  std::unique_ptr<TdfsStatusPanel> self = std::move(panels[static_cast<size_t>(current)]);
  panels.erase(panels.begin() + current);
  panels.insert(panels.begin() + index, std::move(self));
  bar_.PanelsChanged();
}

std::string TdfsStatusPanel::GetDisplayName() const {
  // Types whose text is the user's own show that text; the others show their type name. An empty
  // text falls back to the class name.
  std::string name = type_ == TdfsStatusPanelType::sptNormal || IsEllipsisType(type_) ? text_ : PanelTypeName(type_);
  return name.empty() ? ClassName() : name;
}

// A panel counts as enabled when both it and the bar are, so disabling the bar also stops clocks
// and gauges.
bool TdfsStatusPanel::Enabled() const { return enabled_ && bar_.Enabled(); }

bool TdfsStatusPanel::IsLockPanel() const {
  return type_ == TdfsStatusPanelType::sptCapsLock || type_ == TdfsStatusPanelType::sptNumLock ||
         type_ == TdfsStatusPanelType::sptScrollLock;
}

int TdfsStatusPanel::LockKey() const {
  // Types other than the lock types fall through to VK_CAPITAL, so the result has a meaning just
  // where IsLockPanel() is true.
  return type_ == TdfsStatusPanelType::sptNumLock      ? VK_NUMLOCK
         : type_ == TdfsStatusPanelType::sptScrollLock ? VK_SCROLL
                                                       : VK_CAPITAL;
}

bool TdfsStatusPanel::KeyToggled() const {
  // With the library mechanism the state was stored earlier in lock_state_; otherwise Windows is
  // asked, and the low bit of GetKeyState tells whether the key is toggled on.
  if (lock_mechanism_ == LockMechanism::kLibrary) return lock_state_;
  return (::GetKeyState(LockKey()) & 1) != 0;
}

bool TdfsStatusPanel::IndeterminateGauge() const {
  return type_ == TdfsStatusPanelType::sptGauge && gauge_.Style() != TdfsGaugeStyle::gsPercent;
}

// The one test for needing the timer: UpdateTimer, TimerTick and TimerRegistrations all go by it,
// so they agree on which panels take part.
bool TdfsStatusPanel::UsesTimer() const { return Enabled() && (IsClockType(type_) || IndeterminateGauge()); }

void TdfsStatusPanel::RestartGauge() {
  // Drawing adds the step before it paints, so the first picture after a restart stands one step
  // from the left.
  gauge_offset_ = 0;
  gauge_step_ = gauge_.Speed();
}

void TdfsStatusPanel::Invalidate() {
  if (Index() >= 0) bar_.PanelChanged(this);
}

void TdfsStatusPanel::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
  // Does nothing unless AutoFit is on; then the new text may change the width and with it the
  // edges of the parts to the right.
  FitWidth();
}

void TdfsStatusPanel::SetWidth(int width) {
  // A panel that fits its own width refuses one from outside, except while the bar is loading;
  // Loaded then fits it again. Negative widths are stored as 0.
  const bool takes_width = !(auto_fit_ && !bar_.IsLoading()) && width != width_;
  if (takes_width) width_ = std::max(width, 0);
  // An indeterminate gauge starts over from the left whenever its width is set.
  if (IndeterminateGauge()) {
    RestartGauge();
    Invalidate();
  }
  if (takes_width) bar_.PanelsChanged();
}

void TdfsStatusPanel::SetAutoFit(bool value) {
  if (value == auto_fit_) return;
  auto_fit_ = value;
  // Switching AutoFit off leaves the last fitted width in place, since FitWidth returns at once.
  FitWidth();
}

void TdfsStatusPanel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TdfsStatusPanel::SetBevel(TStatusPanelBevel bevel) {
  if (bevel == bevel_) return;
  bevel_ = bevel;
  Invalidate();
}

void TdfsStatusPanel::SetBiDiMode(TBiDiMode mode) {
  if (mode == bidi_mode_) return;
  bidi_mode_ = mode;
  // Choosing a mode explicitly ends the following of the parent's mode.
  parent_bidi_mode_ = false;
  Invalidate();
}

void TdfsStatusPanel::SetParentBiDiMode(bool value) {
  if (value == parent_bidi_mode_) return;
  parent_bidi_mode_ = value;
  Invalidate();
}

void TdfsStatusPanel::SetBorderWidth(int width) {
  if (width == border_width_) return;
  border_width_ = std::max(width, 0);
  FitWidth();
  Invalidate();
}

void TdfsStatusPanel::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  // The timer and the lock registrations depend on the enabled state, so both are worked out again
  // after it changes. A gauge that is switched off goes back to its start.
  bar_.UpdateTimer();
  bar_.UpdateLockRegistrations();
  if (!value) RestartGauge();
  Invalidate();
}

void TdfsStatusPanel::SetDateFormat(const std::string& format) {
  if (format == date_format_) return;
  date_format_ = format;
  // Shows the new format at once instead of at the next tick; for types other than clocks the call
  // returns without effect.
  UpdateDateTime();
}

void TdfsStatusPanel::SetTimeFormat(const std::string& format) {
  if (format == time_format_) return;
  time_format_ = format;
  UpdateDateTime();
}

std::string TdfsStatusPanel::Hint() const {
  std::string hint = hint_;
  // A hint of "..." stands for the panel's own text, so a text shortened by an ellipsis can be
  // read in full in its hint.
  if (IsEllipsisType(type_) && hint == "...") hint = text_;
  // The handler runs after the "..." is replaced. HasHint and Assign call Hint() too, so it also
  // runs when no hint is about to be shown.
  if (OnHintText) OnHintText(&bar_, const_cast<TdfsStatusPanel*>(this), hint);
  return hint;
}

void TdfsStatusPanel::SetPanelType(TdfsStatusPanelType type) {
  if (type == type_) return;
  // Choosing a type also sets defaults that fit it, overwriting AutoFit and for some types the
  // text, alignment or enabled state. Values that should differ from these must be set after the
  // type.
  type_ = type;
  switch (type) {
    case TdfsStatusPanelType::sptCapsLock:
      // The spaces count in the width FitWidth measures, so they pad the word on both sides.
      text_ = " CAPS ";
      auto_fit_ = true;
      break;
    case TdfsStatusPanelType::sptNumLock:
      text_ = " NUM ";
      auto_fit_ = true;
      break;
    case TdfsStatusPanelType::sptScrollLock:
      text_ = " SCROLL ";
      auto_fit_ = true;
      break;
    case TdfsStatusPanelType::sptDate:
    case TdfsStatusPanelType::sptTime:
    case TdfsStatusPanelType::sptDateTime:
    case TdfsStatusPanelType::sptTimeDate:
      auto_fit_ = false;
      UpdateDateTime();
      break;
    case TdfsStatusPanelType::sptEllipsisText:
    case TdfsStatusPanelType::sptEllipsisPath:
      auto_fit_ = false;
      // Makes Hint() return the full text; a hint that is already set is kept.
      if (hint_.empty()) hint_ = "...";
      break;
    case TdfsStatusPanelType::sptGlyph:
      auto_fit_ = true;
      break;
    case TdfsStatusPanelType::sptGauge:
      auto_fit_ = false;
      alignment_ = TAlignment::taCenter;
      if (gauge_.Style() != TdfsGaugeStyle::gsPercent) {
        // A moving gauge starts out disabled, so it does not run the timer until it is enabled. A
        // percent gauge keeps its state.
        enabled_ = false;
        RestartGauge();
      }
      break;
    default:
      auto_fit_ = false;
      break;
  }
  // These calls read the new type and enabled state, so they come after the switch.
  bar_.UpdateTimer();
  bar_.UpdateLockRegistrations();
  FitWidth();
  Invalidate();
}

void TdfsStatusPanel::UpdateDateTime() {
  if (!IsClockType(type_)) return;
  // An empty format means the program-wide setting, read again on each update, so a change there
  // shows at the next refresh.
  std::string date = date_format_.empty() ? FormatSettings().ShortDateFormat : date_format_;
  std::string time = time_format_.empty() ? FormatSettings().LongTimeFormat : time_format_;
  std::string format = type_ == TdfsStatusPanelType::sptDate       ? date
                       : type_ == TdfsStatusPanelType::sptTime     ? time
                       : type_ == TdfsStatusPanelType::sptDateTime ? date + " " + time
                                                                   : time + " " + date;
  std::string text = FormatDateTime(format, Now());
  // A clock showing hours and minutes is checked at least once a second but repaints when the
  // minute changes.
  if (text == text_) return;
  text_ = text;
  int index = Index();
  // Paints straight away instead of waiting for a paint message. The width is left alone, as clock
  // types start with AutoFit off.
  if (index >= 0 && bar_.HandleAllocated()) bar_.InvalidatePanel(index);
}

void TdfsStatusPanel::FitWidth() {
  // Without a window there is no layout to fit yet; InitializeWnd calls this again for all panels.
  if (!auto_fit_ || !bar_.HandleAllocated()) return;
  int width;
  int glyph_width = glyph_.Width();
  using checked::Add;
  using checked::Mul;
  if (type_ == TdfsStatusPanelType::sptGlyph) {
    // For a glyph 16 wide and a border of 0, the width is 16 + 0 + 4 = 20. With a text 30 wide and
    // a border of 1 it is 30 + 2 + 2 + 16 + 4 = 54.
    width = text_.empty() ? Add(Add(glyph_width, border_width_), 4)
                          : Add(Add(Add(bar_.TextWidth(text_), 2), Mul(2, border_width_)), Add(glyph_width, 4));
  } else {
    // A text 30 wide with a border of 1 gives 30 + 6 + 1 = 37.
    width = Add(Add(bar_.TextWidth(text_), 6), border_width_);
  }
  // The layout is sent again just when the width really changed, because that resets all parts of
  // the bar.
  if (width != width_) {
    width_ = width;
    bar_.PanelsChanged();
  }
  Invalidate();
}

void TdfsStatusPanel::GlyphChanged(TObject*) {
  FitWidth();
  Invalidate();
}

std::string TdfsStatusPanel::ShownText() const {
  // A gauge without text of its own shows its position, such as "40%". Drawing and the answers to
  // text requests both use this, so they agree.
  if (type_ == TdfsStatusPanelType::sptGauge && text_.empty()) return IntToStr(gauge_.Position()) + "%";
  return text_;
}

void TdfsStatusPanel::DrawText(TCanvas& canvas, RECT r, TColor color, unsigned extra_flags) {
  canvas.Font.SetColor(color);
  // DT_VCENTER works with DT_SINGLELINE; DT_NOPREFIX shows an ampersand as itself instead of
  // underlining the next letter.
  unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | extra_flags;
  // A fitted panel centres its text whatever its alignment, which shares the spare pixels between
  // both sides.
  if (auto_fit_ || alignment_ == TAlignment::taCenter) {
    flags |= DT_CENTER;
  } else if (alignment_ == TAlignment::taRightJustify) {
    flags |= DT_RIGHT;
    r.right -= 1;
  }
  canvas.DrawText(ShownText(), r, flags);
}

void TdfsStatusPanel::DrawIndeterminateGauge(TCanvas& canvas, const RECT& r, int height) {
  // The movement happens in drawing itself, so a repaint for another reason also advances the
  // gauge by a step.
  gauge_offset_ += gauge_step_;
  // The ball takes about the middle third: a height of 20 gives 20 / 3 = 6 above and below and a
  // size of 8.
  int size = height - 2 * (height / 3);
  int extent = gauge_.Style() == TdfsGaugeStyle::gsIndeterminate2 ? kGaugePictureWidth : size;
  // Touching the right edge sets the direction for the next draw: with a right edge of 100, a size
  // of 8 and speed 4, offset 92 is painted and 88 follows. The left test comes second and wins
  // when both hold, so a panel narrower than the block still sends it right again.
  if (gauge_offset_ + extent >= r.right) gauge_step_ = -gauge_.Speed();
  if (gauge_offset_ < 2) gauge_step_ = gauge_.Speed();
  if (gauge_.Style() == TdfsGaugeStyle::gsIndeterminate) {
    canvas.Brush.SetColor(gauge_.Color());
    canvas.Pen.SetColor(gauge_.Color());
    canvas.Ellipse(gauge_offset_, height / 3, gauge_offset_ + size, height / 3 + size);
    return;
  }
  // A block 100 pixels wide, each column blended from the bar's colour to the gauge's.
  int bar_height = std::max(1, bar_.Height());
  // Kept between draws, as building it takes a fill per column. A new bar height is noticed here;
  // changes of either colour drop the picture elsewhere.
  if (!gauge_picture_ || gauge_picture_->Height() != bar_height) {
    gauge_picture_ = std::make_unique<TBitmap>();
    gauge_picture_->SetSize(kGaugePictureWidth, bar_height);
    COLORREF from = ColorToRGB(bar_.Color()), to = ColorToRGB(gauge_.Color());
    for (int x = 0; x < kGaugePictureWidth; ++x) {
      TCanvas& picture = gauge_picture_->Canvas();
      // Dividing by 99 makes column 0 exactly the bar's colour and column 99 exactly the gauge's.
      picture.Brush.SetColor(static_cast<TColor>(Blend(from, to, x / double(kGaugePictureWidth - 1))));
      picture.FillRect(RECT{x, 0, x + 1, bar_height});
    }
  }
  RECT block{gauge_offset_, r.top, gauge_offset_ + kGaugePictureWidth, r.bottom};
  // The block is copied at its full width even where it passes the panel's edge; the clip keeps it
  // inside the border.
  canvas.SetClipRect(r);
  canvas.CopyRect(block, gauge_picture_->Canvas(), RECT{0, 0, kGaugePictureWidth, r.bottom - r.top});
  canvas.ResetClip();
}

void TdfsStatusPanel::Draw(HDC dc, RECT rect) {
  // With a handler the panel's own drawing is skipped entirely, and the handler gets the full
  // rectangle, before the edge is taken off.
  if (type_ == TdfsStatusPanelType::sptOwnerDraw && OnDrawPanel) {
    OnDrawPanel(&bar_, this, rect);
    return;
  }
  ::InflateRect(&rect, -1, -1);
  // The rectangle was just shrunk by one pixel on each side, which leaves the ring where
  // PaintPanel draws the bevel. A part too narrow for that comes out as 0 and is not drawn.
  int w = std::max(0L, rect.right - rect.left), h = std::max(0L, rect.bottom - rect.top);
  if (w == 0 || h == 0) return;
  // Everything is drawn into a bitmap and copied to the bar in one go, so a gauge redrawn every 50
  // ms does not flicker.
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font.Assign(bar_.Font());
  canvas.Brush.SetColor(bar_.Color());
  RECT r{0, 0, w, h};
  canvas.FillRect(r);
  ::InflateRect(&r, -border_width_, -border_width_);
  // A disabled panel stops here with just the bar's colour: its text, glyph or gauge is not shown.
  if (Enabled()) {
    // Text must not paint a background box over what is already in the bitmap.
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    switch (type_) {
      case TdfsStatusPanelType::sptCapsLock:
      case TdfsStatusPanelType::sptNumLock:
      case TdfsStatusPanelType::sptScrollLock:
        // The word stays visible either way; grey means that the key is off.
        DrawText(canvas, r, KeyToggled() ? bar_.Font().Color() : clGrayText, 0);
        break;
      case TdfsStatusPanelType::sptEllipsisText:
        DrawText(canvas, r, bar_.Font().Color(), DT_END_ELLIPSIS);
        break;
      case TdfsStatusPanelType::sptEllipsisPath:
        DrawText(canvas, r, bar_.Font().Color(), DT_PATH_ELLIPSIS);
        break;
      case TdfsStatusPanelType::sptGlyph: {
        // The glyph, and the text 2 pixels beside it, placed together.
        int gw = glyph_.Width(), gh = glyph_.Height();
        // A glyph 16 wide and a text 30 wide form a group of 48; centred in 0..100 it starts at
        // (100 - 48) / 2 = 26.
        int group = text_.empty() ? gw : gw + 2 + canvas.TextWidth(text_);
        // Centred when the panel fits its width to them, else placed by the alignment.
        int x = auto_fit_ || alignment_ == TAlignment::taCenter ? (r.left + r.right - group) / 2
                : alignment_ == TAlignment::taRightJustify      ? r.right - group
                                                                : r.left;
        if (glyph_.Graphic() && !glyph_.Graphic()->Empty()) {
          // A bitmap's bottom-left pixel gives its transparent colour.
          if (auto* bmp = dynamic_cast<TBitmap*>(glyph_.Graphic())) bmp->SetTransparent(true);
          // Centred over the whole height, which is also the centre of r, as the border is taken
          // off equally above and below.
          RECT g{x, (h - gh) / 2, x + gw, (h - gh) / 2 + gh};
          glyph_.Graphic()->Draw(canvas, g);
        }
        RECT t{x + gw + 2, r.top, r.right, r.bottom};
        canvas.Font.SetColor(bar_.Font().Color());
        canvas.DrawText(text_, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        break;
      }
      case TdfsStatusPanelType::sptGauge:
        if (gauge_.Style() == TdfsGaugeStyle::gsPercent) {
          // With r from 2 to 102 and a position of 40, the filled part ends at 2 + 40 = 42.
          int split = r.left + ::MulDiv(r.right - r.left, gauge_.Position(), 100);
          RECT filled{r.left, r.top, split, r.bottom}, rest{split, r.top, r.right, r.bottom};
          canvas.Brush.SetStyle(TBrushStyle::bsSolid);
          canvas.Brush.SetColor(gauge_.Color());
          canvas.FillRect(filled);
          canvas.Brush.SetStyle(TBrushStyle::bsClear);
          // The same text is drawn twice at the same place, each time clipped to one side of the
          // split, so a letter lying across it changes colour exactly there.
          canvas.SetClipRect(filled);
          DrawText(canvas, r, gauge_.TextColor(), 0);
          canvas.SetClipRect(rest);
          DrawText(canvas, r, bar_.Font().Color(), 0);
          canvas.ResetClip();
        } else {
          // The brush was cleared above for text, but the ball and the block's columns need a
          // filling one.
          canvas.Brush.SetStyle(TBrushStyle::bsSolid);
          DrawIndeterminateGauge(canvas, r, h);
        }
        break;
      case TdfsStatusPanelType::sptOwnerDraw:
        break;  // without its own handler: the bar's colour only
      default:
        DrawText(canvas, r, bar_.Font().Color(), 0);
    }
  }
  ::BitBlt(dc, rect.left, rect.top, w, h, canvas.Handle(), 0, 0, SRCCOPY);
}

void TdfsStatusPanel::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TdfsStatusPanel*>(&source)) {
    // Through the setters, in this order: a width given while this panel fits its width
    // to its text is not taken, and the fitting follows the copied text and AutoFit.
    gauge_.Assign(other->gauge_);
    SetAlignment(other->alignment_);
    SetBevel(other->bevel_);
    SetBiDiMode(other->bidi_mode_);
    SetParentBiDiMode(other->parent_bidi_mode_);
    glyph_.Assign(other->glyph_);
    SetText(other->text_);
    SetDateFormat(other->date_format_);
    SetTimeFormat(other->time_format_);
    SetEnabled(other->enabled_);
    SetWidth(other->width_);
    SetAutoFit(other->auto_fit_);
    // Takes the hint as worked out by the source, so "..." arrives here as the source's text, and
    // the source's OnHintText runs.
    SetHint(other->Hint());
    OnDrawPanel = other->OnDrawPanel;
    OnHintText = other->OnHintText;
    // If the type differs, SetPanelType puts its defaults over the values just copied: a panel
    // that becomes sptCapsLock ends with the text " CAPS ". With the same type it returns at once
    // and the copied values stay.
    SetPanelType(other->type_);
    return;
  }
  TPersistent::Assign(source);
}

// ---- TdfsStatusPanels ----------------------------------------------------------------

TdfsStatusPanel* TdfsStatusPanels::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return panels_[static_cast<size_t>(index)].get();
}
TdfsStatusPanel* TdfsStatusPanels::Add() {
  panels_.push_back(std::make_unique<TdfsStatusPanel>(bar_));
  // The list owns the new panel. The caller's pointer stays good until the panel is deleted,
  // because moving panels within the list moves just their owning pointers.
  bar_.PanelsChanged();
  return panels_.back().get();
}
void TdfsStatusPanels::Delete(int index) {
  // Called for its range check, which raises EListError before anything is erased.
  Items(index);
  panels_.erase(panels_.begin() + index);
  // The removed panel may have been the one that needed the timer or its short interval, so this
  // runs after the erase.
  bar_.UpdateTimer();
  bar_.PanelsChanged();
}
void TdfsStatusPanels::Clear() {
  panels_.clear();
  bar_.UpdateTimer();
  bar_.PanelsChanged();
}
int TdfsStatusPanels::IndexOf(const TdfsStatusPanel* panel) const {
  for (size_t i = 0; i < panels_.size(); ++i) {
    if (panels_[i].get() == panel) return static_cast<int>(i);
  }
  return -1;
}
void TdfsStatusPanels::EndUpdate() {
  // Calls may be nested: the layout is sent when the outermost update ends. A surplus EndUpdate is
  // ignored, so the count cannot go below 0.
  if (update_count_ > 0 && --update_count_ == 0) bar_.PanelsChanged();
}
void TdfsStatusPanels::Update(TdfsStatusPanel* item) {
  // A null item stands for a change to the whole list.
  if (item) {
    item->Invalidate();
  } else {
    bar_.Invalidate();
  }
}

// ---- TdfsStatusBar -------------------------------------------------------------------

TdfsStatusBar::TdfsStatusBar(TComponent* owner) : TWinControl(owner), panels_(*this) {
  height_ = 19;
  SetAlign(TAlign::alBottom);
}

// The panels are destroyed here, while the bar's other members still exist, because each panel's
// destructor calls back into the bar. The hook is updated last, when no panel is left to need it.
TdfsStatusBar::~TdfsStatusBar() {
  panels_.panels_.clear();  // each panel leaves the hook, the library or the timer
  main_hook_panels_.clear();
  UpdateMainWindowHook();
}

void TdfsStatusBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = STATUSCLASSNAMEW;
  // Keeps the control from placing and sizing itself, which is left to the Align property, and
  // from drawing a line along its top.
  params.style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (SizeGrip) params.style |= SBARS_SIZEGRIP;
}

void TdfsStatusBar::InitializeWnd() {
  // A new system window knows nothing of the stored state, so colour, parts and texts are sent
  // again. Fitting comes after that and needs the window handle.
  ApplyColor();
  ApplyParts();
  for (int i = 0; i < panels_.Count(); ++i) panels_.Items(i)->FitWidth();
  // The monitor posts to a particular window, so each new handle is registered; Dispatch compares
  // incoming messages with the number returned here.
  if (monitor_users_ > 0) monitor_message_ = RegisterMonitorWindow(hwnd_);
  UpdateMainWindowHook();
}

void TdfsStatusBar::DestroyWnd() {
  if (use_monitor_dll_ && monitor_users_ >= 1) DeregisterMonitorWindow(hwnd_);
}

void TdfsStatusBar::Loaded() {
  TWinControl::Loaded();
  // Widths given to fitted panels during loading were taken as they came; now they are replaced by
  // measured ones.
  for (int i = 0; i < panels_.Count(); ++i) panels_.Items(i)->FitWidth();
  UpdateTimer();
  UpdateLockRegistrations();
}

void TdfsStatusBar::FontChanged() {
  TWinControl::FontChanged();
  // Holds back the layout while the panels change width one by one; EndUpdate then sends it once
  // for all of them.
  panels_.BeginUpdate();
  for (int i = 0; i < panels_.Count(); ++i) panels_.Items(i)->FitWidth();
  panels_.EndUpdate();
}

void TdfsStatusBar::ColorChanged() {
  ApplyColor();
  // The gauge blocks begin with the bar's colour, so they must be blended anew.
  for (int i = 0; i < panels_.Count(); ++i) panels_.Items(i)->gauge_picture_.reset();
  TWinControl::ColorChanged();
}

void TdfsStatusBar::EnabledChanged() {
  TWinControl::EnabledChanged();
  UpdateTimer();
  UpdateLockRegistrations();
  for (int i = 0; i < panels_.Count(); ++i) {
    TdfsStatusPanel* panel = panels_.Items(i);
    // Asks for the combined state: disabling the bar sends its gauges back to the start even if
    // their own flag stays on.
    if (!panel->Enabled()) panel->RestartGauge();
  }
  PanelsChanged();
}

bool TdfsStatusBar::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (auto* hint = dynamic_cast<THintAction*>(action); hint && AutoHint) {
    // The hint goes to the simple text, or to the first panel if there is one. Without AutoHint a
    // hint action is handled like any other action.
    if (simple_panel_ || panels_.Count() == 0) {
      SetSimpleText(hint->Hint());
    } else {
      panels_.Items(0)->SetText(hint->Hint());
    }
    handled = true;
  } else {
    handled = TWinControl::ExecuteAction(action);
  }
  Invalidate();
  return handled;
}

int TdfsStatusBar::TextWidth(const std::string& text) { return MeasureText(Font(), text).cx; }

bool TdfsStatusBar::HasHint() const {
  // A hint on a single panel is enough, so the bar takes part in hints even when it has none of
  // its own.
  if (TWinControl::HasHint()) return true;
  return std::any_of(panels_.panels_.begin(), panels_.panels_.end(),
                     [](const auto& panel) { return !panel->Hint().empty(); });
}

void TdfsStatusBar::SetSimplePanel(bool value) {
  simple_panel_ = value;
  if (HandleAllocated()) {
    ::SendMessageW(hwnd_, SB_SIMPLE, value, 0);
    // While simple mode was off, SetSimpleText just stored its text, so it is sent now. The
    // temporary wide string lives until SendMessageW returns.
    if (value) ::SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(ToWide(simple_text_).c_str()));
  }
}

void TdfsStatusBar::SetSimpleText(const std::string& text) {
  simple_text_ = text;
  if (HandleAllocated() && simple_panel_)
    ::SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}

void TdfsStatusBar::ApplyColor() {
  if (!HandleAllocated()) return;
  // CLR_DEFAULT gives the background back to the system instead of fixing today's button colour.
  COLORREF color = Color() == clBtnFace ? CLR_DEFAULT : ColorToRGB(Color());
  ::SendMessageW(hwnd_, SB_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

void TdfsStatusBar::PanelsChanged() {
  if (panels_.update_count_ > 0) return;
  ApplyParts();
}

void TdfsStatusBar::ApplyParts() {
  if (!HandleAllocated()) return;
  std::vector<int> edges;
  int right = 0;
  for (int i = 0; i < panels_.Count(); ++i) {
    right += panels_.Items(i)->Width();
    // The control wants right edges, not widths: 50, 80 and 30 become 50, 130 and -1, where -1
    // stretches the last part to the bar's end. The last panel's own width therefore has no effect
    // here.
    edges.push_back(i + 1 == panels_.Count() ? -1 : right);
  }
  // The control needs at least one part, even when there are no panels.
  if (edges.empty()) edges.push_back(-1);
  ::SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  // Forced, because after a move or a delete another panel may stand at this index with the same
  // bevel, and the control would keep the old pointer.
  for (int i = 0; i < panels_.Count(); ++i) ApplyText(i, true);
  ::SendMessageW(hwnd_, SB_SIMPLE, simple_panel_, 0);
}

void TdfsStatusBar::ApplyText(int index, bool force) {
  TdfsStatusPanel* panel = panels_.Items(index);
  WPARAM bevel = BevelFlags(panel->Bevel());
  // Every part is owner-drawn by its panel; a part that keeps its bevel only needs repainting.
  auto kind = static_cast<intptr_t>(SBT_OWNERDRAW | bevel);
  // The panel remembers the flags it last sent; if they are unchanged, the caller's repaint is
  // enough.
  if (!force && panel->applied_owner_draw_ == kind) return;
  panel->applied_owner_draw_ = kind;
  ::SendMessageW(hwnd_, SB_SETTEXTW, static_cast<WPARAM>(index) | SBT_OWNERDRAW | bevel,
                 reinterpret_cast<LPARAM>(panel));
}

void TdfsStatusBar::PanelChanged(TdfsStatusPanel* panel) {
  int index = panels_.IndexOf(panel);
  if (index < 0 || !HandleAllocated()) return;
  // Sends the part again if its bevel changed; the repaint itself is queued, unlike in
  // InvalidatePanel.
  ApplyText(index, false);
  RECT r = PanelRect(index);
  ::InvalidateRect(hwnd_, &r, FALSE);
}

void TdfsStatusBar::InvalidatePanel(int index) {
  TdfsStatusPanel* panel = panels_.Items(index);
  if (!HandleAllocated()) return;
  // Draws at once on the window's own DC, which keeps clocks and gauges moving without waiting for
  // a paint message.
  HDC dc = ::GetDC(hwnd_);
  PaintPanel(dc, panel, PanelRect(index));
  ::ReleaseDC(hwnd_, dc);
}

RECT TdfsStatusBar::PanelRect(int index) const {
  // Stays empty without a window, so hit tests against it fail.
  RECT r{0, 0, 0, 0};
  if (hwnd_) ::SendMessageW(hwnd_, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

void TdfsStatusBar::CNDrawItem(DRAWITEMSTRUCT& item) {
  auto* panel = reinterpret_cast<TdfsStatusPanel*>(item.itemData);
  // The pointer is compared with the list before it is used, so a request carrying a panel that is
  // already gone draws nothing.
  if (panels_.IndexOf(panel) < 0) return;
  PaintPanel(item.hDC, panel, item.rcItem);
}

void TdfsStatusBar::PaintPanel(HDC dc, TdfsStatusPanel* panel, const RECT& rect) {
  // The bevel in the ring the panel leaves around its drawing; a themed system bar draws
  // none for an owner-drawn part.
  if (panel->Bevel() != TStatusPanelBevel::pbNone) {
    RECT edge = rect;
    ::DrawEdge(dc, &edge, panel->Bevel() == TStatusPanelBevel::pbRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  }
  // Handlers that draw on this DC find the bar's font selected; the former one is put back before
  // the DC is returned.
  HGDIOBJ old = ::SelectObject(dc, Font().Handle());
  if (OnDrawPanel) OnDrawPanel(this, panel, rect);
  panel->Draw(dc, rect);
  ::SelectObject(dc, old);
}

// A part's text as the system bar would give it for a text part: tools and screen readers
// read the panels this way although every part is owner-drawn.
void TdfsStatusBar::AnswerTextRequest(TMessage& message) {
  auto index = static_cast<int>(LOWORD(message.WParam));
  message.Result = 0;
  // In simple mode, or for an index without a panel, the control itself gives the answer.
  if (simple_panel_ || index < 0 || index >= panels_.Count()) {
    DefaultHandler(message);
    return;
  }
  TdfsStatusPanel* panel = panels_.Items(index);
  WPARAM bevel = BevelFlags(panel->Bevel());
  bool wide = message.Msg == SB_GETTEXTW || message.Msg == SB_GETTEXTLENGTHW;
  std::string ansi_text = panel->ShownText();
  std::wstring wide_text = ToWide(ansi_text);
  // The length travels in a 16-bit word, so it is capped there. It counts wide characters for the
  // W messages and bytes for the A ones.
  size_t length = std::min<size_t>(wide ? wide_text.size() : ansi_text.size(), 0xFFFF);
  // Length requests and a null buffer copy nothing but still get the length. The message carries
  // no buffer size, so the caller must provide room for length + 1 characters.
  if ((message.Msg == SB_GETTEXTW || message.Msg == SB_GETTEXTA) && message.LParam != 0) {
    if (wide) {
      std::copy_n(wide_text.c_str(), length, reinterpret_cast<wchar_t*>(message.LParam));
      reinterpret_cast<wchar_t*>(message.LParam)[length] = L'\0';
    } else {
      std::copy_n(ansi_text.c_str(), length, reinterpret_cast<char*>(message.LParam));
      reinterpret_cast<char*>(message.LParam)[length] = '\0';
    }
  }
  // Low word the length, high word the border flags: "40%" in a raised panel gives 3 and
  // SBT_POPOUT. SBT_OWNERDRAW is left out, so the part looks like a text part.
  message.Result = static_cast<intptr_t>(MAKELONG(length, bevel));
}

void TdfsStatusBar::HintShow(TMessage& message) {
  auto* info = reinterpret_cast<THintInfo*>(message.LParam);
  message.Result = 0;
  if (!info) return;
  for (int i = 0; i < panels_.Count(); ++i) {
    RECT r = PanelRect(i);
    if (!::PtInRect(&r, info->CursorPos)) continue;
    std::string hint = panels_.Items(i)->Hint();
    if (!hint.empty()) {
      info->HintStr = hint;
      // Limits the hint to this panel's area, so that moving on to the next panel asks for a hint
      // again.
      info->CursorRect = r;
    }
    // The panel under the cursor settles the matter; if its hint is empty, the text already in
    // info stays.
    return;
  }
}

void TdfsStatusBar::PaintSizeGrip() {
  // With the standard colour the grip is left to the system control.
  if (!SizeGrip || Color() == clBtnFace || !HandleAllocated()) return;
  RECT client = ClientRect();
  HDC dc = ::GetDC(hwnd_);
  TCanvas canvas;
  canvas.SetHandle(dc);
  RECT grip{client.right - kSizeGrip, client.bottom - kSizeGrip, client.right, client.bottom};
  canvas.Brush.SetColor(Color());
  canvas.FillRect(grip);
  // Three ridges, each a highlight line above two shadow lines.
  for (int ridge = 0; ridge < 3; ++ridge) {
    // The ridges start 3, 7 and 11 pixels from the corner and take three lines each, so the
    // farthest is at 13, inside the 15-pixel square.
    int d = 4 * ridge + 3;
    const TColor colors[] = {clBtnHighlight, clBtnShadow, clBtnShadow};
    for (int line = 0; line < 3; ++line) {
      canvas.Pen.SetColor(colors[line]);
      int k = d + line;
      canvas.MoveTo(client.right - k, client.bottom - 1);
      canvas.LineTo(client.right, client.bottom - 1 - k);
    }
  }
  // The canvas must let go of the DC before it is released, because it is destroyed after that.
  canvas.SetHandle(nullptr);
  ::ReleaseDC(hwnd_, dc);
}

void TdfsStatusBar::Dispatch(TMessage& message) {
  // The number is known only at run time, so it cannot be a case label; 0 means that no monitor is
  // registered.
  if (monitor_message_ != 0 && message.Msg == monitor_message_) {
    MonitorNotice(message.WParam, message.LParam);
    message.Result = 0;
    return;
  }
  switch (message.Msg) {
    case CM_HINTSHOW:
      HintShow(message);
      return;
    case WM_REFRESHLOCKPANELS:
      RefreshLockPanels();
      message.Result = 0;
      return;
    case SB_GETTEXTA:
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHA:
    case SB_GETTEXTLENGTHW:
      AnswerTextRequest(message);
      return;
    case WM_PAINT:
      // The system paints first, as it would otherwise cover the grip.
      TWinControl::Dispatch(message);
      PaintSizeGrip();
      return;
    case WM_LBUTTONUP: {
      // Normal handling comes first, then the handler of the panel under the cursor, then the
      // bar's own Click, which also runs when no panel was hit.
      TWinControl::Dispatch(message);
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      for (int i = 0; i < panels_.Count(); ++i) {
        RECT r = PanelRect(i);
        if (::PtInRect(&r, p) && panels_.Items(i)->OnClick) panels_.Items(i)->OnClick(panels_.Items(i));
      }
      Click();
      return;
    }
    default:
      break;
  }
  TWinControl::Dispatch(message);
}

int TdfsStatusBar::TimerRegistrations() const {
  int count = 0;
  for (int i = 0; i < panels_.Count(); ++i) count += panels_.Items(i)->UsesTimer() ? 1 : 0;
  return count;
}

unsigned TdfsStatusBar::TimerInterval() const { return timer_ ? timer_->Interval() : 0; }

void TdfsStatusBar::UpdateTimer() {
  unsigned interval = 0;
  for (int i = 0; i < panels_.Count(); ++i) {
    TdfsStatusPanel* panel = panels_.Items(i);
    if (!panel->UsesTimer()) continue;
    // The shortest need sets the pace: a date alone ticks once a minute, a date with a time every
    // 1000 ms, and with a moving gauge every 50 ms.
    unsigned wanted = panel->PanelType() == TdfsStatusPanelType::sptDate    ? 60000
                      : panel->PanelType() == TdfsStatusPanelType::sptGauge ? 50
                                                                            : 1000;
    interval = interval == 0 ? wanted : std::min(interval, wanted);
  }
  if (interval == 0) {
    // With no panel left that needs it the timer is freed, and TimerInterval then reports 0.
    FreeAndNil(timer_);
    return;
  }
  if (!timer_) {
    timer_ = new TTimer(this);
    timer_->SetOnTimer(TNotifyEvent(this, &TdfsStatusBar::TimerTick));
    // The day on which ticking starts; TimerTick compares with it to notice midnight.
    timer_date_ = Date();
  }
  timer_->SetInterval(interval);
  timer_->SetEnabled(true);
}

void TdfsStatusBar::TimerTick(TObject*) {
  // Worked out once before the loop, so all date panels see the same change of day in this tick.
  bool date_changed = Date() != timer_date_;
  if (date_changed) timer_date_ = Date();
  for (int i = 0; i < panels_.Count(); ++i) {
    TdfsStatusPanel* panel = panels_.Items(i);
    if (!panel->UsesTimer()) continue;
    if (panel->PanelType() == TdfsStatusPanelType::sptGauge) {
      // Painting is what moves the gauge, so no separate step is needed here.
      InvalidatePanel(i);
    } else if (panel->PanelType() != TdfsStatusPanelType::sptDate || date_changed) {
      // With a moving gauge on the bar this runs every 50 ms for a time panel, but UpdateDateTime
      // repaints just when the text differs.
      panel->UpdateDateTime();
    }
  }
}

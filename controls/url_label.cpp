/*
 * Runs a hover cycle around a single timer. MouseMove saves the font colour, applies the highlight
 * and creates the timer; HoverTick polls the cursor until it has left the label, then frees the
 * timer and puts the saved colour back. A non-null hover_timer_ therefore marks the hover state,
 * and Click only swaps the saved colour, so a visited link changes colour when the hover ends.
 */
#include "controls/url_label.h"

#include <shellapi.h>

#include "framework/strings.h"
#include "framework/timer.h"

namespace {
constexpr size_t kMaxUrlLength = 1023;
constexpr unsigned kHoverInterval = 100;
}  // namespace

TOvcURL::TOvcURL(TComponent* owner) : TLabel(owner) {}

// The timer is created without an owner, so the label has to free it.
TOvcURL::~TOvcURL() { FreeAndNil(hover_timer_); }

void TOvcURL::Loaded() {
  TLabel::Loaded();
  Font().SetStyle(Font().Style() | fsUnderline);
  saved_color_ = kNoSavedColor;
}

void TOvcURL::SetText(const std::string& text) {
  caption_ = text;
  ShowCaption();
}

void TOvcURL::SetURL(const std::string& url) {
  url_ = url;
  if (caption_.empty()) ShowCaption();
}

void TOvcURL::ShowCaption() { TLabel::SetText(caption_.empty() ? url_ : caption_); }

void TOvcURL::SetHighlightColor(TColor color) {
  highlight_color_ = color == clNone ? Font().Color() : color;
  saved_color_ = kNoSavedColor;
}

void TOvcURL::SetVisitedColor(TColor color) {
  visited_color_ = color == clNone ? Font().Color() : color;
  saved_color_ = kNoSavedColor;
}

intptr_t TOvcURL::OpenWithShell(const std::string& url) {
  return reinterpret_cast<intptr_t>(
      ::ShellExecuteW(nullptr, L"open", ToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

void TOvcURL::Beep() { ::MessageBeep(0); }

void TOvcURL::Click() {
  // ShellExecute reports failure with values up to 32; an empty URL neither opens nor beeps.
  if (!url_.empty() && OpenWithShell(url_.substr(0, kMaxUrlLength)) <= 32) Beep();
  TLabel::Click();
  if (UseVisitedColor) saved_color_ = visited_color_;
}

void TOvcURL::MouseMove(TShiftState shift, int x, int y) {
  TLabel::MouseMove(shift, x, y);
  RECT client = ClientRect();
  POINT p{x, y};
  // While the timer exists the highlight is already on, and a second timer would overwrite the
  // pointer to the first.
  if (hover_timer_ || !::PtInRect(&client, p)) return;
  // The sentinel test keeps a visited colour stored by Click from being replaced here.
  if (saved_color_ == kNoSavedColor) saved_color_ = Font().Color();
  Font().SetColor(highlight_color_);
  hover_timer_ = new TTimer(nullptr);
  hover_timer_->SetInterval(kHoverInterval);
  hover_timer_->SetOnTimer(TNotifyEvent(this, &TOvcURL::HoverTick));
}

void TOvcURL::HoverTick(TObject*) {
  POINT cursor;
  if (!::GetCursorPos(&cursor)) return;
  POINT p = ScreenToClient(cursor);
  RECT client = ClientRect();
  if (::PtInRect(&client, p)) return;
  FreeAndNil(hover_timer_);
  Font().SetColor(saved_color_);
  Invalidate();
}

void TOvcURL::Dispatch(TMessage& message) {
  if (message.Msg == WM_SETCURSOR && LOWORD(message.LParam) == HTCLIENT) {
    ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
    message.Result = TRUE;
    return;
  }
  TLabel::Dispatch(message);
}

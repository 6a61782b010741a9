/*
 * Turns the application's tool-tips into windows that measure and paint markup. Constructing a
 * THTMLHint outside design mode installs the window class and the application's OnShowHint
 * handler. For a hint, that handler records its information first; ActivateHint then measures the
 * text and sizes and places the window from that record, and Paint draws with the same renderer.
 * The window takes its settings from the THTMLHint on the main form, and without one it behaves as
 * a plain THintWindow.
 */
#include "controls/html_hint.h"

#include <algorithm>

#include "controls/html_draw.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/imagelist.h"

namespace {

constexpr int kRoundCorner = 16;

// What the application's hint handler last saw: the control and the maximum width.
TControl* g_hint_control = nullptr;
int g_hint_max_width = 0;

// Both passes must get the same images, picture cache and container, or the painted text could
// need a different size from the measured one.
THTMLDrawParams RendererParams(THTMLHint& hint, bool measuring) {
  THTMLDrawParams params;
  params.images = hint.Images();
  params.measure_only = measuring;
  params.shadow_offset = measuring ? 1 : hint.ShadowOffset;
  params.link_color = hint.URLColor;
  params.shadow_color = measuring ? clGray : hint.ShadowColor;
  params.pictures = &hint.Pictures();
  params.container = hint.PictureContainer();
  return params;
}

}  // namespace

// ---- THTMLHint -------------------------------------------------------------------------

THTMLHint::THTMLHint(TComponent* owner) : TComponent(owner) {
  if (!dynamic_cast<TCustomForm*>(owner)) throw EHTMLHintError("Control parent must be a form!");
  int instances = 0;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    if (dynamic_cast<THTMLHint*>(owner->Components(i))) ++instances;
  }
  // The limit is 1 and not 0 because this object is already among the owner's components, and
  // inside its own constructor body dynamic_cast sees it as a THTMLHint.
  if (instances > 1) throw EHTMLHintError("Only one instance of THTMLHint allowed on form");
  if (!(ComponentState() & csDesigning)) {
    SetHintWindowClass([] { return std::make_unique<THTMLHintWindow>(nullptr); });
    // Switching hints off and on again drops the hint window, so the next one is made
    // of the new class.
    bool show = HintSettings().ShowHint;
    SetApplicationShowHint(!show);
    SetApplicationShowHint(show);
    if (Application) Application->OnShowHint = TShowHintEvent(this, &THTMLHint::ApplicationShowHint);
  }
  hint_font_.SetColor(clInfoText);
  hint_font_.SetName("Tahoma");
}

// Clears the handler only if it still belongs to this object, so one installed later by another
// THTMLHint stays in place.
THTMLHint::~THTMLHint() {
  // The application must not call a handler that is gone.
  if (Application && Application->OnShowHint.Object() == this) Application->OnShowHint = nullptr;
}

void THTMLHint::SetImages(TImageList* images) { ReplaceLink(images_, images); }
void THTMLHint::SetPictureContainer(TPictureContainer* container) { ReplaceLink(container_, container); }

// The image list and container belong to others; dropping the links on removal keeps
// RendererParams from passing on a dead pointer.
void THTMLHint::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  DropLink(images_, component);
  DropLink(container_, component);
}

// The order matters: the default colour goes in before OnShowHint so that the user's handler can
// override it, and the copies are taken afterwards so that the window sees that handler's changes.
void THTMLHint::ApplicationShowHint(std::string& hint, bool& can_show, THintInfo& info) {
  info.HintColor = HintColor;
  if (OnShowHint) OnShowHint(hint, can_show, info);
  g_hint_control = info.HintControl;
  g_hint_max_width = info.HintMaxWidth;
  last_info_ = info;
}

THTMLHint* FindHTMLHint() {
  TCustomForm* form = MainForm();
  if (!form) return nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (auto* hint = dynamic_cast<THTMLHint*>(form->Components(i))) return hint;
  }
  return nullptr;
}

// ---- THTMLHintWindow -------------------------------------------------------------------

THTMLHintWindow::THTMLHintWindow(TComponent* owner) : THintWindow(owner) {}

void THTMLHintWindow::CreateParams(TCreateParams& params) {
  THintWindow::CreateParams(params);
  params.style &= ~static_cast<DWORD>(WS_BORDER);
}

// The component is looked up again for every hint, since it may have come or gone since the last
// one.
void THTMLHintWindow::ActivateHint(RECT rect, const std::string& hint) {
  hint_ = FindHTMLHint();
  if (!hint_) {
    THintWindow::ActivateHint(rect, hint);
    return;
  }
  if (HandleAllocated() && ::IsWindowVisible(Handle())) ::ShowWindow(Handle(), SW_HIDE);
  SetText(hint);
  Font().Assign(hint_->HintFont());
  SetColor(hint_->HintColor);

  rect.right = rect.left + g_hint_max_width - 16;
  THTMLDrawResult measured = MeasureHTMLText(hint_->HintFont(), hint, rect, RendererParams(*hint_, true));

  // With 200 by 30 measured and margins of 5 and 3, the text size is 210 by 36 and the window 226
  // by 40.
  text_width_ = measured.width + 2 * hint_->XMargin;
  rect.right = rect.left + text_width_ + 16;
  text_height_ = measured.height + 2 * hint_->YMargin;
  rect.bottom = rect.top + text_height_ + 4;

  // At the hint position, inside the screen.
  POINT at = hint_->LastHintInfo().HintPos;
  ::OffsetRect(&rect, at.x - rect.left, at.y - rect.top);
  int screen_width = ::GetSystemMetrics(SM_CXSCREEN);
  int screen_height = ::GetSystemMetrics(SM_CYSCREEN);
  // A window spanning 1900 to 2126 on a 1920 wide screen moves left by 208, so its right edge ends
  // at 1918 with the width unchanged.
  if (rect.right > screen_width) ::OffsetRect(&rect, screen_width - 2 - rect.right, 0);
  if (rect.bottom > screen_height) {
    rect.bottom = screen_height - 2;
    rect.top = rect.bottom - text_height_ - 4;
  }
  SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  HWND window = Handle();
  // The window can be reused after a style change, so the rectangular case must remove a region
  // left by a rounded hint. The corner size has to match the RoundRect in Paint.
  if (hint_->HintStyle == THintStyle::hsRounded) {
    HRGN region = ::CreateRoundRectRgn(0, 0, rect.right - rect.left, rect.bottom - rect.top, kRoundCorner, kRoundCorner);
    if (region && !::SetWindowRgn(window, region, TRUE)) ::DeleteObject(region);  // the window owns it once set
  } else {
    ::SetWindowRgn(window, nullptr, TRUE);
  }
  ::SetWindowPos(window, HWND_TOPMOST, rect.left, rect.top, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  Invalidate();
}

void THTMLHintWindow::Paint() {
  // The component may be gone while the window still exists, so the pointer is compared with the
  // current one before it is followed.
  if (!hint_ || hint_ != FindHTMLHint()) {
    THintWindow::Paint();
    return;
  }
  TCanvas& canvas = Canvas();
  RECT client = ClientRect();
  // The recorded colour is used rather than the component's HintColor, so a change made in
  // OnShowHint shows.
  canvas.Brush.SetColor(hint_->LastHintInfo().HintColor);
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  canvas.FillRect(client);
  if (hint_->HintStyle == THintStyle::hsRectangle) {
    canvas.Pen.SetColor(cl3DLight);
    canvas.Polyline({POINT{client.left, client.bottom - 2}, POINT{client.left, client.top},
                     POINT{client.right - 1, client.top}});
    canvas.Pen.SetColor(cl3DDkShadow);
    // Polyline leaves out its last point, hence the end one pixel above the top: the top right
    // corner still gets the dark colour.
    canvas.Polyline({POINT{client.left, client.bottom - 1}, POINT{client.right - 1, client.bottom - 1},
                     POINT{client.right - 1, client.top - 1}});
  } else {
    canvas.Pen.SetColor(clGray);
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    canvas.RoundRect(0, 0, client.right - 1, client.bottom - 1, kRoundCorner, kRoundCorner);
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  }
  RECT text;
  text.left = client.left + 4 + hint_->XMargin;
  // Centres the text block, whose height already includes both margins: a client height of 40 and
  // a text height of 36 give 2, plus the upper margin.
  text.top = client.top + (client.bottom - client.top - text_height_) / 2 + hint_->YMargin;
  text.bottom = text.top + text_height_ + 8;
  text.right = client.right - 4;
  THTMLCanvas target(canvas);
  THTMLDrawResult drawn;
  DrawHTMLText(target, Text(), text, RendererParams(*hint_, false), drawn);
}

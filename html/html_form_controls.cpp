// Form controls of a page: each INPUT, SELECT, TEXTAREA and BUTTON makes a live window
// control in the window that shows the document, which the painting moves to the control's
// place on the page. The nodes answer the form's questions: whether they take part in a
// submission, the pairs they add, and how they go back to their initial state.
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>

#include "framework/canvas.h"
#include "framework/dialogs.h"
#include "framework/picture.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"
#include "html/animated_picture.h"
#include "html/html_document.h"
#include "html/html_entities.h"
#include "html/html_node_classes.h"

namespace {

// A radio button that leaves its neighbours alone: the page groups radio buttons by NAME
// within their form, not by the window they share.
class TIpHtmlRadioButton : public TButtonControl {
 public:
  explicit TIpHtmlRadioButton(TComponent* owner) : TButtonControl(owner) {}
  bool Checked() const { return checked_; }
  // Works with or without a window: checked_ holds the state, and InitializeWnd sends it again
  // once a window is made.
  void SetChecked(bool value) {
    checked_ = value;
    if (HandleAllocated()) ::SendMessageW(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TButtonControl::CreateParams(params);
    params.class_name = L"BUTTON";
    // With this style, unlike the automatic one, Windows neither checks the clicked button nor
    // clears its neighbours; CNCommand and UncheckRadioGroup do that.
    params.style |= BS_RADIOBUTTON;
  }
  void InitializeWnd() override { SetChecked(checked_); }
  void CNCommand(WORD code) override {
    if (code != BN_CLICKED) return;
    // The state must be set before Click, because BoxClicked reads Checked from here. A click on a
    // button that is already checked leaves it checked.
    SetChecked(true);
    Click();
  }
  HBRUSH CNCtlColor(HDC dc) override {
    ::SetBkMode(dc, TRANSPARENT);
    return ColorBrush();
  }

 private:
  bool checked_ = false;
};

// A push button that shows a bitmap (an image input).
class TIpHtmlImageButton : public TButtonControl {
 public:
  explicit TIpHtmlImageButton(TComponent* owner) : TButtonControl(owner) {}
  TBitmap Glyph;
  // The window is given the bitmap's handle and not a copy, so this must be called again whenever
  // Glyph is made anew, and Glyph has to live as long as the button.
  void GlyphChanged() {
    if (HandleAllocated()) ::SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(Glyph.Handle()));
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TButtonControl::CreateParams(params);
    params.class_name = L"BUTTON";
    params.style |= BS_PUSHBUTTON | BS_BITMAP;
  }
  void InitializeWnd() override { GlyphChanged(); }
};

// Text of a node as ordinary page text folds it: entities expanded, white space folded,
// the markers as what they stand for.
std::string FoldedText(TIpHtmlNodeText& node) {
  std::string text = CompactText(node.ANSIText());
  text.erase(std::remove(text.begin(), text.end(), kSoftHyphenMarker), text.end());
  return NbspToSpace(text);
}

// A page button's caption shows its text as written: an "&" in it marks no access key.
std::string PlainCaption(const std::string& text) {
  // The button's drawing takes "&&" as one visible "&", so "R&D" has to be set as "R&&D". Callers
  // measure the text before this doubling, since the second "&" takes no room on the screen.
  std::string caption;
  caption.reserve(text.size());
  for (char c : text) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

constexpr int32_t kMaxControlExtent = 32767;

// The part of a VALUE a one-line field shows: at most kMaxFieldText characters (drawing a
// field of a megabyte took the system's field a second at every paint).
std::string FieldText(const std::string& value) { return value.substr(0, TIpHtmlNodeINPUT::kMaxFieldText); }

// Takes 64 bits so that callers can multiply sizes from the page before they are cut:
// 2,000,000,000 columns of 8 pixels are 16,000,000,000, which becomes 32767 instead of overflowing
// an int.
int ClampExtent(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, kMaxControlExtent)); }

// Makes a hidden control of the page for `parent`, owned by it; its window comes when it
// first shows (MakeWindow).
template <class T>
T* NewPageControl(TWinControl* parent) {
  auto* control = new T(parent);
  control->SetVisible(false);
  return control;
}

// The height of a closed drop-down list in `parent`'s font: its window decides it, so one
// is made once per font and asked.
int ClosedDropDownHeight(TWinControl* parent) {
  static std::map<std::string, int> heights;
  TFont& font = parent->Font();
  // Name, height and style together stand for the font; a font that differs in another property
  // shares the stored height.
  std::string key = font.Name() + "/" + std::to_string(font.Height()) + "/" + std::to_string(font.Style());
  auto known = heights.find(key);
  if (known != heights.end()) return known->second;
  // The probe has no owner, so the unique_ptr alone destroys it, and its window with it, when the
  // function returns.
  std::unique_ptr<TComboBox> probe(new TComboBox(nullptr));
  probe->SetStyle(TComboBoxStyle::csDropDownList);
  probe->SetVisible(false);
  probe->SetParent(parent);
  RECT r{0, 0, 0, 0};
  ::GetWindowRect(probe->Handle(), &r);
  int height = static_cast<int>(r.bottom - r.top);
  heights.emplace(key, height);
  return height;
}

// The height of a list box's items and of its frame in `parent`'s font: its window
// decides them, so one is made once per font and asked.
struct TListMetrics {
  // Both in pixels: item is the height of one row, frame is what the window adds above and below
  // the rows.
  int item = 0, frame = 0;
};
TListMetrics ListMetricsIn(TWinControl* parent) {
  static std::map<std::string, TListMetrics> known_metrics;
  TFont& font = parent->Font();
  std::string key = font.Name() + "/" + std::to_string(font.Height()) + "/" + std::to_string(font.Style());
  auto known = known_metrics.find(key);
  if (known != known_metrics.end()) return known->second;
  std::unique_ptr<TListBox> probe(new TListBox(nullptr));
  probe->SetVisible(false);
  probe->SetParent(parent);
  RECT window{0, 0, 0, 0}, client{0, 0, 0, 0};
  ::GetWindowRect(probe->Handle(), &window);
  ::GetClientRect(probe->Handle(), &client);
  TListMetrics metrics;
  // At least 1 even when the message fails with a negative result, because CreateControl of the
  // SELECT divides by it.
  metrics.item = std::max(static_cast<int>(::SendMessageW(probe->Handle(), LB_GETITEMHEIGHT, 0, 0)), 1);
  // A client rectangle starts at 0, so its bottom is its height; what the window has beyond that
  // is the frame.
  metrics.frame = std::max(static_cast<int>((window.bottom - window.top) - client.bottom), 0);
  known_metrics.emplace(key, metrics);
  return metrics;
}

// The nearest form around the node, looked for from its parent upwards, or null for a control
// outside every form.
TIpHtmlNodeFORM* FormOf(TIpHtmlNode* node) {
  for (TIpHtmlNode* p = node->Parent; p != nullptr; p = p->Parent) {
    if (auto* form = dynamic_cast<TIpHtmlNodeFORM*>(p)) return form;
  }
  return nullptr;
}

}  // namespace

// ---- The control base ----

void TIpHtmlNodeControl::AddValues(std::vector<std::string>&, std::vector<std::string>&) {}

void TIpHtmlNodeControl::SetProps(const TIpHtmlProps& props) { Props->Assign(props); }

// Drops the pointers without deleting the control, which belongs to the owner it was made with.
// CreateControl may then make a new one.
void TIpHtmlNodeControl::ForgetControl() {
  FControl = nullptr;
  window_parent_ = nullptr;
}

// Gives the control its window and puts it at its place in the window order. Windows are made as
// the painting reaches them, which need not be the order of the page, while the Tab key follows
// the window order.
void TIpHtmlNodeControl::MakeWindow() {
  // Returns at once when the window's parent is already set, so Draw can call this at every paint.
  if (FControl == nullptr || window_parent_ == nullptr || FControl->Parent() != nullptr) return;
  FControl->SetParent(window_parent_);
  // After the nearest earlier control that has its window, else before the nearest later one.
  const std::vector<TIpHtmlNode*>& controls = Owner->ControlList;
  auto self = std::find(controls.begin(), controls.end(), this);
  if (self == controls.end() || !FControl->HandleAllocated()) return;
  // The handle of another control that can serve as a neighbour, else null. It must lie in the
  // same parent window, since the window order holds among siblings.
  auto windowed = [&](TIpHtmlNode* node) -> HWND {
    auto* control = dynamic_cast<TIpHtmlNodeControl*>(node);
    if (control == nullptr || control == this || control->FControl == nullptr || !control->FControl->HandleAllocated() ||
        control->FControl->Parent() != window_parent_) {
      return nullptr;
    }
    return control->FControl->Handle();
  };
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  // Goes backwards from this control, so the first hit is the nearest earlier one. With A, B, C on
  // the page and A and C already windowed, B is put right behind A.
  for (auto it = self; it != controls.begin();) {
    if (HWND before = windowed(*--it)) {
      ::SetWindowPos(FControl->Handle(), before, 0, 0, 0, 0, keep);
      return;
    }
  }
  for (auto it = self + 1; it != controls.end(); ++it) {
    if (HWND after = windowed(*it)) {
      // SetWindowPos can only insert behind a window, so to come before the later control this one
      // goes behind that control's predecessor, or to the top when there is none.
      HWND previous = ::GetWindow(after, GW_HWNDPREV);
      ::SetWindowPos(FControl->Handle(), previous != nullptr ? previous : HWND_TOP, 0, 0, 0, 0, keep);
      return;
    }
  }
}

// The width on offer is not used: a control does not adapt to its line. Before the window exists
// the answer is the size CreateControl set.
THtmlSize TIpHtmlNodeControl::GetDimensions(int32_t) {
  if (FControl == nullptr) return {};
  if (FControl->HandleAllocated()) {
    // A drop-down list's window is as high as its closed field, whatever it was given.
    RECT r;
    ::GetWindowRect(FControl->Handle(), &r);
    return {r.right - r.left, r.bottom - r.top};
  }
  return {FControl->Width(), FControl->Height()};
}

// Both limits are equal, since a control can neither wrap nor shrink.
void TIpHtmlNodeControl::CalcMinMaxWidth(int32_t& min, int32_t& max) { min = max = GetDimensions(0).cx; }

void TIpHtmlNodeControl::Draw(TIpHtmlNodeBlock&) {
  if (FControl == nullptr) return;
  THtmlSize size = GetDimensions(0);
  THtmlRect page{Element->Box.left, Element->Box.top, Element->Box.left + size.cx, Element->Box.top + size.cy};
  THtmlRect visible;
  // A false result means that no part of the control's rectangle is to be seen, so its window must
  // go, or it would stay at its old place.
  if (!Owner->MapPageRect(page, visible)) {
    FControl->Hide();
    return;
  }
  THtmlPoint at = Owner->MapPagePoint({page.left, page.top});
  if (FControl->Parent() == nullptr && window_parent_ != nullptr) {
    // Each new window uses up one turn. When none is left the control stays without a window for
    // this paint, and WindowsWaiting tells the document that some are still to come.
    if (Owner->WindowTurns <= 0) {
      Owner->WindowsWaiting = true;
      return;
    }
    --Owner->WindowTurns;
    // Its window is made in place and shown: no move and no showing after, each a trip
    // through the window system.
    FControl->SetBounds(at.x, at.y, FControl->Width(), FControl->Height());
    FControl->SetVisible(true);
  }
  MakeWindow();
  // The window is moved just when its place has changed, which spares a call into the window
  // system for each control at a plain repaint.
  if (FControl->Left() != at.x || FControl->Top() != at.y) FControl->SetBounds(at.x, at.y, FControl->Width(), FControl->Height());
  FControl->Show();
  Shown = true;
}

// Shown is set by the last step of Draw, so a control that was not drawn, or whose Draw returned
// early, can still be found unmarked here and is hidden.
void TIpHtmlNodeControl::HideIfNotShown() {
  if (FControl != nullptr && !Shown) FControl->Hide();
}

// Measured in the parent's font, because sizes are needed before the control has a window of its
// own.
THtmlSize TIpHtmlNodeControl::ParentTextExtent(TWinControl* parent, const std::string& text) const {
  SIZE size = MeasureText(parent->Font(), text);
  return {size.cx, size.cy};
}

// ---- INPUT ----

TIpHtmlNodeINPUT::~TIpHtmlNodeINPUT() {
  // The node owns its picture, except the document's default one, which other nodes may be showing
  // too.
  if (picture_ != nullptr && (Owner == nullptr || !Owner->IsDefaultPicture(picture_))) delete picture_;
}

void TIpHtmlNodeINPUT::CreateControl(TWinControl* parent) {
  Owner->ControlMade(this);
  window_parent_ = parent;
  // The page's own values are remembered at the first call alone. When the control is made again,
  // Value and Checked may already hold what the user entered, and Reset must not take that for the
  // initial state.
  if (!initial_read_) {
    initial_read_ = true;
    initial_value_ = Value;
    initial_checked_ = Checked;
  }
  // Boxes and buttons have no read-only state here, so READONLY disables them; text fields get it
  // as a property instead.
  bool button_enabled = !Disabled && !ReadOnly;
  // Leaves 40 pixels beside and 10 above and below the text in total: a caption of 45 by 13 gives
  // a button of 85 by 23.
  auto button_size = [&](TWinControl* control, const std::string& caption) {
    THtmlSize text = ParentTextExtent(parent, caption);
    control->SetBounds(0, 0, ClampExtent(int64_t{text.cx} + 40), ClampExtent(int64_t{text.cy} + 10));
  };
  switch (InputType) {
    case TIpHtmlInputType::hitText:
    case TIpHtmlInputType::hitPassword: {
      auto* edit = NewPageControl<TEdit>(parent);
      edit->SetText(FieldText(Value));
      edit->SetMaxLength(std::max(MaxLength, 0));
      // A Size of -1 stands for none given and counts as 20 characters, each as wide as a "0":
      // with digits of 7 pixels the field is 140 wide.
      int64_t zeros = Size == -1 ? 20 : Size;
      edit->SetWidth(ClampExtent(int64_t{ParentTextExtent(parent, "0").cx} * zeros));
      edit->SetEnabled(!Disabled);
      edit->SetReadOnly(ReadOnly);
      if (InputType == TIpHtmlInputType::hitPassword) edit->SetPasswordChar('*');
      // Connected after SetText, so that filling the field does not call TextChanged, which would
      // replace Value by the shortened text that is shown.
      edit->OnChange = TNotifyEvent(this, &TIpHtmlNodeINPUT::TextChanged);
      FControl = edit;
      break;
    }
    case TIpHtmlInputType::hitCheckbox: {
      auto* box = NewPageControl<TCheckBox>(parent);
      box->SetBounds(0, 0, 13, 13);
      box->SetChecked(Checked);
      box->SetEnabled(button_enabled);
      box->OnClick = TNotifyEvent(this, &TIpHtmlNodeINPUT::BoxClicked);
      FControl = box;
      break;
    }
    case TIpHtmlInputType::hitRadio: {
      auto* radio = NewPageControl<TIpHtmlRadioButton>(parent);
      radio->SetBounds(0, 0, 13, 13);
      radio->SetChecked(Checked);
      radio->SetEnabled(button_enabled);
      radio->OnClick = TNotifyEvent(this, &TIpHtmlNodeINPUT::BoxClicked);
      FControl = radio;
      break;
    }
    case TIpHtmlInputType::hitSubmit:
    case TIpHtmlInputType::hitReset:
    case TIpHtmlInputType::hitButton: {
      auto* button = NewPageControl<TButton>(parent);
      std::string caption = Value;
      // Just these two types have a caption of their own; a plain button without VALUE stays
      // blank.
      if (caption.empty() && InputType == TIpHtmlInputType::hitSubmit) caption = "Submit";
      if (caption.empty() && InputType == TIpHtmlInputType::hitReset) caption = "Reset";
      button->SetCaption(PlainCaption(caption));
      button_size(button, caption);
      button->SetEnabled(button_enabled);
      button->OnClick = TNotifyEvent(this, &TIpHtmlNodeINPUT::ButtonClicked);
      FControl = button;
      break;
    }
    case TIpHtmlInputType::hitFile: {
      auto* panel = NewPageControl<TPanel>(parent);
      // Two pixels more than the button inside, which is the text's height plus 10 and sits one
      // pixel below the top: a text of 13 gives a panel of 25 and a button of 23.
      int height = ClampExtent(int64_t{ParentTextExtent(parent, "Wy").cy} + 12);
      panel->SetBounds(0, 0, 200, height);
      panel->SetBevelOuter(TBevelCut::bvNone);
      panel->SetBevelInner(TBevelCut::bvNone);
      panel->SetBorderWidth(0);
      panel->SetEnabled(button_enabled);
      // The button, the field and later the dialog are owned by the panel and go when it is
      // destroyed, so the node must not delete them.
      auto* browse = new TButton(panel);
      browse->SetCaption("Browse...");
      THtmlSize text = ParentTextExtent(parent, "Browse...");
      int button_width = ClampExtent(int64_t{text.cx} + 40);
      browse->SetBounds(200 - button_width, 1, button_width, ClampExtent(int64_t{text.cy} + 10));
      browse->SetParent(panel);
      browse->OnClick = TNotifyEvent(this, &TIpHtmlNodeINPUT::BrowseClicked);
      // A dialog from an earlier control belonged to that control's panel, so its pointer must not
      // be used again.
      file_dialog_ = nullptr;
      file_edit_ = new TEdit(panel);
      file_edit_->SetBounds(1, 1, std::max(200 - button_width, 0), std::max(height - 2, 0));
      file_edit_->SetParent(panel);
      FControl = panel;
      break;
    }
    // No control is assigned here, which is why the hint below is set behind a test for null.
    case TIpHtmlInputType::hitHidden:
      break;
    case TIpHtmlInputType::hitImage: {
      auto* button = NewPageControl<TIpHtmlImageButton>(parent);
      // A picture the node already holds is used again when the control is remade; the default
      // picture stands in while there is none.
      if (picture_ == nullptr && !Src.empty()) picture_ = Owner->GetImage(this, Owner->BuildURL(Src));
      if (picture_ == nullptr) picture_ = Owner->DefaultPicture();
      button->SetCaption(Value);
      button->SetEnabled(button_enabled);
      button->OnClick = TNotifyEvent(this, &TIpHtmlNodeINPUT::ButtonClicked);
      // Must come before BuildGlyph, which finds the button through FControl.
      FControl = button;
      BuildGlyph();
      break;
    }
  }
  if (FControl != nullptr) FControl->SetHint(Alt);
}

void TIpHtmlNodeINPUT::BuildGlyph() {
  auto* button = dynamic_cast<TIpHtmlImageButton*>(FControl);
  if (button == nullptr || picture_ == nullptr || picture_->Graphic() == nullptr) return;
  TGraphic& graphic = *picture_->Graphic();
  // At least one pixel each way, so that the bitmap is never made without an area.
  button->Glyph.SetSize(std::max(graphic.Width(), 1), std::max(graphic.Height(), 1));
  button->Glyph.SetTransparentColor(static_cast<TColor>(0xFEFEFE));
  TCanvas& canvas = button->Glyph.Canvas();
  // The whole bitmap is first filled with the colour declared transparent, so the parts the
  // graphic does not paint count as transparent.
  canvas.Brush.SetColor(static_cast<TColor>(0xFEFEFE));
  canvas.FillRect(RECT{0, 0, button->Glyph.Width(), button->Glyph.Height()});
  graphic.SetTransparent(false);
  canvas.Draw(0, 0, graphic);
  // The glyph is made once: an animated picture does not go on drawing on it.
  if (auto* animated = dynamic_cast<TIpAnimatedGraphic*>(&graphic)) animated->ForgetCanvas(&canvas);
  // The button draws the bitmap through a device context of its own.
  button->Glyph.ReleaseCanvas();
  button->GlyphChanged();
  // The button keeps its place and gets 4 pixels more than the glyph each way, as room for its
  // edge: a picture of 16 by 16 gives a button of 20 by 20.
  button->SetBounds(button->Left(), button->Top(), button->Glyph.Width() + 4, button->Glyph.Height() + 4);
}

void TIpHtmlNodeINPUT::LoadImages(TPicture* picture) {
  // The picture it holds, handed over again, stays.
  if (picture != picture_) {
    // The check comes before the old picture is deleted: should it raise, the node still holds a
    // valid picture.
    Owner->CheckPicture(picture);
    if (picture_ != nullptr && !Owner->IsDefaultPicture(picture_)) delete picture_;
    picture_ = picture;
  }
  // Done for the same picture too. The button's size follows the picture, so the layout has to be
  // asked for a new size afterwards.
  BuildGlyph();
  InvalidateSize();
}

void TIpHtmlNodeINPUT::Draw(TIpHtmlNodeBlock& block) {
  TIpHtmlNodeControl::Draw(block);
  // A radio button paints its background with its own colour, so it is given the one in force on
  // the page, if there is one.
  if (InputType == TIpHtmlInputType::hitRadio && FControl != nullptr && Props->BgColor() != kNoHtmlColor) {
    FControl->SetColor(Props->BgColor());
  }
}

void TIpHtmlNodeINPUT::TextChanged(TObject*) {
  // Value follows the typing, so that a control made anew by CreateControl starts with the text
  // the user left.
  if (FControl != nullptr) Value = FControl->Text();
  Owner->ControlClicked(this);
}

void TIpHtmlNodeINPUT::BoxClicked(TObject*) {
  // At most one of the two casts succeeds; the node's Checked is brought in line with the control
  // before the document is told.
  if (auto* box = dynamic_cast<TCheckBox*>(FControl)) Checked = box->Checked();
  if (auto* radio = dynamic_cast<TIpHtmlRadioButton*>(FControl)) {
    Checked = radio->Checked();
    if (Checked) UncheckRadioGroup();
  }
  Owner->ControlClicked(this);
}

void TIpHtmlNodeINPUT::UncheckRadioGroup() {
  // Searches the form, or the whole document for a button outside every form.
  TIpHtmlNode* scope = FormOf(this);
  if (scope == nullptr) scope = Owner->HtmlNode;
  TIpHtmlNodeFORM* form = FormOf(this);
  scope->EnumChildren(
      [this, form](TIpHtmlNode* node, void*) {
        auto* other = dynamic_cast<TIpHtmlNodeINPUT*>(node);
        if (other == nullptr || other == this || other->InputType != TIpHtmlInputType::hitRadio) return;
        // Comparing the forms matters for a search from the document's root, which also meets the
        // buttons inside forms: the same NAME there is another group.
        if (other->Name != Name || FormOf(other) != form) return;
        // Set on the node as well, so a button whose control is not made yet is cleared too.
        // SetChecked raises no click, so the handlers do not call each other in a circle.
        other->Checked = false;
        if (auto* radio = dynamic_cast<TIpHtmlRadioButton*>(other->FControl)) radio->SetChecked(false);
      },
      nullptr);
}

void TIpHtmlNodeINPUT::ButtonClicked(TObject*) {
  switch (InputType) {
    // An image input submits the form as a submit button does.
    case TIpHtmlInputType::hitSubmit:
    case TIpHtmlInputType::hitImage: SubmitRequest(); break;
    case TIpHtmlInputType::hitReset: ResetRequest(); break;
    default: Owner->ControlClicked(this); break;
  }
}

void TIpHtmlNodeINPUT::BrowseClicked(TObject*) {
  if (FControl == nullptr || file_edit_ == nullptr) return;
  // One dialog for every click, owned by the field's panel; it starts where the last
  // choice was made.
  if (file_dialog_ == nullptr) file_dialog_ = new TOpenDialog(FControl);
  // When the dialog is cancelled the field keeps its text.
  if (file_dialog_->Execute()) file_edit_->SetText(file_dialog_->FileName);
}

std::string TIpHtmlNodeINPUT::FileName() const {
  // The edit field goes with the panel that owns it.
  return FControl != nullptr && file_edit_ != nullptr ? file_edit_->Text() : std::string();
}

bool TIpHtmlNodeINPUT::Successful() {
  if (Name.empty() || Disabled) return false;
  switch (InputType) {
    case TIpHtmlInputType::hitText:
    // The live text of the control decides, and Value does so just while there is no control.
    case TIpHtmlInputType::hitPassword: return !(FControl != nullptr ? FControl->Text() : Value).empty();
    case TIpHtmlInputType::hitCheckbox:
    case TIpHtmlInputType::hitRadio: return Checked;
    case TIpHtmlInputType::hitFile: return !FileName().empty();
    default: return false;
  }
}

void TIpHtmlNodeINPUT::AddValues(std::vector<std::string>& names, std::vector<std::string>& values) {
  std::string value;
  switch (InputType) {
    case TIpHtmlInputType::hitText:
    case TIpHtmlInputType::hitPassword: value = FControl != nullptr ? FControl->Text() : Value; break;
    case TIpHtmlInputType::hitCheckbox:
    case TIpHtmlInputType::hitRadio: value = Value; break;
    // What is added is the chosen file's name as text; the file itself is not read here.
    case TIpHtmlInputType::hitFile: value = "file://" + FileName(); break;
    default: return;
  }
  if (value.empty()) return;
  names.push_back(Name);
  values.push_back(value);
}

void TIpHtmlNodeINPUT::Reset() {
  // Until CreateControl has run once nothing was remembered, and the node still has the page's
  // values.
  if (!initial_read_) return;
  switch (InputType) {
    case TIpHtmlInputType::hitText:
    case TIpHtmlInputType::hitPassword:
      // The control first, then Value: the change may call TextChanged, which stores the shortened
      // text, and the next line puts the full initial value back.
      if (FControl != nullptr) FControl->SetText(FieldText(initial_value_));
      Value = initial_value_;
      break;
    case TIpHtmlInputType::hitCheckbox:
      Checked = initial_checked_;
      if (auto* box = dynamic_cast<TCheckBox*>(FControl)) box->SetChecked(Checked);
      break;
    case TIpHtmlInputType::hitRadio:
      // Each button goes back to its own initial state, so the group need not be cleared here.
      Checked = initial_checked_;
      if (auto* radio = dynamic_cast<TIpHtmlRadioButton*>(FControl)) radio->SetChecked(Checked);
      break;
    default:
      break;
  }
}

// ---- BUTTON ----

void TIpHtmlNodeBUTTON::CreateControl(TWinControl* parent) {
  Owner->ControlMade(this);
  window_parent_ = parent;
  auto* button = NewPageControl<TButton>(parent);
  button->SetEnabled(!Disabled);
  std::string caption = Value;
  if (caption.empty() && ButtonType == TIpHtmlButtonType::hbtSubmit) caption = "Submit";
  if (caption.empty() && ButtonType == TIpHtmlButtonType::hbtReset) caption = "Reset";
  button->SetCaption(PlainCaption(caption));
  // Measured from the caption as written, before PlainCaption doubles its "&" characters.
  THtmlSize text = ParentTextExtent(parent, caption);
  button->SetBounds(0, 0, ClampExtent(int64_t{text.cx} + 40), ClampExtent(int64_t{text.cy} + 10));
  button->OnClick = TNotifyEvent(this, &TIpHtmlNodeBUTTON::ButtonClicked);
  FControl = button;
}

void TIpHtmlNodeBUTTON::ButtonClicked(TObject*) {
  switch (ButtonType) {
    case TIpHtmlButtonType::hbtSubmit: SubmitRequest(); break;
    case TIpHtmlButtonType::hbtReset: ResetRequest(); break;
    case TIpHtmlButtonType::hbtButton: Owner->ControlClicked(this); break;
  }
}

// ---- SELECT ----

void TIpHtmlNodeSELECT::CreateControl(TWinControl* parent) {
  Owner->ControlMade(this);
  window_parent_ = parent;
  THtmlSize text = ParentTextExtent(parent, "Wy");
  int64_t item_height = text.cy;
  if (Multiple) {
    auto* list = NewPageControl<TListBox>(parent);
    list->SetMultiSelect(true);
    // Without SIZE a list shows four items. The room of (item height + 4) per row holds
    // whole items only: the list is made just as high as those.
    int64_t rows = Size > 0 ? Size : 4;
    TListMetrics metrics = ListMetricsIn(parent);
    int64_t room = (int64_t{metrics.item} + 4) * rows;
    // With items of 13 pixels, a frame of 4 and 4 rows, the room is 17 * 4 = 68; (68 - 4) / 13
    // gives 4 whole items, and the list becomes 4 + 4 * 13 = 56 high. One item is shown at the
    // least.
    int64_t whole = std::max<int64_t>((room - metrics.frame) / metrics.item, 1);
    list->SetHeight(ClampExtent(metrics.frame + whole * metrics.item));
    list->SetEnabled(!Disabled);
    list->OnClick = TNotifyEvent(this, &TIpHtmlNodeSELECT::SelectionChanged);
    FControl = list;
  } else {
    auto* combo = NewPageControl<TComboBox>(parent);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    // The height a drop-down list is given is that of its open list.
    int64_t rows = Size > 0 ? Size : 8;
    // The extra row stands for the closed field above the open list: a text height of 13 and 8
    // rows give 17 * 9 = 153.
    combo->SetHeight(ClampExtent((item_height + 4) * (rows + 1)));
    combo->SetEnabled(!Disabled);
    combo->OnChange = TNotifyEvent(this, &TIpHtmlNodeSELECT::SelectionChanged);
    FControl = combo;
  }
  // Needs FControl, and must run before the width is worked out from the items.
  FillItems();
  TControlItems& items = Multiple ? static_cast<TListBox*>(FControl)->Items() : static_cast<TComboBox*>(FControl)->Items();
  // The widest item decides, but not less than 50; with the 40 added below, the control is at
  // least 90 pixels wide.
  int64_t widest = 50;
  TTextMeasurer measurer(parent->Font());
  for (int i = 0; i < items.Count(); ++i) widest = std::max<int64_t>(widest, measurer.Measure(items[i]).cx);
  FControl->SetWidth(ClampExtent(widest + 40));
}

// Fills the control from the OPTION nodes, for CreateControl and again for Reset. Entry i of
// options_ belongs to item i of the control; AddValues relies on this to find an item's VALUE.
void TIpHtmlNodeSELECT::FillItems() {
  options_.clear();
  auto* list = dynamic_cast<TListBox*>(FControl);
  auto* combo = dynamic_cast<TComboBox*>(FControl);
  if (list == nullptr && combo == nullptr) return;
  // The texts first, so that the control makes room for all of them at once.
  std::vector<std::string> texts;
  // Takes an option into both vectors or into neither, so that they stay in step; one whose first
  // child is not a text is left out.
  auto take = [&](TIpHtmlNodeOPTION* option) {
    if (option->ChildCount() == 0) return;
    auto* text_node = dynamic_cast<TIpHtmlNodeText*>(option->ChildNode(0));
    if (text_node == nullptr) return;
    texts.push_back(Trim(FoldedText(*text_node)));
    options_.push_back(option);
  };
  for (int i = 0; i < ChildCount(); ++i) {
    TIpHtmlNode* child = ChildNode(i);
    if (auto* option = dynamic_cast<TIpHtmlNodeOPTION*>(child)) {
      take(option);
    } else if (auto* group = dynamic_cast<TIpHtmlNodeOPTGROUP*>(child)) {
      // Looks at the group's direct children, so the options of a group are listed in page order
      // among the others, without an item for the group itself.
      for (int k = 0; k < group->ChildCount(); ++k) {
        if (auto* grouped = dynamic_cast<TIpHtmlNodeOPTION*>(group->ChildNode(k))) take(grouped);
      }
    }
  }
  // A negative listed_ means the select has not yet taken its share of the document's limit. The
  // share is taken once, so a Reset does not count the same options again. With room for 30 more,
  // a select of 100 options lists 30.
  if (listed_ < 0) {
    listed_ = std::clamp(TIpHtml::kMaxListedOptions - Owner->ListedOptions, 0, static_cast<int>(texts.size()));
    Owner->ListedOptions += listed_;
  }
  // Both vectors are cut alike, or options_ would no longer match the items.
  if (texts.size() > static_cast<size_t>(listed_)) {
    texts.resize(static_cast<size_t>(listed_));
    options_.resize(static_cast<size_t>(listed_));
  }
  TControlItems& items = list != nullptr ? list->Items() : combo->Items();
  TControlItemsUpdate update(items);
  items.Clear();
  size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size() + 1;
  items.Reserve(static_cast<int>(texts.size()), bytes);
  int selected = -1;  // a drop-down list shows the first item with the last selected text
  for (size_t i = 0; i < texts.size(); ++i) {
    int index = items.Add(texts[i]);
    // A list box marks every selected option at once, while a drop-down list has room for one, so
    // the last of them is remembered for the step below.
    if (!options_[i]->Selected) continue;
    if (list != nullptr) {
      list->SetSelected(index, true);
    } else {
      selected = static_cast<int>(i);
    }
  }
  if (combo != nullptr && selected >= 0) {
    // With the texts a, b, a and the third option selected, the index set is 0.
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == texts[static_cast<size_t>(selected)]) {
        combo->SetItemIndex(static_cast<int>(i));
        break;
      }
    }
  }
}

THtmlSize TIpHtmlNodeSELECT::GetDimensions(int32_t available_width) {
  // A drop-down list without its window yet: as high as its closed field will be.
  if (auto* combo = dynamic_cast<TComboBox*>(FControl); combo != nullptr && !combo->HandleAllocated() && window_parent_) {
    return {combo->Width(), ClosedDropDownHeight(window_parent_)};
  }
  return TIpHtmlNodeControl::GetDimensions(available_width);
}

void TIpHtmlNodeSELECT::SelectionChanged(TObject*) { Owner->ControlClicked(this); }

bool TIpHtmlNodeSELECT::Successful() {
  if (Name.empty() || Disabled) return false;
  // A list needs at least one selected item, a drop-down list a current one; without a control
  // nothing is sent.
  if (auto* list = dynamic_cast<TListBox*>(FControl)) return list->SelCount() > 0;
  if (auto* combo = dynamic_cast<TComboBox*>(FControl)) return combo->ItemIndex() >= 0;
  return false;
}

void TIpHtmlNodeSELECT::AddValues(std::vector<std::string>& names, std::vector<std::string>& values) {
  // An OPTION's VALUE is what is sent; without one its text.
  auto value_of = [&](int index, const std::string& text) {
    if (index >= 0 && index < static_cast<int>(options_.size()) && !options_[static_cast<size_t>(index)]->Value.empty()) {
      return options_[static_cast<size_t>(index)]->Value;
    }
    return text;
  };
  if (auto* list = dynamic_cast<TListBox*>(FControl)) {
    for (int i = 0; i < list->Items().Count(); ++i) {
      // Each selected item adds its own pair, so the same Name can occur several times, in the
      // order of the list.
      if (!list->Selected(i)) continue;
      names.push_back(Name);
      values.push_back(value_of(i, list->Items()[i]));
    }
  } else if (auto* combo = dynamic_cast<TComboBox*>(FControl)) {
    int index = combo->ItemIndex();
    if (index < 0) return;
    names.push_back(Name);
    values.push_back(value_of(index, combo->Items()[index]));
  }
}

// The user's choice lives in the control and does not touch the options' Selected, so filling it
// again brings back the page's selection.
void TIpHtmlNodeSELECT::Reset() { FillItems(); }

// ---- TEXTAREA ----

void TIpHtmlNodeTEXTAREA::CreateControl(TWinControl* parent) {
  Owner->ControlMade(this);
  window_parent_ = parent;
  auto* memo = NewPageControl<TMemo>(parent);
  // COLS is counted in widths of a "0" and ROWS in text heights; the products are formed in 64
  // bits and then cut.
  memo->SetBounds(0, 0, ClampExtent(int64_t{ParentTextExtent(parent, "0").cx} * Cols),
                  ClampExtent(int64_t{ParentTextExtent(parent, "Wy").cy} * Rows));
  memo->SetEnabled(!Disabled);
  memo->SetReadOnly(ReadOnly);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  // Must come before FillLines, which finds the memo through FControl.
  FControl = memo;
  FillLines();
  // Connected last, so that the first filling is not reported to the document as a change by the
  // user.
  memo->OnChange = TNotifyEvent(this, &TIpHtmlNodeTEXTAREA::TextChanged);
}

void TIpHtmlNodeTEXTAREA::FillLines() {
  auto* memo = dynamic_cast<TMemo*>(FControl);
  if (memo == nullptr) return;
  std::vector<std::string> lines;
  // Each text child becomes one entry of the memo's lines, folded like page text; children of
  // other kinds are skipped.
  for (int i = 0; i < ChildCount(); ++i) {
    if (auto* text_node = dynamic_cast<TIpHtmlNodeText*>(ChildNode(i))) lines.push_back(FoldedText(*text_node));
  }
  memo->SetLines(lines);
}

void TIpHtmlNodeTEXTAREA::TextChanged(TObject*) { Owner->ControlClicked(this); }

// A text of nothing but blanks is not sent; otherwise AddValues passes it on untrimmed.
bool TIpHtmlNodeTEXTAREA::Successful() { return FControl != nullptr && !Trim(FControl->Text()).empty(); }

void TIpHtmlNodeTEXTAREA::AddValues(std::vector<std::string>& names, std::vector<std::string>& values) {
  if (FControl == nullptr) return;
  names.push_back(Name);
  values.push_back(FControl->Text());
}

// Typing does not change the text nodes, so reading them again restores the page's text.
void TIpHtmlNodeTEXTAREA::Reset() { FillLines(); }

// ---- IFRAME ----

void TIpHtmlNodeIFRAME::CreateControl(TWinControl* parent) {
  Owner->ControlMade(this);
  // The node builds no control itself: the document is given the window, the node and FControl,
  // and decides what the frame shows.
  Owner->FrameNeeded(parent, this, FControl);
}

// The edit control with buttons: construction, parts, properties, text, layout, focus
// and keys. The inner editor's message handling is in dc_edit_wndproc.cpp, the drop-down
// in dc_edit_dropdown.cpp and the painting in dc_edit_paint.cpp.
#include "controls/dc_edit.h"

#include <algorithm>
#include <vector>

#include "controls/dc_classes.h"
#include "framework/application.h"
#include "framework/char_case.h"
#include "framework/form.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"

namespace {

// The windowed controls below parent, depth first in tab order.
void CollectTabOrder(TWinControl* parent, std::vector<TWinControl*>& list) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    if (auto* win = dynamic_cast<TWinControl*>(parent->Controls(i))) {
      list.push_back(win);
      CollectTabOrder(win, list);
    }
  }
}

const TClassInfo* FindStreamingClass(const std::string& name) { return TClassRegistry::Get().FindClass(name); }

}  // namespace

// Casts across from the object to its part interface: null and objects that are no part both fail
// the cast and give nullptr, the same answer as a part whose Host is unset.
TCustomDCEdit* OwningEdit(const TObject* part) {
  if (auto* edit_part = dynamic_cast<const IDCEditPart*>(part)) return edit_part->Host;
  return nullptr;
}

TDummyPopup::TDummyPopup(TComponent* owner) : TWinControl(owner) { SetVisible(false); }

// ---- construction --------------------------------------------------------------------

TCustomDCEdit::TCustomDCEdit(TComponent* owner) : TCustomControl(owner) {
  // Comes before the lookups at the end of the constructor, which find a class by name in the
  // registry.
  RegisterDCClasses();
  SetTabStop(true);
  width_ = 121;
  height_ = 21;
  color_ = clWindow;
  SetParentColor(false);
  button1_ = new TEditButton(this);
  button2_ = new TEditButton(this);
  button1_params_ = std::make_unique<TButtonParams>(button1_, TNotifyEvent(this, &TCustomDCEdit::ParamsChanged));
  button2_params_ = std::make_unique<TButtonParams>(button2_, TNotifyEvent(this, &TCustomDCEdit::ParamsChanged));
  button1_params_->SetKind(TButtonKind::bkDropDown);
  button2_params_->SetKind(TButtonKind::bkDots);
  button_count_ = 1;
  button2_->SetVisible(false);
  // The popup is a placeholder until SetParent makes the real parts. Their classes come from
  // virtual methods, and a virtual call made here would not reach a derived class's override.
  SetPopupClass(FindStreamingClass("TDummyPopup"));
  SetEditSourceClass(FindStreamingClass("TDummyEditSource"));
}

TCustomDCEdit::~TCustomDCEdit() {
  Destroying();
  CloseUp(false);
  RemoveDropDownHooks();
  // The parts can outlive this destructor's body, so their Host is cleared here; otherwise they
  // could still reach a control that is half destroyed.
  if (auto* part = dynamic_cast<IDCEditPart*>(editor_)) part->Host = nullptr;
  if (auto* part = dynamic_cast<IDCEditPart*>(popup_)) part->Host = nullptr;
  // Undoes the FreeNotification that AdoptPopup asks for when the popup has another owner.
  if (popup_ && popup_->Owner() != this) popup_->RemoveFreeNotification(this);
  if (accelerator_form_) {
    accelerator_form_->RemoveShortCutHandler(this);
    RemoveFreeNotification(accelerator_form_);
  }
  editor_subclassed_ = false;
}

// Follows the control from form to form: called on a change of parent and on creation of the
// window, it moves the shortcut handler when the form differs and does nothing when it is the
// same, so the handler is not added twice. The free notification lets Notification clear
// accelerator_form_ when the form goes first.
void TCustomDCEdit::ListenForAccelerator() {
  TCustomForm* form = ParentForm();
  if (form == accelerator_form_ || IsDestroying()) return;
  if (accelerator_form_) {
    accelerator_form_->RemoveShortCutHandler(this);
    RemoveFreeNotification(accelerator_form_);
  }
  accelerator_form_ = form;
  if (form) {
    form->AddShortCutHandler(this);
    FreeNotification(form);
  }
}

bool TCustomDCEdit::IsShortCut(uint16_t key, TShiftState shift) {
  // Alt must be down with Ctrl up, since AltGr arrives as Ctrl+Alt and would otherwise set off the
  // accelerator while a character is typed.
  if ((shift & (ssAlt | ssCtrl)) != ssAlt || !CanFocus() || !hwnd_ || !::IsWindowVisible(hwnd_)) return false;
  // The first single "&" decides; "&&" is a literal ampersand and is skipped as a pair. In "R&&D
  // &Name" the loop passes the pair at index 1 and compares N with the key. The bound i + 1 < size
  // ignores a trailing "&" and avoids the unsigned wrap that size - 1 would give for an empty
  // caption.
  for (size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != '&') continue;
    if (caption_[i + 1] == '&') {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(AnsiUpperChar(caption_[i + 1])) != key) return false;
    SetFocus();
    Click();
    return true;
  }
  return false;
}

void TCustomDCEdit::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  ListenForAccelerator();
  // An existing editor means the parts were made earlier, so moving the control to another parent
  // keeps them.
  if (!parent || !create_parts_ || parts_stopped_ || editor_) return;
  SetEditorClass(GetEditClass());
  SetPopupClass(GetPopupClass());
}

const TClassInfo* TCustomDCEdit::GetEditClass() const { return FindStreamingClass("TDCSimpleEdit"); }
const TClassInfo* TCustomDCEdit::GetPopupClass() const { return FindStreamingClass("TPopupListBox"); }

// ---- parts ---------------------------------------------------------------------------

void TCustomDCEdit::SetEditorClass(const TClassInfo* edit_class) {
  // No class, or one without a factory, leaves the control without an editor; GetText then answers
  // from pending_text_.
  if (!edit_class || !edit_class->factory) {
    editor_subclassed_ = false;
    FreeAndNil(editor_);
    edit_class_name_.clear();
    return;
  }
  if (!editor_ || !SameText(editor_->ClassName(), edit_class->name)) {
    DropEditor();
    // The class is passed by reference, so an override can put another one in its place before the
    // factory runs.
    EditorClassChanging(edit_class);
    // The unique_ptr frees the new component if it turns out not to be an editor. After release,
    // the control that was given to the factory as owner is responsible for it.
    std::unique_ptr<TComponent> made(edit_class->factory(this));
    auto* editor = dynamic_cast<TWinControl*>(made.get());
    if (!editor || !dynamic_cast<IDCEditor*>(editor)) return;  // not an editor: the control stays without one
    made.release();
    TakeEditor(editor);
  }
  editor_->SetParent(this);
  editor_->SetEnabled(Enabled());
  // Covers an editor whose window already exists but has not been reported through EditorCreated;
  // the flag keeps that work from running twice.
  if (editor_->HandleAllocated() && !editor_subclassed_) EditorCreated();
}

void TCustomDCEdit::AdoptEditor(TWinControl* editor) {
  // The current editor must be refused here, because DropEditor would free it before TakeEditor
  // could use it.
  if (editor == editor_ || !editor || !dynamic_cast<IDCEditor*>(editor)) return;
  DropEditor();
  TakeEditor(editor);
  editor_->SetParent(this);
  editor_->SetEnabled(Enabled());
  if (editor_->HandleAllocated() && !editor_subclassed_) EditorCreated();
}

void TCustomDCEdit::DropEditor() {
  editor_subclassed_ = false;
  // With Host cleared first, OwningEdit finds no control for the editor while it is being
  // destroyed.
  if (auto* part = dynamic_cast<IDCEditPart*>(editor_)) part->Host = nullptr;
  FreeAndNil(editor_);
}

void TCustomDCEdit::TakeEditor(TWinControl* editor) {
  editor_ = editor;
  dynamic_cast<IDCEditor*>(editor)->Host = this;
  editor_->SetTabStop(false);
  editor_->SetColor(Color());
  edit_class_name_ = editor->ClassName();
  // Text set while there was no editor goes into the new one here.
  ApplyPendingText();
}

void TCustomDCEdit::SetPopupClass(const TClassInfo* popup_class) {
  if (popup_ && popup_class && SameText(popup_->ClassName(), popup_class->name)) return;
  // Closed while popup_ still points at the open list, before that list is detached and perhaps
  // deleted.
  if (dropped_down_) CloseUp(false);
  TWinControl* old = popup_;
  if (old) {
    if (auto* part = dynamic_cast<IDCEditPart*>(old)) part->Host = nullptr;
    popup_ = nullptr;
    // A popup the control owns is deleted; one owned elsewhere lives on with its owner and just
    // loses its tie to this control. popup_ is already null, so a removal notice caused by the
    // delete no longer matches it in Notification.
    if (old->Owner() == this) {
      delete old;
    } else {
      old->RemoveFreeNotification(this);
    }
  }
  popup_class_name_.clear();
  if (!popup_class || !popup_class->factory) return;
  std::unique_ptr<TComponent> made(popup_class->factory(this));
  auto* popup = dynamic_cast<TWinControl*>(made.get());
  if (!popup) return;
  made.release();
  AdoptPopup(popup);
}

void TCustomDCEdit::AdoptPopup(TWinControl* popup) {
  if (popup == popup_ || !popup) return;
  // Passing no class retires the current popup: it is closed if open, then deleted or detached
  // depending on its owner.
  if (popup_) SetPopupClass(nullptr);
  popup_ = popup;
  // A popup owned elsewhere can be freed independently of this control; the notice lets
  // Notification clear popup_ in time.
  if (popup->Owner() != this) popup->FreeNotification(this);
  if (auto* part = dynamic_cast<IDCEditPart*>(popup)) part->Host = this;
  popup->SetVisible(false);
  popup->SetTabStop(false);
  popup->Font().Assign(Font());
  popup_class_name_ = popup->ClassName();
}

void TCustomDCEdit::SetEditSourceClass(const TClassInfo* source_class) {
  if (edit_source_ && source_class && SameText(edit_source_->ClassName(), source_class->name)) return;
  FreeAndNil(edit_source_);
  edit_source_class_name_.clear();
  if (!source_class || !source_class->factory) return;
  std::unique_ptr<TComponent> made(source_class->factory(this));
  auto* source = dynamic_cast<TEditSource*>(made.get());
  if (!source) return;
  made.release();
  edit_source_ = source;
  edit_source_class_name_ = source_class->name;
}

namespace {

// The class a name gives: nullptr when the form reader does not know it, the fallback
// when it is not registered for the part.
const TClassInfo* ChosenClass(const std::string& name, bool (*registered)(const std::string&),
                              const char* fallback) {
  const TClassInfo* chosen = FindStreamingClass(name);
  if (chosen && !registered(chosen->name)) chosen = FindStreamingClass(fallback);
  return chosen;
}

bool IsOfClass(const TObject* part, const std::string& name) { return part && SameText(part->ClassName(), name); }

}  // namespace

TComponent* TCustomDCEdit::OwnedPartOfClass(const TClassInfo* chosen, bool (*fits)(TComponent*)) const {
  if (!chosen) return nullptr;
  for (int i = 1; i < ComponentCount(); ++i) {
    TComponent* candidate = Components(i);
    if (candidate != editor_ && candidate != popup_ && candidate != edit_source_ &&
        candidate->ClassName() == chosen->name && fits(candidate))
      return candidate;
  }
  return nullptr;
}

void TCustomDCEdit::SetEditClassName(const std::string& name) {
  // While loading the name is just kept. Loaded calls this method again with it, and a matching
  // component the control owns by then is taken over instead of a second one being made.
  if (IsLoading()) {
    edit_class_name_ = name;
    return;
  }
  if (IsOfClass(editor_, name)) return;
  // An unknown name gives nullptr, and SetEditorClass then frees the editor; a known class that is
  // not registered as an editor gives TDCSimpleEdit.
  const TClassInfo* chosen = ChosenClass(name, IsRegisteredEditClass, "TDCSimpleEdit");
  // An editor of that class among the control's own components is taken over.
  if (TComponent* owned = OwnedPartOfClass(chosen, [](TComponent* c) {
        return dynamic_cast<TWinControl*>(c) != nullptr && dynamic_cast<IDCEditor*>(c) != nullptr;
      })) {
    AdoptEditor(static_cast<TWinControl*>(owned));
    return;
  }
  SetEditorClass(chosen);
}

void TCustomDCEdit::SetPopupClassName(const std::string& name) {
  if (IsLoading()) {
    popup_class_name_ = name;
    return;
  }
  if (IsOfClass(popup_, name)) return;
  const TClassInfo* chosen = ChosenClass(name, IsRegisteredPopupClass, "TDummyPopup");
  // A drop-down of that class among the control's own components is taken over.
  if (TComponent* owned =
          OwnedPartOfClass(chosen, [](TComponent* c) { return dynamic_cast<TWinControl*>(c) != nullptr; })) {
    AdoptPopup(static_cast<TWinControl*>(owned));
    return;
  }
  SetPopupClass(chosen);
}

void TCustomDCEdit::SetEditSourceClassName(const std::string& name) {
  if (IsLoading()) {
    edit_source_class_name_ = name;
    return;
  }
  if (IsOfClass(edit_source_, name)) return;
  const TClassInfo* chosen = ChosenClass(name, IsRegisteredEditSourceClass, "TDummyEditSource");
  // A value holder of that class among the control's own components is taken over.
  if (TComponent* owned =
          OwnedPartOfClass(chosen, [](TComponent* c) { return dynamic_cast<TEditSource*>(c) != nullptr; })) {
    // The old holder can be freed before the new one is taken: OwnedPartOfClass leaves the current
    // parts out, so the two are different objects.
    FreeAndNil(edit_source_);
    edit_source_ = static_cast<TEditSource*>(owned);
    edit_source_class_name_ = owned->ClassName();
    return;
  }
  SetEditSourceClass(chosen);
}

// The class names kept while loading are applied now, the value holder first.
void TCustomDCEdit::Loaded() {
  // The name setters below store the name and return while IsLoading holds, so they can take
  // effect only after the base call has ended the loading state.
  TCustomControl::Loaded();
  // The argument is a reference to the member itself, and the part setters clear that member. The
  // setters must therefore finish with the name, by looking up its class, before they exchange the
  // part.
  if (!edit_source_class_name_.empty()) SetEditSourceClassName(edit_source_class_name_);
  if (!edit_class_name_.empty()) SetEditClassName(edit_class_name_);
  if (editor_) editor_->SetParent(this);
  if (!popup_class_name_.empty()) SetPopupClassName(popup_class_name_);
  loading_pending_ = false;
  Layout();
  if (Focused()) MouseEntered();
}

void TCustomDCEdit::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == editor_) {
    editor_ = nullptr;
    editor_subclassed_ = false;
  }
  if (component == popup_) {
    // The popup is already going, so the hooks and the flag are reset directly instead of running
    // CloseUp on it.
    if (dropped_down_) {
      RemoveDropDownHooks();
      dropped_down_ = false;
    }
    popup_ = nullptr;
  }
  if (component == edit_source_) edit_source_ = nullptr;
  if (component == accelerator_form_) accelerator_form_ = nullptr;
  if (component == button1_) button1_ = nullptr;
  if (component == button2_) button2_ = nullptr;
}

// A fresh editor window has none of the control's state, so the text, the layout and the read-only
// setting are applied again each time one appears.
void TCustomDCEdit::EditorCreated() {
  editor_subclassed_ = true;
  ApplyPendingText();
  Layout();
  UpdateReadOnly();
}

void TCustomDCEdit::EditorDestroying() {
  // Reads the text while the window still exists; ApplyPendingText puts it back when EditorCreated
  // runs for the next window.
  if (editor_ && editor_->HandleAllocated()) pending_text_ = editor_->Text();
  editor_subclassed_ = false;
}

// ---- window --------------------------------------------------------------------------

void TCustomDCEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.caption = ToWide(caption_);
  params.style |= WS_CLIPCHILDREN;
  // Both border bits are cleared and then at most one is set: bsSingle without Flat gives the
  // client edge with Ctl3D on and the thin border with it off. A flat control or bsNone gets
  // neither.
  params.style &= ~static_cast<DWORD>(WS_BORDER);
  params.ex_style &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  if (border_style_ == TEditBorderStyle::bsSingle && !flat_) {
    if (ctl3d_) {
      params.ex_style |= WS_EX_CLIENTEDGE;
    } else {
      params.style |= WS_BORDER;
    }
  }
}

void TCustomDCEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  ListenForAccelerator();
  if (dropped_down_) CloseUp(false);
  if (editor_ && editor_->HandleAllocated() && !editor_subclassed_) EditorCreated();
  ApplyPendingText();
  Layout();
}

void TCustomDCEdit::DestroyWnd() {
  // The list is closed and the text copied before the base call destroys the window; CreateWnd
  // later applies the kept text.
  if (dropped_down_) CloseUp(false);
  pending_text_ = GetText();
  TCustomControl::DestroyWnd();
}

// ---- text ----------------------------------------------------------------------------

std::string TCustomDCEdit::GetText() const { return editor_ ? editor_->Text() : pending_text_; }

void TCustomDCEdit::ApplyPendingText() {
  // An empty pending text counts as nothing to apply, so the editor then keeps what it has. An
  // equal text is not set again.
  if (!editor_ || pending_text_.empty() || editor_->Text() == pending_text_) return;
  try {
    editor_->SetText(pending_text_);
  } catch (const EConvertError&) {
    pending_text_ = editor_->Text();  // a value editor keeps its value for a text it cannot show
  }
}

void TCustomDCEdit::SetText(const std::string& text) {
  if (!editor_) {
    // Kept until the editor exists, and read back meanwhile.
    if (text == pending_text_) return;
    pending_text_ = text;
    Change();
    return;
  }
  if (editor_->Text() == text) return;
  editor_->SetText(text);
  // The kept copy follows after the editor has taken the text, so a SetText that throws leaves the
  // copy unchanged and raises no OnChange.
  pending_text_ = text;
  Change();
}

void TCustomDCEdit::SetCaption(const std::string& value) {
  caption_ = value;
  if (hwnd_) ::SetWindowTextW(hwnd_, ToWide(value).c_str());
}

void TCustomDCEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomDCEdit::Click() {
  TCustomControl::Click();
  if (editor_) editor_->Click();
}

void TCustomDCEdit::SelectAll() {
  if (editor_ && editor_->HandleAllocated()) ::SendMessageW(editor_->Handle(), EM_SETSEL, 0, -1);
}

bool TCustomDCEdit::GetModified() const {
  if (editor_ && editor_->HandleAllocated()) {
    // The edit window keeps the modified flag itself; modified_ answers only while there is no
    // such window. The cast is needed because Handle is not const.
    return ::SendMessageW(const_cast<TWinControl*>(editor_)->Handle(), EM_GETMODIFY, 0, 0) != 0;
  }
  return modified_;
}

bool TCustomDCEdit::GetReadOnly() const { return read_only_ || source_read_only_; }

void TCustomDCEdit::SetReadOnly(bool value) {
  // Turning this off does not make the editor writable while source_read_only_ is set, since
  // GetReadOnly combines the two flags.
  read_only_ = value;
  UpdateReadOnly();
}

void TCustomDCEdit::UpdateReadOnly() {
  bool read_only = GetReadOnly();
  // The property reaches an editor derived from TCustomEdit even before it has a window; the
  // message reaches the window of an editor of another class.
  if (auto* edit = dynamic_cast<TCustomEdit*>(editor_)) edit->SetReadOnly(read_only);
  if (editor_ && editor_->HandleAllocated()) ::SendMessageW(editor_->Handle(), EM_SETREADONLY, read_only, 0);
}

void TCustomDCEdit::UpdateEditSource() {
  if (edit_source_) edit_source_->SetValue(GetText());
}

void TCustomDCEdit::CheckChange() {
  // check_running_ stops recursion when setting the source's value leads back here. It is reset on
  // an exception too, or later checks would all be skipped.
  if ((Application && Application->Terminated()) || changes_suppressed_ || check_running_) return;
  check_running_ = true;
  try {
    UpdateEditSource();
  } catch (...) {
    check_running_ = false;
    throw;
  }
  check_running_ = false;
}

// ---- properties ----------------------------------------------------------------------

void TCustomDCEdit::SetButtonCount(int count) {
  // Accepts 0, 1 or 2; other counts are ignored and leave the buttons as they are.
  if (count == button_count_ || count >= 3 || count < 0) return;
  button_count_ = count;
  if (button1_) button1_->SetVisible(count >= 1);
  if (button2_) button2_->SetVisible(count >= 2);
  Layout();
}

// Both button parameter objects report here, so a changed button is laid out again together with
// the editor beside it.
void TCustomDCEdit::ParamsChanged(TObject*) { Layout(); }

void TCustomDCEdit::SetBorderStyle(TEditBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  // The border is part of the window styles chosen in CreateParams, so a new value needs a new
  // window.
  RecreateWnd();
}

void TCustomDCEdit::SetFlat(bool value) {
  if (value == flat_) return;
  flat_ = value;
  RecreateWnd();
  Layout();
  UpdateFlatState();
  Invalidate();
}

void TCustomDCEdit::SetFrameBorderStyle(TFrameBorderStyle value) {
  if (value == frame_border_style_) return;
  frame_border_style_ = value;
  Layout();
  Invalidate();
}

void TCustomDCEdit::SetUseFrameBorder(bool value) {
  if (value == use_frame_border_) return;
  use_frame_border_ = value;
  Layout();
  Invalidate();
}

void TCustomDCEdit::SetLineColor(TColor value) {
  if (value == line_color_) return;
  line_color_ = value;
  // The line colour matters to two frame styles; with the others in use the new value is stored
  // without a repaint.
  bool in_use = use_frame_border_ && (frame_border_style_ == TFrameBorderStyle::fbsLine ||
                                      frame_border_style_ == TFrameBorderStyle::fbsLineBorder);
  if (in_use) Invalidate();
}

void TCustomDCEdit::SetCtl3D(bool value) {
  if (value == ctl3d_) return;
  ctl3d_ = value;
  ParentCtl3D = false;
  RecreateWnd();
  Layout();
}

void TCustomDCEdit::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  if (value) AdjustHeight();
}

void TCustomDCEdit::SetDroppedDown(bool value) {
  if (value) {
    DropDown();
  } else {
    CloseUp(true);
  }
}

void TCustomDCEdit::FontChanged() {
  TCustomControl::FontChanged();
  if (popup_) popup_->Font().Assign(Font());
  if (auto_size_) AdjustHeight();
}

void TCustomDCEdit::AdjustHeight() {
  // The screen's device context is used, so the height can be worked out before the control has a
  // window. The old font goes back in before the context is released.
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, Font().Handle());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // With a border of 1 pixel and a font 13 high, a 3D or flat control becomes 13 + 8 = 21 high,
  // and a plain one 19.
  int extra = ::GetSystemMetrics(SM_CYBORDER) * (ctl3d_ || flat_ ? 8 : 6);
  SetHeight(static_cast<int>(metrics.tmHeight) + extra);
}

void TCustomDCEdit::ColorChanged() {
  TCustomControl::ColorChanged();
  if (editor_) editor_->SetColor(Color());
}

void TCustomDCEdit::EnabledChanged() {
  TCustomControl::EnabledChanged();
  if (editor_) {
    editor_->SetEnabled(Enabled());
    editor_->Invalidate();
  }
  if (button1_) button1_->SetEnabled(Enabled());
  if (button2_) button2_->SetEnabled(Enabled());
}

void TCustomDCEdit::VisibleChanged() {
  TCustomControl::VisibleChanged();
  if (!Visible()) CloseUp(false);
}

// ---- layout --------------------------------------------------------------------------

void TCustomDCEdit::Resize() {
  TCustomControl::Resize();
  Layout();
}

void TCustomDCEdit::Layout() {
  // The layout needs the client area of a real window; calls made earlier are covered by the one
  // in CreateWnd.
  if (!hwnd_) return;
  // An open list was placed for the old geometry, so it is closed without accepting.
  if (dropped_down_) CloseUp(false);
  bool single = use_frame_border_ && (frame_border_style_ == TFrameBorderStyle::fbsSunkenSingle ||
                                      frame_border_style_ == TFrameBorderStyle::fbsRaisedSingle);
  bool framed = flat_ || use_frame_border_;
  int edge = single ? 2 : (framed ? 1 : 0);
  RECT client = ClientRect();
  int width = client.right, height = client.bottom;
  // The buttons are placed from the right edge inwards, button 2 outermost. For a flat control of
  // 121 by 21 with one button 17 wide, edge is 1, x is 120 and the button covers 103 to 120. The
  // editor starts at 2 and is 121 - 17 - 4 = 100 wide, ending just left of the button.
  int x = width - edge;
  int buttons = 0;
  if (button_count_ == 2 && button2_) {
    x = width - button2_->Width() - edge;
    button2_->SetBounds(x, edge, button2_->Width(), height - 2 * edge);
    buttons += button2_->Width();
  }
  if (button_count_ >= 1 && button1_) {
    button1_->SetBounds(x - button1_->Width(), edge, button1_->Width(), height - 2 * edge);
    buttons += button1_->Width();
  }
  if (!editor_) return;
  int b = framed ? 4 : 0;
  int top = framed ? 3 : 1;
  // The lower limit of 0 keeps the size from going negative when the control is smaller than its
  // buttons and frame.
  editor_->SetBounds(framed ? 2 : 0, top, std::max(width - buttons - b, 0), std::max(height - b - 1, 0));
  if (editor_->HandleAllocated()) {
    RECT format{1, top, width - b - 2, height - 2 - b};
    ::SendMessageW(editor_->Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
  }
}

// ---- focus and keys ------------------------------------------------------------------

bool TCustomDCEdit::IsOwnWindow(HWND window) const {
  if (!window || !hwnd_) return false;
  if (window == hwnd_ || ::IsChild(hwnd_, window)) return true;
  // The popup's window is compared separately, because it need not be a child of this control's
  // window.
  return popup_ && popup_->HandleAllocated() && window == const_cast<TWinControl*>(popup_)->Handle();
}

bool TCustomDCEdit::Focused() const {
  HWND focus = ::GetFocus();
  if (!focus || !hwnd_) return false;
  // Narrower than IsOwnWindow: focus in the drop-down does not count as focus in the control.
  return focus == hwnd_ || (editor_ && editor_->HandleAllocated() && focus == const_cast<TWinControl*>(editor_)->Handle());
}

void TCustomDCEdit::SetFocus() {
  if (!CanFocus()) {
    TCustomControl::SetFocus();  // raises
    return;
  }
  if (editor_ && editor_->HandleAllocated()) {
    // ::SetFocus delivers its focus messages before it returns, so the flag has to be right
    // beforehand for handlers that work out the flat state.
    mouse_outside_ = false;
    ::SetFocus(editor_->Handle());
    if (repaint_editor_on_focus_ && !flat_) editor_->Invalidate();
    return;
  }
  TCustomControl::SetFocus();
}

void TCustomDCEdit::FocusArrived() {
  mouse_outside_ = false;
  UpdateFlatState();
  DoEnter();
}

// The order matters to exit handlers: the list is closed without accepting and the text is handed
// to the edit source before DoExit runs, so OnExit sees the source's new value.
void TCustomDCEdit::FocusLeft() {
  CloseUp(false);
  CheckChange();
  mouse_outside_ = true;
  UpdateFlatState();
  DoExit();
}

void TCustomDCEdit::FocusNeighbour(bool forward) {
  TWinControl* parent = Parent();
  if (!parent) return;
  std::vector<TWinControl*> list;
  CollectTabOrder(parent, list);
  auto self = std::find(list.begin(), list.end(), this);
  if (self == list.end()) return;
  size_t count = list.size(), at = static_cast<size_t>(self - list.begin());
  for (size_t step = 1; step < count; ++step) {
    // Walks round the list once and stops short of the start. With 4 controls and this one at 0,
    // forward visits 1, 2, 3 and backward 3, 2, 1; adding count before subtracting keeps the
    // unsigned index from wrapping.
    size_t index = forward ? (at + step) % count : (at + count - step) % count;
    TWinControl* candidate = list[index];
    // The list includes nested controls, so this control's own editor and buttons are in it and
    // must be passed over.
    if (candidate == this || ContainsControl(candidate)) continue;
    if (candidate->TabStop() && candidate->CanFocus() && candidate->HandleAllocated() &&
        ::IsWindowVisible(candidate->Handle())) {
      candidate->SetFocus();
      return;
    }
  }
}

// Asking for the arrows keeps dialog navigation from taking them before KeyDown. While the list is
// open all keys are wanted, so Return and Escape arrive as well.
LRESULT TCustomDCEdit::DialogCode() const { return DLGC_WANTARROWS | (dropped_down_ ? DLGC_WANTALLKEYS : 0); }

void TCustomDCEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // The base call gets the key by reference and runs first; if it sets the key to 0, none of the
  // cases below applies.
  TCustomControl::KeyDown(key, shift);
  switch (key) {
    case VK_UP:
      if (shift & ssAlt) {
        CloseUp(true);
      } else {
        FocusNeighbour(false);
      }
      key = 0;
      break;
    case VK_DOWN:
      if (shift & ssAlt) {
        if (button1_ && button1_->Visible()) DropDown();
      } else {
        FocusNeighbour(true);
      }
      key = 0;
      break;
    case VK_RETURN:
      // With the list closed Return is used up here; with it open the key is left for further
      // handling.
      if (!dropped_down_) key = 0;
      break;
    default:
      break;
  }
}

void TCustomDCEdit::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // A single-line edit window beeps on these two characters, so they are dropped before they get
  // there.
  if (key == '\r' || key == '\x1b') key = 0;
}

void TCustomDCEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A click on the control itself dismisses an open list without accepting its choice, before the
  // base class handles the press.
  CloseUp(false);
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus()) SetFocus();
}

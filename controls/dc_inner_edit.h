// The inner editors of an edit control with buttons: single-line edits without border or
// 3D look that select their whole text when the keyboard brings the focus.
#pragma once

#include "controls/dc_edit.h"
#include "framework/stdctrls.h"

// Routes an editor's messages through its edit control's EditWndProc, which hands them
// back to the editor's own handling, and tells the control when the editor's window is
// made and goes.
template <class Base>
class TDCEditorOf : public Base, public IDCEditor {
 public:
  explicit TDCEditorOf(TComponent* owner) : Base(owner) {}
  void Dispatch(TMessage& message) final {
    if (Host && Host->Editor() == this && !this->IsDestroying()) {
      Host->EditWndProc(message);
    } else {
      EditorDispatch(message);
    }
  }
  // The editor's own handling: descendants extend this, not Dispatch.
  void EditorDispatch(TMessage& message) override { Base::Dispatch(message); }

 protected:
  void InitializeWnd() override {
    Base::InitializeWnd();
    if (Host && Host->Editor() == this) Host->EditorCreated();
  }
  void DestroyWnd() override {
    if (Host && Host->Editor() == this) Host->EditorDestroying();
    Base::DestroyWnd();
  }
};

class TDCSimpleEdit : public TDCEditorOf<TCustomEdit> {
 public:
  explicit TDCSimpleEdit(TComponent* owner);
  void EditorDispatch(TMessage& message) override;
  // The text stays with the object while its window is re-created.
  void DestroyWnd() override;

 protected:
  void CreateParams(TCreateParams& params) override;
};

// The editor registered for texts with a qualifier: a simple edit that keeps an edit
// mask for its owner (the mask is kept, not enforced).
class TDCMaskEdit : public TDCSimpleEdit {
 public:
  explicit TDCMaskEdit(TComponent* owner) : TDCSimpleEdit(owner) {}
  std::string EditMask;
};

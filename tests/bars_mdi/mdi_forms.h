// A minimal MDI frame form and MDI child form on the framework's forms, for the tests of
// the main-menu bar's MDI behaviour.
#pragma once

#include <windows.h>

#include "framework/form.h"

// A form with an MDI client window below its top dock site.
class TTestMDIFrame : public TForm {
 public:
  explicit TTestMDIFrame(TComponent* owner) : TForm(owner) {}
  HWND ClientHandle() const { return client_; }
  // The height kept free above the MDI client (the bars).
  int TopSpace = 60;
  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;

 private:
  void PlaceClient();
  HWND client_ = nullptr;
};

// A form that is an MDI child of a frame's client.
class TTestMDIChild : public TForm {
 public:
  TTestMDIChild(TComponent* owner, TTestMDIFrame* frame) : TForm(owner), frame_(frame) {}
  // The WM_ACTIVATE messages the child received.
  int Activations = 0;
  // Greys the close entry whenever its system menu is about to open.
  bool GreyCloseOnInit = false;
  void Dispatch(TMessage& message) override {
    if (message.Msg == WM_ACTIVATE) ++Activations;
    if (message.Msg == WM_INITMENUPOPUP && HIWORD(message.LParam) && GreyCloseOnInit) {
      ::EnableMenuItem(reinterpret_cast<HMENU>(message.WParam), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    TForm::Dispatch(message);
  }

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TTestMDIFrame* frame_;
};

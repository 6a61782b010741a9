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

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TTestMDIFrame* frame_;
};

// A label that shows a link: underlined text that turns to a highlight colour while the
// mouse is over it and opens its URL with the shell when clicked.
#pragma once

#include <string>

#include "framework/stdctrls.h"

class TTimer;

class TOvcURL : public TLabel {
 public:
  explicit TOvcURL(TComponent* owner);
  ~TOvcURL() override;
  void Loaded() override;

  std::string About() const { return "v3.08"; }
  void SetAbout(const std::string&) {}
  // The stored caption; the label shows the URL while it is empty.
  const std::string& CaptionText() const { return caption_; }
  void SetText(const std::string& text) override;
  const std::string& URL() const { return url_; }
  void SetURL(const std::string& url);
  TColor HighlightColor() const { return highlight_color_; }
  // clNone stands for the current font colour.
  void SetHighlightColor(TColor color);
  TColor VisitedColor() const { return visited_color_; }
  void SetVisitedColor(TColor color);
  bool UseVisitedColor = false;
  // The mouse cursor over the label: the hand point.
  static constexpr int Cursor = -21;

  void Click() override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Dispatch(TMessage& message) override;
  // Whether the hover timer runs (the mouse is taken to be over the label).
  bool Hovering() const { return hover_timer_ != nullptr; }

 protected:
  // Asks the shell to open the address; returns the shell's result (above 32 is success).
  virtual intptr_t OpenWithShell(const std::string& url);
  virtual void Beep();

 private:
  static constexpr TColor kNoSavedColor = 0x2000000;
  void HoverTick(TObject*);
  void ShowCaption();

  std::string caption_;
  std::string url_;
  TColor highlight_color_ = clRed;
  TColor visited_color_ = clPurple;
  TColor saved_color_ = kNoSavedColor;
  TTimer* hover_timer_ = nullptr;
};

// HTML tool-tips: THTMLHint, placed on a form, makes every tool-tip of the application a
// THTMLHintWindow, which measures and paints the hint text with the markup renderer
// (bold, line breaks, colours, links, images ...).
#pragma once

#include <string>

#include "controls/html_picture.h"
#include "framework/application.h"
#include "framework/hint.h"

class TImageList;
class TPictureContainer;

enum class THintStyle { hsRectangle, hsRounded };

PARLOX_DECLARE_EXCEPTION(EHTMLHintError, Exception);

class THTMLHint : public TComponent {
 public:
  // The owner must be a form without another THTMLHint (EHTMLHintError otherwise).
  explicit THTMLHint(TComponent* owner);
  ~THTMLHint() override;

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  TFont& HintFont() { return hint_font_; }
  void SetHintFont(const TFont& font) { hint_font_.Assign(font); }
  TPictureContainer* PictureContainer() const { return container_; }
  void SetPictureContainer(TPictureContainer* container);
  THTMLPictureCache& Pictures() { return pictures_; }

  TColor HintColor = clInfoBk;
  TColor URLColor = clBlue;
  bool Ellipsis = false;  // kept, not consulted
  int ShadowOffset = 1;
  TColor ShadowColor = clGray;
  int XMargin = 0;
  int YMargin = 0;
  THintStyle HintStyle = THintStyle::hsRectangle;
  TShowHintEvent OnShowHint;

  // The hint information of the last hint the application showed.
  const THintInfo& LastHintInfo() const { return last_info_; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void ApplicationShowHint(std::string& hint, bool& can_show, THintInfo& info);

  TImageList* images_ = nullptr;
  TFont hint_font_;
  THintInfo last_info_;
  THTMLPictureCache pictures_;
  TPictureContainer* container_ = nullptr;
};

// The THTMLHint of the application's main form (nullptr when it has none).
THTMLHint* FindHTMLHint();

class THTMLHintWindow : public THintWindow {
 public:
  explicit THTMLHintWindow(TComponent* owner);
  // Measures the text with the markup renderer, sizes the window to it, places it at the
  // hint position inside the screen and shows it without activating it.
  void ActivateHint(RECT rect, const std::string& hint) override;
  // The measured text, margins included.
  int TextWidth() const { return text_width_; }
  int TextHeight() const { return text_height_; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;

 private:
  THTMLHint* hint_ = nullptr;
  int text_width_ = 0;
  int text_height_ = 0;
};

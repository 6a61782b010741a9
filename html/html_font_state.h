// The font and layout properties in force while a block's queue is walked, with the
// measurements cached on the shared font records.
#pragma once

#include "html/html_element.h"
#include "html/html_props.h"

class TIpHtml;

class TIpHtmlFontState {
 public:
  explicit TIpHtmlFontState(TIpHtml& document);
  // Takes the element's props when it carries some.
  void Apply(const TIpHtmlProps* props);
  // An object was drawn or measured: the target's font must be selected again.
  void Forget() { canvas_font_ = nullptr; }
  // The word's extent in the font in force (cached on the element).
  THtmlSize WordExtent(TIpHtmlElement& element);
  // Selects the font in force on the target when another one is selected there.
  void SelectOnTarget();

  // What is in force at one place of the queue, so that a line that wraps back to an
  // earlier break can go on from there with the fonts of that place.
  struct Saved {
    TIpHtmlPropA* font;
    const TIpHtmlPropB* colours;
    TIpHtmlAlign alignment;
    TIpHtmlVAlign3 valignment;
    int32_t font_baseline;
    bool preformatted;
  };
  Saved Save() const { return {font_, colours_, Alignment, VAlignment, FontBaseline, Preformatted}; }
  void Restore(const Saved& saved);

  const TIpHtmlPropA* Font() const { return font_; }
  const TIpHtmlPropB* Colours() const { return colours_; }
  int32_t SpaceWidth() const { return font_->KnownSizeOfSpace.cx; }
  int32_t SpaceHeight() const { return font_->KnownSizeOfSpace.cy; }
  int32_t HyphenWidth() const { return font_->KnownSizeOfHyphen.cx; }
  int32_t Ascent() const { return font_->TmAscent; }
  int32_t Descent() const { return font_->TmDescent; }

  TIpHtmlAlign Alignment = TIpHtmlAlign::haLeft;
  TIpHtmlVAlign3 VAlignment = TIpHtmlVAlign3::hva3Baseline;
  int32_t FontBaseline = 0;
  bool Preformatted = false;

 private:
  void SelectFont(TIpHtmlPropA* font);
  TIpHtml& document_;
  TIpHtmlPropA* font_ = nullptr;
  const TIpHtmlPropB* colours_ = nullptr;
  const TIpHtmlPropA* canvas_font_ = nullptr;
};

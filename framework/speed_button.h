// A speed button: a button face with a glyph that never takes the focus. Pressing it
// with the left button holds it down while the pointer stays on it; releasing it there
// clicks it. The glyph may hold NumGlyphs images side by side (up, disabled, down); its
// bottom-left pixel is the transparent colour. A single image is drawn embossed when
// the button is disabled.
#pragma once

#include "framework/picture.h"
#include "framework/wincontrol.h"

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TCustomControl {
 public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  TBitmap& Glyph() { return glyph_; }
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  // Held down by the mouse now.
  bool Pressed() const { return pressed_; }

  void Dispatch(TMessage& message) override;

 protected:
  void Paint() override;
  // Called when the glyph's picture changes.
  virtual void GlyphChanged();
  // Draws the glyph image for the current state centred in r.
  void PaintGlyph(const RECT& r);

 private:
  void OnGlyphChange(TObject*);
  void SetPressed(bool value);

  TBitmap glyph_;
  int num_glyphs_ = 1;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  bool flat_ = false;
  bool pressed_ = false;
  bool tracking_ = false;
};

// The small buttons at the right end of an edit control with buttons, and the settings
// object through which forms set each of them.
#pragma once

#include "framework/cursors.h"
#include "framework/speed_button.h"

class TCustomDCEdit;

enum class TButtonKind { bkCustom, bkDropDown, bkDots };

// The embedded button: as wide as a vertical scroll bar at creation, visible, a child of
// its edit control.
class TEditButton : public TSpeedButton {
 public:
  explicit TEditButton(TCustomDCEdit* edit);
  TCustomDCEdit* Edit() const { return edit_; }
  // Focuses the edit, runs the click; a button without an OnClick handler toggles the
  // edit's drop-down instead.
  void Click() override;

 protected:
  void Paint() override;
  void GlyphChanged() override;

 private:
  TCustomDCEdit* edit_;
};

// Settings of one embedded button.
class TButtonParams : public TPersistent {
 public:
  TButtonParams(TEditButton* button, TNotifyEvent on_change);

  TEditButton& Button() const { return *button_; }
  // 0: automatic (the glyph's width + 4 for a custom glyph, a scroll bar's width else).
  int Width() const { return width_; }
  void SetWidth(int value);
  TCursor Cursor = crDefault;
  TButtonKind Kind() const { return kind_; }
  // bkDropDown and bkDots load their shared glyph; NumGlyphs is 1 for them.
  void SetKind(TButtonKind value);
  TBitmap& Glyph() const { return button_->Glyph(); }
  // A glyph of one's own: the kind becomes bkCustom.
  void SetGlyph(const TBitmap& glyph);
  int NumGlyphs() const { return button_->NumGlyphs(); }
  void SetNumGlyphs(int value);
  const std::string& Hint() const { return button_->Hint(); }
  void SetHint(const std::string& value) { button_->SetHint(value); }
  bool ShowHint() const { return button_->ShowHint(); }
  void SetShowHint(bool value) { button_->SetShowHint(value); }
  bool ParentShowHint() const { return button_->ParentShowHint; }
  void SetParentShowHint(bool value) { button_->ParentShowHint = value; }
  bool Visible() const { return button_->Visible(); }
  void SetVisible(bool value);

  // Runs the glyph-change rule: a custom glyph with Width 0 sizes the button to it.
  void GlyphChanged();

 private:
  void Changed();
  TEditButton* button_;
  TNotifyEvent on_change_;
  int width_ = 0;
  TButtonKind kind_ = TButtonKind::bkCustom;
  bool loading_glyph_ = false;
};

// The shared glyphs "DCEDIT_DROPDOWN" and "DCEDIT_DOTS" (loaded once).
const TBitmap& DropDownGlyph();
const TBitmap& DotsGlyph();

// Value editors that show a picture instead of text: a colour, a pen style, a brush style
// or a check box. They exchange their value with their edit control as window text.
#pragma once

#include "controls/dc_inner_edit.h"

class TGraphicEdit : public TDCEditorOf<TCustomControl> {
 public:
  TGraphicEdit(TComponent* owner, const std::string& value);
  std::string Text() const override { return value_; }
  // Raises EConvertError for a text that names no value of this kind.
  void SetText(const std::string& text) override;
  void EditorDispatch(TMessage& message) override;

 protected:
  // Raises EConvertError when the text is not acceptable.
  virtual void CheckValue(const std::string& text) const { (void)text; }
  void Paint() override;
  void EnabledChanged() override;
  virtual void PaintValue(TCanvas& canvas, RECT r) = 0;
  std::string value_;

 private:
  // Stores an accepted text; true when it differed.
  bool StoreValue(const std::string& text);
};

class TColorEdit : public TGraphicEdit {
 public:
  explicit TColorEdit(TComponent* owner) : TGraphicEdit(owner, "clBlack") {}

 protected:
  void CheckValue(const std::string& text) const override;
  void PaintValue(TCanvas& canvas, RECT r) override;
};

class TPenStyleEdit : public TGraphicEdit {
 public:
  explicit TPenStyleEdit(TComponent* owner) : TGraphicEdit(owner, "psSolid") {}

 protected:
  void PaintValue(TCanvas& canvas, RECT r) override;
};

class TBrushStyleEdit : public TGraphicEdit {
 public:
  explicit TBrushStyleEdit(TComponent* owner) : TGraphicEdit(owner, "bsSolid") {}

 protected:
  void PaintValue(TCanvas& canvas, RECT r) override;

 private:
  TBrush brush_;
};

// A check box: its value is "True" or "False" (the check bit exclusive-or a reference bit).
class TCheckEdit : public TDCEditorOf<TCustomControl> {
 public:
  explicit TCheckEdit(TComponent* owner);
  bool Value() const { return checked_ != reference_; }
  bool Modified() const { return modified_; }
  bool ClickAnywhere = false;
  bool Reference() const { return reference_; }
  void SetReference(bool value);
  std::string Text() const override { return Value() ? "True" : "False"; }
  void SetText(const std::string& text) override;
  void EditorDispatch(TMessage& message) override;

 protected:
  void Paint() override;
  void EnabledChanged() override;
  // Flips the value unless the edit control is read-only.
  void Toggle();
  RECT BoxRect() const;

 private:
  bool modified_ = false;
  bool reference_ = false;
  bool checked_ = false;
};

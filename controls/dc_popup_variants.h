// Drop-down lists that show pictures: colours, brush styles and pen styles. Each keeps a
// current value, selects the item named like the edit's text and gives that name back.
#pragma once

#include "controls/dc_popup_list.h"

class TPopupGraphicBox : public TPopupListBox {
 public:
  explicit TPopupGraphicBox(TComponent* owner);
  // Selects the value's item, unless it is already selected.
  void SetCurrentValue(int value);
  void Click() override;

 protected:
  void FillItems() override;
  std::string SelectedText() override;
  void SelectText(const std::string& text) override;
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;
  void Dispatch(TMessage& message) override;

  // What a variant supplies: its item count, an item's value and name (as the edit's text
  // names it), the text an item shows, the widest text, and the item's picture.
  virtual int ValueCount() const = 0;
  virtual int ValueAt(int index) const = 0;
  virtual std::string ValueName(int index) const = 0;
  virtual std::string DisplayText(int index) const = 0;
  // The list item's own text.
  virtual std::string ItemText(int index) const { return ValueName(index); }
  virtual std::string WidestText() const = 0;
  virtual void DrawSample(TCanvas& canvas, RECT r, int index) = 0;

 private:
  int IndexOfValue(int value) const;
};

class TPopupColorBox : public TPopupGraphicBox {
 public:
  explicit TPopupColorBox(TComponent* owner);

 protected:
  int ValueCount() const override;
  int ValueAt(int index) const override;
  std::string ValueName(int index) const override;
  std::string DisplayText(int index) const override;
  std::string WidestText() const override { return "clInactiveCaptionText"; }
  void DrawSample(TCanvas& canvas, RECT r, int index) override;
};

class TPopupBrushBox : public TPopupGraphicBox {
 public:
  explicit TPopupBrushBox(TComponent* owner);

 protected:
  int ValueCount() const override;
  int ValueAt(int index) const override { return index; }
  std::string ValueName(int index) const override;
  std::string DisplayText(int index) const override;
  std::string ItemText(int index) const override { return DisplayText(index); }
  std::string WidestText() const override { return "Horizontal"; }
  void DrawSample(TCanvas& canvas, RECT r, int index) override;
};

class TPopupPenBox : public TPopupGraphicBox {
 public:
  explicit TPopupPenBox(TComponent* owner);

 protected:
  int ValueCount() const override;
  int ValueAt(int index) const override { return index; }
  std::string ValueName(int index) const override;
  std::string DisplayText(int index) const override { return ValueName(index); }
  std::string WidestText() const override { return "InsideFrame"; }
  void DrawSample(TCanvas& canvas, RECT r, int index) override;
};

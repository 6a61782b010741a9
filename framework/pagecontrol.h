// Page control with tab sheets: a tab strip above the pages, one page shown at a time.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "wincontrol.h"

class TPageControl;

class TTabSheet : public TCustomControl {
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return page_control_; }
  void SetPageControl(TPageControl* control);
  // A sheet placed on a page control by its parent becomes one of its pages.
  void SetParent(TWinControl* parent) override;
  int PageIndex() const;
  void SetPageIndex(int index);
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool value);

 protected:
  void CreateParams(TCreateParams& params) override;
  void TextChanged() override;

 private:
  friend class TPageControl;
  TPageControl* page_control_ = nullptr;
  bool tab_visible_ = true;
};

using TTabChangingEvent = TEvent<TObject*, bool&>;

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const;  // EListError out of range
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The next or previous visible page, wrapping around.
  void SelectNextPage(bool forward);
  // The narrowest a tab may be, in pixels; -1 keeps the system's minimum.
  int TabMinWidth() const { return tab_min_width_; }
  void SetTabMinWidth(int width);
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void AdjustClientRect(RECT& rect) const override;
  void AlignControls(RECT& rect) override;
  LRESULT CNNotify(NMHDR& header) override;
  bool EraseBackground(HDC dc) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, int index);
  void UpdateTabs();
  void ShowActive();
  // Index of the page among the visible tabs (-1 when hidden).
  int TabIndexOf(const TTabSheet* page) const;
  TTabSheet* PageOfTab(int tab) const;

  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  int tab_min_width_ = -1;
};

// Ctrl+Tab and Ctrl+Shift+Tab pressed in a page control or a control on one of its pages
// turn to the next or previous page; Tab on the tabs goes to the first control of the
// page shown. True when the key was taken.
bool HandlePageControlKey(const MSG& msg);

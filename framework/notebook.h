// A notebook: pages on top of each other without tabs, one shown at a time; a program
// turns them (wizards).
#pragma once

#include <string>

#include "wincontrol.h"

// One page of a notebook; it fills the notebook.
class TPage : public TCustomControl {
 public:
  explicit TPage(TComponent* owner);

 protected:
  void CreateParams(TCreateParams& params) override;
};

class TNotebook : public TCustomControl {
 public:
  explicit TNotebook(TComponent* owner);
  // The pages are the notebook's TPage children, in the order they were placed.
  int PageCount() const;
  TPage* Pages(int index) const;  // EListError out of range
  int PageIndex() const { return page_index_; }
  // Shows page `index` (out of range: no change).
  void SetPageIndex(int index);
  // The caption of the page shown; setting it shows the page of that caption.
  std::string ActivePage() const;
  void SetActivePage(const std::string& caption);
  TNotifyEvent OnPageChanged;

  void Loaded() override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  void ShowPage();
  int page_index_ = 0;
};

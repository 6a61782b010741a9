/*
 * Stacks pages that fill the notebook and makes just the one at page_index_ visible. Page numbers
 * count only the TPage children, so other controls in between don't shift them. While loading, an
 * index is merely stored, and Loaded applies it once the pages exist.
 */
#include "notebook.h"

#include "strings.h"

TPage::TPage(TComponent* owner) : TCustomControl(owner) {
  SetAlign(TAlign::alClient);
  // Pages start hidden; ShowPage brings up the current one.
  SetVisible(false);
}

void TPage::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.style |= WS_CLIPCHILDREN;
  // Lets Tab reach the controls inside the page.
  params.ex_style |= WS_EX_CONTROLPARENT;
}

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner) {
  width_ = 150;
  height_ = 150;
}

void TNotebook::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.style |= WS_CLIPCHILDREN;
  params.ex_style |= WS_EX_CONTROLPARENT;
}

int TNotebook::PageCount() const {
  int count = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    if (dynamic_cast<TPage*>(Controls(i))) ++count;
  }
  return count;
}

TPage* TNotebook::Pages(int index) const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    auto* page = dynamic_cast<TPage*>(Controls(i));
    // n advances only on pages: with a button, page A and page B, index 1 gives B. A negative
    // index matches nothing and ends in the exception.
    if (page && n++ == index) return page;
  }
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TNotebook::SetPageIndex(int index) {
  if (IsLoading()) {
    page_index_ = index;  // the pages are not all read yet
    return;
  }
  if (index < 0 || index >= PageCount()) return;
  const bool changed = index != page_index_;
  page_index_ = index;
  // Runs even for an unchanged index, which sets the visibility of pages added since.
  ShowPage();
  if (changed && OnPageChanged && !IsLoading()) OnPageChanged(this);
}

std::string TNotebook::ActivePage() const {
  return page_index_ < PageCount() ? Pages(page_index_)->Caption() : std::string();
}

// The first page with exactly this caption wins; an unknown caption changes nothing.
void TNotebook::SetActivePage(const std::string& caption) {
  for (int i = 0; i < PageCount(); ++i) {
    if (Pages(i)->Caption() == caption) {
      SetPageIndex(i);
      return;
    }
  }
}

void TNotebook::Loaded() {
  TCustomControl::Loaded();
  ShowPage();
}

void TNotebook::ShowPage() {
  for (int i = 0; i < PageCount(); ++i) Pages(i)->SetVisible(i == page_index_);
}

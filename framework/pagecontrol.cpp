/*
 * Keeps a list of sheets in step with a native tab strip and shows one sheet at a time. Sheets
 * join or leave through SetPageControl, and the list holds sheets with hidden tabs too, so page
 * indexes and strip indexes can differ. A change to the list or to a caption rebuilds the strip; a
 * new active page leads to a realign and a switch of visibility. A click reaches the same display
 * step through CNNotify, and only there are OnChanging and OnChange raised.
 */
#include "pagecontrol.h"

#include <algorithm>

#include "strings.h"

// ---- TTabSheet -----------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner) { SetVisible(false); }

// Leaving the page control here keeps a dead pointer out of its page list.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.style |= WS_CLIPCHILDREN;
  params.ex_style |= WS_EX_CONTROLPARENT;
}

void TTabSheet::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  if (auto* control = dynamic_cast<TPageControl*>(parent)) {
    if (page_control_ != control) SetPageControl(control);
  } else if (page_control_ && parent != page_control_) {
    SetPageControl(nullptr);
  }
}

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == page_control_) return;
  if (page_control_) page_control_->RemovePage(this);
  // Set before InsertPage, because SetActivePage ignores a sheet that does not yet point to this
  // page control.
  page_control_ = control;
  if (control) {
    control->InsertPage(this);
    // The base version is enough, as membership is already settled; when SetParent led here, the
    // parent matches and nothing is done.
    if (Parent() != control) TCustomControl::SetParent(control);
  }
}

int TTabSheet::PageIndex() const {
  if (!page_control_) return -1;
  auto& pages = page_control_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (page_control_) page_control_->MovePage(this, index);
}

void TTabSheet::SetTabVisible(bool value) {
  if (value == tab_visible_) return;
  tab_visible_ = value;
  if (page_control_) {
    // The flag is already false, so the search skips this sheet.
    if (!value && page_control_->active_ == this) page_control_->SelectNextPage(true);
    page_control_->UpdateTabs();
  }
}

void TTabSheet::TextChanged() {
  TCustomControl::TextChanged();
  if (page_control_) page_control_->UpdateTabs();
}

// ---- TPageControl --------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  width_ = 289;
  height_ = 193;
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  // Sheets destroyed after this must not call RemovePage on a page control that is gone.
  for (TTabSheet* page : pages_) page->page_control_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = WC_TABCONTROLW;
  params.style |= WS_CLIPCHILDREN;
  params.ex_style |= WS_EX_CONTROLPARENT;
}

void TPageControl::InitializeWnd() {
  if (tab_min_width_ >= 0) ::SendMessageW(hwnd_, TCM_SETMINTABWIDTH, 0, tab_min_width_);
  // Sheets added before the window existed have no tabs yet, as UpdateTabs does nothing without a
  // handle.
  UpdateTabs();
}

void TPageControl::SetTabMinWidth(int width) {
  tab_min_width_ = width;
  if (HandleAllocated()) {
    ::SendMessageW(hwnd_, TCM_SETMINTABWIDTH, 0, width);
    UpdateTabs();
  }
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return pages_[static_cast<size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  UpdateTabs();
  // The first sheet with a visible tab becomes active; later ones leave the choice alone.
  if (!active_ && page->TabVisible()) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  if (active_ == page) {
    SelectNextPage(true);
    // The search ends at its starting page, so a sheet with the only visible tab is still active
    // here; clearing the pointer keeps it from outliving the sheet.
    if (active_ == page) active_ = nullptr;
  }
  pages_.erase(std::find(pages_.begin(), pages_.end(), page));
  UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* page, int index) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  pages_.erase(it);
  // The index counts places after the removal and is clamped: in A, B, C, moving A to 2 gives B,
  // C, A, and so does 5.
  index = std::clamp(index, 0, PageCount());
  pages_.insert(pages_.begin() + index, page);
  UpdateTabs();
}

int TPageControl::TabIndexOf(const TTabSheet* page) const {
  int tab = 0;
  for (TTabSheet* p : pages_) {
    if (!p->TabVisible()) continue;
    if (p == page) return tab;
    ++tab;
  }
  return -1;
}

// Inverse of TabIndexOf: with B hidden in A, B, C, tab 1 is C. A tab of -1, meaning no selection,
// never counts down to zero and gives null.
TTabSheet* TPageControl::PageOfTab(int tab) const {
  for (TTabSheet* p : pages_) {
    if (!p->TabVisible()) continue;
    if (tab-- == 0) return p;
  }
  return nullptr;
}

void TPageControl::UpdateTabs() {
  if (!HandleAllocated()) return;
  ::SendMessageW(hwnd_, TCM_DELETEALLITEMS, 0, 0);
  int tab = 0;
  for (TTabSheet* page : pages_) {
    if (!page->TabVisible()) continue;
    std::wstring caption = ToWide(page->Text());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    ::SendMessageW(hwnd_, TCM_INSERTITEMW, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
  }
  ::SendMessageW(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(TabIndexOf(active_)), 0);
  Realign();
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->page_control_ != this) return;
  if (page == active_) return;
  active_ = page;
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so a change made in code raises neither event.
  if (HandleAllocated()) ::SendMessageW(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(TabIndexOf(page)), 0);
  ShowActive();
}

void TPageControl::ShowActive() {
  Realign();
  for (TTabSheet* p : pages_) p->SetVisible(p == active_);
  if (active_) active_->Invalidate();
}

int TPageControl::ActivePageIndex() const {
  return active_ ? static_cast<int>(std::find(pages_.begin(), pages_.end(), active_) - pages_.begin()) : -1;
}

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SelectNextPage(bool forward) {
  if (pages_.empty()) return;
  int n = PageCount();
  int start = std::max(ActivePageIndex(), 0);
  for (int step = 1; step <= n; ++step) {
    // Adding n after the first remainder keeps a backward step in range: with 3 pages, going back
    // 1 from 0 gives -1, then 2.
    int i = ((start + (forward ? step : -step)) % n + n) % n;
    if (pages_[static_cast<size_t>(i)]->TabVisible()) {
      SetActivePage(pages_[static_cast<size_t>(i)]);
      return;
    }
  }
}

void TPageControl::AdjustClientRect(RECT& rect) const {
  if (hwnd_) {
    ::SendMessageW(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
  } else {
    // An estimate until the window can be asked: 289 by 193 becomes left 4, top 28, right 285,
    // bottom 189.
    rect.top += 24;
    ::InflateRect(&rect, -4, -4);
  }
}

void TPageControl::AlignControls(RECT& rect) {
  for (TTabSheet* page : pages_) {
    // Hidden pages get the same bounds as the active one; a negative extent becomes 0.
    page->SetBounds(rect.left, rect.top, std::max(0L, rect.right - rect.left), std::max(0L, rect.bottom - rect.top));
  }
  TWinControl::AlignControls(rect);
}

bool TPageControl::EraseBackground(HDC dc) {
  RECT r;
  ::GetClientRect(hwnd_, &r);
  ::FillRect(dc, &r, ColorBrush());
  return true;
}

LRESULT TPageControl::CNNotify(NMHDR& header) {
  switch (header.code) {
    case TCN_SELCHANGING: {
      bool allow = true;
      if (OnChanging) OnChanging(this, allow);
      // TRUE tells the tab control to refuse the change.
      return allow ? FALSE : TRUE;
    }
    case TCN_SELCHANGE: {
      int tab = static_cast<int>(::SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0));
      // The strip has already moved its selection, so only the pointer and the display need to
      // follow.
      active_ = PageOfTab(tab);
      ShowActive();
      if (OnChange) OnChange(this);
      return 0;
    }
    default:
      return 0;
  }
}

namespace {

// Focuses a control as the dialog manager does when the user tabs to it: an edit gets
// its whole text selected.
void TabTo(HWND control) {
  ::SetFocus(control);
  if (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(control, EM_SETSEL, 0, -1);
}

}  // namespace

bool HandlePageControlKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  // GetKeyState is negative while a key is down, so this branch is Tab without Ctrl.
  if (::GetKeyState(VK_CONTROL) >= 0) {
    // Tab on the tabs themselves goes into the page shown (the dialog manager would pass
    // over the page to the next control beside the page control).
    auto* pages = dynamic_cast<TPageControl*>(TWinControl::FromHandle(msg.hwnd));
    if (!pages || ::GetKeyState(VK_SHIFT) < 0 || !pages->ActivePage() || !pages->ActivePage()->HandleAllocated()) {
      return false;
    }
    HWND page = pages->ActivePage()->Handle();
    HWND first = ::GetNextDlgTabItem(page, nullptr, FALSE);
    if (!first || !::IsChild(page, first)) return false;
    TabTo(first);
    return true;
  }
  // Climbs from the window that got the key, so with nested page controls the innermost one turns.
  for (HWND hwnd = msg.hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    if (auto* pages = dynamic_cast<TPageControl*>(TWinControl::FromHandle(hwnd))) {
      pages->SelectNextPage(::GetKeyState(VK_SHIFT) >= 0);
      // The focus may have been on the page now hidden: the tabs take it.
      if (pages->CanFocus()) pages->SetFocus();
      return true;
    }
  }
  return false;
}

/*
 * Keeps a window's scroll bar in step with a range, page and position in pixels, and skips calls
 * that would change nothing. Calls go to the flat functions of comctl32 when they were found,
 * otherwise to the plain ones of Windows. The function pointers sit in one static record shared by
 * all bars, filled at the first query if start-up has not done so.
 */
#include "html/html_scroll_bar.h"

#include <commctrl.h>

#include <algorithm>

namespace {

struct FlatScrollBarFunctions {
  bool looked_up = false;
  decltype(&::FlatSB_GetScrollInfo) get_info = nullptr;
  decltype(&::FlatSB_GetScrollPos) get_pos = nullptr;
  decltype(&::FlatSB_SetScrollPos) set_pos = nullptr;
  decltype(&::FlatSB_SetScrollProp) set_prop = nullptr;
  decltype(&::FlatSB_SetScrollInfo) set_info = nullptr;
};

FlatScrollBarFunctions& Functions() {
  static FlatScrollBarFunctions functions;
  return functions;
}

template <class F>
void LookUp(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const FlatScrollBarFunctions& Looked() {
  FlatScrollBarFunctions& f = Functions();
  if (!f.looked_up) IpHtmlLookUpFlatScrollBars();
  return f;
}

}  // namespace

void IpHtmlLookUpFlatScrollBars() {
  FlatScrollBarFunctions& f = Functions();
  // Set before the module is sought, so a failed lookup is not repeated at the next query.
  f.looked_up = true;
  HMODULE module = ::GetModuleHandleW(L"comctl32.dll");
  if (module == nullptr) module = ::LoadLibraryW(L"comctl32.dll");
  if (module == nullptr) return;
  LookUp(module, "FlatSB_GetScrollInfo", f.get_info);
  LookUp(module, "FlatSB_GetScrollPos", f.get_pos);
  LookUp(module, "FlatSB_SetScrollPos", f.set_pos);
  LookUp(module, "FlatSB_SetScrollProp", f.set_prop);
  LookUp(module, "FlatSB_SetScrollInfo", f.set_info);
}

bool IpHtmlHasFlatScrollBars() {
  const FlatScrollBarFunctions& f = Looked();
  // One missing function turns all calls to the plain ones, so the two sets are not mixed on a
  // bar.
  return f.get_info && f.get_pos && f.set_pos && f.set_prop && f.set_info;
}

int32_t TIpHtmlScrollBar::Update(int32_t range, int32_t page, int32_t position) {
  range = std::max(range, 0);
  page = std::max(page, 0);
  position = std::clamp(position, 0, range > page ? range - page : 0);
  // The same values again leave the bar as it is (setting them redraws it).
  if (applied_ && range == range_ && page == page_ && position == position_) return position_;
  range_ = range;
  page_ = page;
  position_ = position;
  applied_ = true;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The system's maximum is inclusive: a range of 1000 is 0..999, and with a page of 300 the last
  // position is 999 - 300 + 1 = 700, the same as MaxPosition.
  info.nMax = range_ > 0 ? range_ - 1 : 0;
  info.nPage = static_cast<UINT>(page_);
  info.nPos = position_;
  if (IpHtmlHasFlatScrollBars()) {
    Looked().set_info(owner_, Bar(), &info, TRUE);
  } else {
    ::SetScrollInfo(owner_, Bar(), &info, TRUE);
  }
  return position_;
}

int32_t TIpHtmlScrollBar::SetPosition(int32_t position) {
  position = std::clamp(position, 0, MaxPosition());
  if (position == position_) return position_;
  position_ = position;
  // The system may already stand at the new position; setting it again would only redraw the bar.
  int current = IpHtmlHasFlatScrollBars() ? Looked().get_pos(owner_, Bar()) : ::GetScrollPos(owner_, Bar());
  if (current != position_) {
    if (IpHtmlHasFlatScrollBars()) {
      Looked().set_pos(owner_, Bar(), position_, TRUE);
    } else {
      ::SetScrollPos(owner_, Bar(), position_, TRUE);
    }
  }
  return position_;
}

int32_t TIpHtmlScrollBar::TrackPosition() const {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_TRACKPOS;
  if (IpHtmlHasFlatScrollBars()) {
    Looked().get_info(owner_, Bar(), &info);
  } else {
    ::GetScrollInfo(owner_, Bar(), &info);
  }
  return info.nTrackPos;
}

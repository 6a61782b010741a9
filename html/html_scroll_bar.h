// The internal panel's scroll bars, through the flat scroll-bar functions of the common
// controls, looked up once when the engine starts (the plain scroll-bar functions stand in
// when the system has none). Positions are pixels of the page.
#pragma once

#include <windows.h>

#include <cstdint>

enum class TIpHtmlScrollKind { Horizontal, Vertical };

// Looks the flat scroll-bar functions up (start-up of the HTML engine).
void IpHtmlLookUpFlatScrollBars();
// Whether the system offers them.
bool IpHtmlHasFlatScrollBars();

class TIpHtmlScrollBar {
 public:
  static constexpr int32_t kLineStep = 8;
  static constexpr int32_t kPageStep = 80;

  TIpHtmlScrollBar(HWND owner, TIpHtmlScrollKind kind) : owner_(owner), kind_(kind) {}
  TIpHtmlScrollBar(const TIpHtmlScrollBar&) = delete;
  TIpHtmlScrollBar& operator=(const TIpHtmlScrollBar&) = delete;

  TIpHtmlScrollKind Kind() const { return kind_; }
  int32_t Position() const { return position_; }
  int32_t Range() const { return range_; }
  int32_t Page() const { return page_; }
  // The largest position: the range less the visible part.
  int32_t MaxPosition() const { return range_ > page_ ? range_ - page_ : 0; }
  bool Visible() const { return range_ > page_; }
  bool Tracking = true;

  // Range, visible extent and position to the system in one call; the position is
  // clamped to 0..MaxPosition. Returns the position.
  int32_t Update(int32_t range, int32_t page, int32_t position);
  // Moves the thumb (clamped); returns the new position.
  int32_t SetPosition(int32_t position);
  // The thumb position while it is dragged (for ranges above 32767 the message's 16 bits
  // do not hold it).
  int32_t TrackPosition() const;

 private:
  int Bar() const { return kind_ == TIpHtmlScrollKind::Horizontal ? SB_HORZ : SB_VERT; }
  HWND owner_;
  TIpHtmlScrollKind kind_;
  int32_t position_ = 0, range_ = 0, page_ = 0;
  bool applied_ = false;  // the values above are the system's
};

// The terminal control's view: cell size and fonts, layout and scroll bars, painting and
// the caret.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "terminal/charset_mapping.h"
#include "terminal/terminal_control.h"
#include "terminal/terminal_emulator.h"

namespace {

// Asks GDI once per face and remembers the answer for the life of the process, a missing face
// included, so a font installed later goes unnoticed.
bool FontInstalled(const std::string& face) {
  static std::map<std::string, bool> known;
  auto it = known.find(face);
  if (it != known.end()) return it->second;
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  HDC dc = ::GetDC(nullptr);
  ::EnumFontFamiliesExA(
      dc, &wanted,
      [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
        *reinterpret_cast<bool*>(data) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, dc);
  return known[face] = found;
}

// Whether the font draws the box-drawing characters of code page 437.
bool HasBoxDrawing(const std::string& face) {
  // GDI quietly substitutes another font for an unknown face, so the answer is about this face
  // only if FontInstalled has confirmed it first.
  HFONT font = ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, face.c_str());
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  const wchar_t box[] = {0x2500, 0x2502, 0x250C, 0x253C};
  WORD glyphs[4] = {};
  const bool ok = ::GetGlyphIndicesW(dc, box, 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 4 &&
                  std::none_of(std::begin(glyphs), std::end(glyphs), [](WORD g) { return g == 0xFFFF; });
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  return ok;
}

// The monospace font drawn where "Terminal" is missing (Wine has none).
const std::string& TerminalStandIn() {
  // Chosen once, at the first call: the first installed candidate with line-drawing glyphs, else
  // the first installed one, else a name for which GDI finds a substitute.
  static const std::string face = [] {
    const char* candidates[] = {"Fixedsys", "Lucida Console", "Courier New", "DejaVu Sans Mono", "Courier"};
    for (const char* c : candidates) {
      if (FontInstalled(c) && HasBoxDrawing(c)) return std::string(c);
    }
    for (const char* c : candidates) {
      if (FontInstalled(c)) return std::string(c);
    }
    return std::string("Courier New");
  }();
  return face;
}

}  // namespace

std::string TIpCustomTerminal::DrawnFace(const std::string& face) {
  const std::string name = face == kDefaultFontName ? Font().Name() : face;
  if (name == "Terminal" && !FontInstalled("Terminal")) return TerminalStandIn();
  return name;
}

bool TIpCustomTerminal::DrawsOemAsUnicode(const std::string& face) {
  const std::string name = face == kDefaultFontName ? Font().Name() : face;
  return name == "Terminal" && !FontInstalled("Terminal");
}

// The cache key is the drawn face and the double-height flag, not size or style, so DropFonts must
// run whenever Font() changes. The handles belong to the cache; callers select them and must not
// delete them.
HFONT TIpCustomTerminal::CellFont(const std::string& face, bool double_height) {
  const std::string drawn = DrawnFace(face);
  for (const TCachedFont& f : fonts_) {
    if (f.face == drawn && f.double_height == double_height) return f.font;
  }
  LOGFONTA lf{};
  lf.lfHeight = Font().Height() * (double_height ? 2 : 1);
  if (DrawsOemAsUnicode(face)) {
    // The stand-in for the raster "Terminal" font takes its cells: the height as the cell
    // height and two thirds of it as the width (8 x 12 for the usual 12 pixels).
    const int cell_height = std::abs(Font().Height());
    lf.lfHeight = cell_height * (double_height ? 2 : 1);
    lf.lfWidth = cell_height * 2 / 3 * (double_height ? 2 : 1);
  }
  lf.lfWeight = (Font().Style() & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (Font().Style() & fsItalic) ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynA(lf.lfFaceName, drawn.c_str(), LF_FACESIZE);
  HFONT font = ::CreateFontIndirectA(&lf);
  fonts_.push_back(TCachedFont{drawn, double_height, font});
  return font;
}

void TIpCustomTerminal::DropFonts() {
  for (const TCachedFont& f : fonts_) ::DeleteObject(f.font);
  fonts_.clear();
}

void TIpCustomTerminal::FontChanged() {
  TIpBaseWinControl::FontChanged();
  // The old fonts go first, or MeasureCell would get them back from the cache. MeasureCell
  // repaints when the cell size changes, so the Invalidate here covers a change of style alone.
  DropFonts();
  if (HandleAllocated()) {
    MeasureCell();
    Invalidate();
  }
}

void TIpCustomTerminal::ColorChanged() {
  TIpBaseWinControl::ColorChanged();
  if (HandleAllocated()) Invalidate();
}

void TIpCustomTerminal::MeasureCell() {
  std::vector<std::string> names;
  if (TIpCharSetMapping* sets = CurrentEmulator()->CharSetMapping(); sets && sets->Count() > 0) {
    sets->GetFontNames(names);
  } else {
    names.push_back(kDefaultFontName);
  }
  int height = 0, width = 0;
  HDC dc = ::GetDC(hwnd_);
  // One cell size serves all fonts of the character sets, so it takes the largest height and the
  // largest width among them.
  for (const std::string& name : names) {
    HGDIOBJ old = ::SelectObject(dc, CellFont(name, false));
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    height = std::max(height, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    int w = tm.tmAveCharWidth;
    if ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0 && !DrawsOemAsUnicode(name))
      w = tm.tmAveCharWidth + (tm.tmMaxCharWidth - tm.tmAveCharWidth) / 2;
    width = std::max(width, w);
  }
  ::ReleaseDC(hwnd_, dc);
  if (height != char_height_ || width != char_width_) {
    char_height_ = height;
    char_width_ = width;
    if (HandleAllocated()) {
      Layout();
      Invalidate();
    }
  }
}

void TIpCustomTerminal::CreateParams(TCreateParams& params) {
  TIpBaseWinControl::CreateParams(params);
  params.style |= WS_TABSTOP;
  if (border_style_ == TIpTerminalBorderStyle::bsSingle) params.ex_style |= WS_EX_CLIENTEDGE;
  // The scroll bars are window styles here, so a change of Layout's flags takes effect when the
  // window is created again.
  if (horz_bar_needed_) params.style |= WS_HSCROLL;
  if (vert_bar_needed_ || ScrollbackRows() > Rows()) params.style |= WS_VSCROLL;
}

void TIpCustomTerminal::Layout() {
  if (!HandleAllocated()) return;
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const int w = CharWidth(), h = CharHeight();
  const int cols_left = Columns() - first_col_ + 1, rows_left = Rows() - first_row_ + 1;
  const int width = client.right, height = client.bottom;
  // The visible counts include a cell cut off at the edge, the full counts do not: a width of 100
  // with 8-pixel cells gives 13 and 12. Both are limited to the columns or rows left from the
  // scroll position.
  visible_cols_ = std::min((width + w - 1) / w, cols_left);
  full_cols_ = std::min(width / w, cols_left);
  visible_rows_ = std::min((height + h - 1) / h, rows_left);
  full_rows_ = std::min(height / h, rows_left);
  // Scrolled to column 11 of 80, full_cols_ is at most 70, so the bar stays needed however wide
  // the window gets.
  const bool horz = Columns() > full_cols_;
  const bool vert = Rows() > full_rows_;
  if (horz != horz_bar_needed_ || vert != vert_bar_needed_) {
    // CreateParams already asks for the vertical bar when ScrollbackRows() exceeds Rows(), so a
    // change of the vertical flag alone then needs no new window.
    const bool post = horz != horz_bar_needed_ || ScrollbackRows() <= Rows();
    horz_bar_needed_ = horz;
    vert_bar_needed_ = vert;
    // Posted, not done at once, because callers such as ScrollTo still use the window after Layout
    // returns. The rectangles below keep their former values on this path.
    if (post) {
      ::PostMessageW(hwnd_, kIpMsgRecreateTerminal, 0, 0);
      return;
    }
  }
  text_area_ = RECT{0, 0, std::min(visible_cols_ * w, static_cast<int>(client.right)),
                    std::min(visible_rows_ * h, static_cast<int>(client.bottom))};
  right_margin_ = RECT{text_area_.right, 0, client.right, text_area_.bottom};
  bottom_margin_ = RECT{0, text_area_.bottom, client.right, client.bottom};
  UpdateScrollBars();
}

void TIpCustomTerminal::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = Columns() - 1;
  si.nPage = static_cast<UINT>(std::max(full_cols_, 0));
  si.nPos = first_col_ - 1;
  ::SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
  if (vert_bar_needed_ && !scrollback_) {
    si.nMin = 0;
  } else {
    // Positions are row numbers less one. With 24 rows and a scrollback count of 100 the range is
    // -76 to 23; the branch above starts it at 0, the top of the screen.
    si.nMin = Rows() - ScrollbackRows();
  }
  si.nMax = Rows() - 1;
  si.nPage = static_cast<UINT>(std::max(full_rows_, 0));
  si.nPos = first_row_ - 1;
  ::SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

void TIpCustomTerminal::ScrollTo(int col, int row) {
  col = std::clamp(col, 1, std::max(1, Columns() - full_cols_ + 1));
  // The same lower bound as in UpdateScrollBars, one higher because rows count from 1.
  const int lowest = vert_bar_needed_ && !scrollback_ ? 1 : Rows() - ScrollbackRows() + 1;
  row = std::clamp(row, lowest, std::max(1, Rows() - full_rows_ + 1));
  if (col == first_col_ && row == first_row_) return;
  const int dx = (first_col_ - col) * CharWidth(), dy = (first_row_ - row) * CharHeight();
  first_col_ = col;
  first_row_ = row;
  if (HandleAllocated()) {
    // The caret must be off the screen before the pixels move, or its image could travel with
    // them; PlaceCaret brings it back at the new spot.
    ShowCaret(false);
    ::ScrollWindowEx(hwnd_, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    // The visible and full counts depend on first_col_ and first_row_, so they are worked out
    // again after the move.
    Layout();
    PlaceCaret();
  }
}

void TIpCustomTerminal::HandleScroll(bool vertical, int code) {
  const int page = vertical ? full_rows_ : full_cols_;
  const int current = vertical ? first_row_ : first_col_;
  int target = current;
  switch (code) {
    case SB_LINEUP: target = current - 1; break;
    case SB_LINEDOWN: target = current + 1; break;
    case SB_PAGEUP: target = current - page; break;
    case SB_PAGEDOWN: target = current + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      // The scroll message carries a 16-bit position, so the full one is asked for; it counts from
      // 0, hence the + 1.
      si.fMask = SIF_TRACKPOS;
      ::GetScrollInfo(hwnd_, vertical ? SB_VERT : SB_HORZ, &si);
      target = si.nTrackPos + 1;
      break;
    }
    default:
      return;
  }
  if (!vertical) {
    ScrollTo(target, first_row_);
    return;
  }
  // While the screen itself needs the bar, it and the scrollback are separate ranges. One line up
  // from row 1 opens the scrollback, so that target 0 survives the clamp in ScrollTo; a page up or
  // a drag stops at row 1. Scrolling from a row beyond 1 goes back to the screen range.
  if (vert_bar_needed_) {
    if (scrollback_ && first_row_ > 1) {
      SetScrollback(false);
    } else if (!scrollback_ && code == SB_LINEUP && first_row_ == 1) {
      SetScrollback(true);
    }
  }
  ScrollTo(first_col_, target);
}

void TIpCustomTerminal::Paint(HDC dc, const RECT& clip) {
  ShowCaret(false);
  HBRUSH brush = ::CreateSolidBrush(ColorToRGB(Color()));
  RECT meet;
  if (::IntersectRect(&meet, &right_margin_, &clip)) ::FillRect(dc, &right_margin_, brush);
  if (::IntersectRect(&meet, &bottom_margin_, &clip)) ::FillRect(dc, &bottom_margin_, brush);
  ::DeleteObject(brush);
  if (::IntersectRect(&meet, &text_area_, &clip)) {
    // The DC belongs to the caller, so its clipping is put back after the emulator has painted,
    // and canvas_ gives up the handle even when painting throws.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, meet.left, meet.top, meet.right, meet.bottom);
    canvas_.SetHandle(dc);
    try {
      CurrentEmulator()->Paint();
    } catch (...) {
      canvas_.SetHandle(nullptr);
      ::RestoreDC(dc, saved);
      throw;
    }
    canvas_.SetHandle(nullptr);
    ::RestoreDC(dc, saved);
  }
  PlaceCaret();
}

// Paints straight away on a DC of its own instead of waiting for WM_PAINT. The callback reaches
// that DC through canvas_, which holds it just for the call.
void TIpCustomTerminal::PaintInTextArea(const std::function<void()>& paint) {
  if (!HandleAllocated()) return;
  ShowCaret(false);
  HDC dc = ::GetDC(hwnd_);
  ::IntersectClipRect(dc, text_area_.left, text_area_.top, text_area_.right, text_area_.bottom);
  canvas_.SetHandle(dc);
  try {
    paint();
  } catch (...) {
    canvas_.SetHandle(nullptr);
    ::ReleaseDC(hwnd_, dc);
    throw;
  }
  canvas_.SetHandle(nullptr);
  ::ReleaseDC(hwnd_, dc);
  PlaceCaret();
}

void TIpCustomTerminal::PaintChanges() {
  PaintInTextArea([this] { CurrentEmulator()->LazyPaint(); });
}

void TIpCustomTerminal::InvalidateRow(int row) {
  // MarkSelection also reports rows that are scrolled out of view; those need no repaint.
  if (!HandleAllocated() || row < first_row_ || row >= first_row_ + visible_rows_) return;
  RECT r{0, (row - first_row_) * CharHeight(), ClientWidth(), (row - first_row_ + 1) * CharHeight()};
  ::InvalidateRect(hwnd_, &r, FALSE);
}

void TIpCustomTerminal::CreateCaret() {
  if (caret_created_ || cursor_type_ == TIpCursorType::ctNone || !HandleAllocated()) return;
  const int height = cursor_type_ == TIpCursorType::ctUnderline ? 2 : CharHeight();
  caret_created_ = ::CreateCaret(hwnd_, nullptr, CharWidth(), height) != 0;
  // Windows creates a caret hidden, and the flag has to agree for the first ShowCaret(true) to
  // work.
  caret_shown_ = false;
  PlaceCaret();
}

void TIpCustomTerminal::DestroyCaret() {
  if (!caret_created_) return;
  ::DestroyCaret();
  caret_created_ = false;
  caret_shown_ = false;
}

void TIpCustomTerminal::ShowCaret(bool show) {
  // Windows counts HideCaret calls, so two hides would need two shows; acting on changes alone
  // keeps the count balanced.
  if (!caret_created_ || show == caret_shown_) return;
  if (show) {
    ::ShowCaret(hwnd_);
  } else {
    ::HideCaret(hwnd_);
  }
  caret_shown_ = show;
}

void TIpCustomTerminal::PlaceCaret() {
  if (!caret_created_) return;
  TIpTerminalBuffer& b = Buffer();
  const int x = (b.GetCursorCol() - first_col_) * CharWidth();
  int y = (b.CursorScreenRow() - first_row_) * CharHeight();
  // The underline caret is 2 pixels high and sits at the foot of the cell: 10 pixels down in a
  // 12-pixel cell.
  if (cursor_type_ == TIpCursorType::ctUnderline) y += CharHeight() - 2;
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const POINT p{x, y};
  if (::PtInRect(&client, p)) {
    ::SetCaretPos(x, y);
    ShowCaret(true);
  } else {
    ShowCaret(false);
  }
}

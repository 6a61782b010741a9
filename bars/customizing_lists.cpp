// The two lists of the Customize dialog: the tool bars with their check squares and the
// commands drawn as menu entries (the source of command drags).
#include <windowsx.h>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/customizing_form.h"
#include "bars/drawing.h"
#include "bars/item_drag.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "bars/unit_routines.h"
#include "framework/strings.h"

// ---- tool bars ------------------------------------------------------------------------

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) { SetStyle(TListBoxStyle::lbOwnerDrawFixed); }

// Gives null for an index outside the rows, so the -1 of an empty selection can be passed as it
// is. The cast of the row's object is unchecked: the objects added to this list must be TdxBar
// pointers.
TdxBar* TCheckListBox::Bar(int index) const {
  if (index < 0 || index >= const_cast<TCheckListBox*>(this)->Items().Count()) return nullptr;
  return static_cast<TdxBar*>(const_cast<TCheckListBox*>(this)->Items().Objects(index));
}

void TCheckListBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  HDC dc = Canvas().Handle();
  // The square is as wide as the row is high, and the width is kept because Dispatch tests presses
  // against it. For rows 18 high, a press at x 0 to 17 hits the square.
  check_width_ = rect.bottom - rect.top;
  TdxBar* bar = Bar(index);
  RECT check{rect.left, rect.top, rect.left + check_width_, rect.bottom};
  ::FillRect(dc, &check, ::GetSysColorBrush(COLOR_WINDOW));
  RECT square = check;
  ::InflateRect(&square, -2, -2);
  UINT flags = DFCS_BUTTONCHECK;
  if (bar && bar->Visible()) flags |= DFCS_CHECKED;
  // A bar that may not be closed keeps its check mark but is drawn greyed.
  if (!bar || !bar->CanClose()) flags |= DFCS_INACTIVE;
  ::DrawFrameControl(dc, &square, DFC_BUTTON, flags);
  RECT text = rect;
  text.left += check_width_;
  bool selected = (state & odSelected) != 0;
  ::FillRect(dc, &text, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  text.left += 2;
  std::wstring caption = ToWide(Items()[index]);
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (state & odFocused) {
    // The focus frame leaves the square out, as the highlight does.
    RECT focus = rect;
    focus.left += check_width_;
    ::DrawFocusRect(dc, &focus);
  }
}

void TCheckListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: {
      // The list box handles the press first, so the selection has already moved when the form
      // updates its buttons for the selected bar.
      TListBox::Dispatch(message);
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      int row = ItemAtPos(p, true);
      if (Form) Form->UpdateBarButtons();
      if (row >= 0 && p.x < check_width_ && Form) Form->ToggleBar(row);
      return;
    }
    // A double click toggles anywhere on the row, not just on the square. On the square the first
    // press has toggled already, so the second one toggles back.
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      int row = ItemAtPos(p, true);
      if (row >= 0 && Form) Form->ToggleBar(row);
      message.Result = 0;
      return;
    }
    case WM_KEYDOWN:
      if (message.WParam == VK_SPACE) {
        if (Form && ItemIndex() >= 0) Form->ToggleBar(ItemIndex());
        message.Result = 0;
        return;
      }
      break;
    // Handling the key press does not stop the character message that follows it, so the space is
    // swallowed here too and the list box never takes it as typed text.
    case WM_CHAR:
      if (message.WParam == ' ') {
        message.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  TListBox::Dispatch(message);
}

// ---- commands -------------------------------------------------------------------------

TCommandsListBox::TCommandsListBox(TComponent* owner) : TListBox(owner) {
  SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  // With the fixed owner-drawn style one height serves every row. DrawItem's triangle has fixed
  // offsets that fit this height, so change the two together.
  SetItemHeight(22);
}

// Same rules as the bar list: null outside the rows, and the row objects must be TdxBarItem
// pointers.
TdxBarItem* TCommandsListBox::Item(int index) const {
  auto* self = const_cast<TCommandsListBox*>(this);
  if (index < 0 || index >= self->Items().Count()) return nullptr;
  return static_cast<TdxBarItem*>(self->Items().Objects(index));
}

namespace {

void FillColor(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// System colour brushes belong to the system, so unlike the brush in FillColor this one is not
// deleted.
void FrameColor(HDC dc, const RECT& r, int sys_color) { ::FrameRect(dc, &r, ::GetSysColorBrush(sys_color)); }

// Tells whether a row gets the triangle of an entry that opens others. A button is decided by its
// style alone, and a list item is excluded although it is a container.
bool OpensEntries(const TdxBarItem* item) {
  if (auto* button = dynamic_cast<const TdxBarButton*>(item)) return button->ButtonStyle() == TdxBarButtonStyle::bsDropDown;
  if (dynamic_cast<const TCustomdxBarContainerItem*>(item)) return !dynamic_cast<const TdxBarListItem*>(item);
  return dynamic_cast<const TCustomdxBarSubItem*>(item) != nullptr;
}

}  // namespace

// Paints from left to right: glyph area, caption, then an edit box or a triangle at the right. The
// flat and classic looks differ in colours and offsets, and each part fills its own background
// because WM_ERASEBKGND clears only the space below the rows.
void TCommandsListBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  TdxBarItem* item = Item(index);
  TdxBarManager* manager = Form ? Form->BarManager() : nullptr;
  if (!item || !manager) return;
  HDC dc = Canvas().Handle();
  bool flat = manager->IsFlat();
  bool selected = (state & odSelected) != 0;
  COLORREF text_color = ::GetSysColor(selected && !flat ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  COLORREF background = ::GetSysColor(flat ? COLOR_WINDOW : COLOR_BTNFACE);
  COLORREF selection = flat ? manager->FlatColor(3) : ::GetSysColor(COLOR_HIGHLIGHT);
  COLORREF row_color = selected ? selection : background;
  int height = rect.bottom - rect.top;
  bool has_image = !item->Glyph().Empty() || item->ImageIndexValid();

  // The glyph area.
  RECT glyph_area = rect;
  if (flat) {
    glyph_area.right = rect.left + height;
    FillColor(dc, glyph_area, selected ? row_color : ::GetSysColor(COLOR_BTNFACE));
  } else {
    glyph_area.right = rect.left + 23;
    // In the classic look a selected row with an image keeps the plain background here, and the
    // raised edge drawn later marks it instead. Without an image the highlight runs through this
    // column too.
    COLORREF column = has_image || !selected ? background : row_color;
    FillColor(dc, glyph_area, column);
    HPEN pen = ::CreatePen(PS_SOLID, 1, column);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, glyph_area.right, rect.top, nullptr);
    ::LineTo(dc, glyph_area.right, rect.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  if (has_image) {
    int size = manager->GlyphSize();
    // Centres the glyph in its area: a size of 16 in a flat area 22 by 22 gives an offset of (22 -
    // 16) / 2 = 3 on both axes.
    RECT glyph_rect{0, 0, size, size};
    ::OffsetRect(&glyph_rect, glyph_area.left + (glyph_area.right - glyph_area.left - size) / 2,
                 glyph_area.top + (height - size) / 2);
    RECT dest = glyph_rect;
    if (flat) ::InflateRect(&dest, 1, 1);
    TdxBarGlyphState glyph_state;
    glyph_state.flat = flat;
    glyph_state.selected = selected;
    // Matches the colour already filled behind the glyph in each look, so the glyph's surroundings
    // blend into the row.
    HBRUSH brush = ::CreateSolidBrush(selected && flat ? row_color : (flat ? ::GetSysColor(COLOR_BTNFACE) : background));
    // Null when the item has no glyph of its own, which leaves the image list and index to supply
    // the picture.
    TBitmap* glyph = item->Glyph().Empty() ? nullptr : &item->Glyph();
    dxBarDrawGlyph(dc, brush, dest, glyph_rect, glyph, manager->Images(), item->ImageIndex(), glyph_state,
                   manager->ImageListBkColor());
    ::DeleteObject(brush);
    if (selected && !flat) ::DrawEdge(dc, &glyph_area, BDR_RAISEDINNER, BF_RECT);
  }

  // The caption part.
  RECT rest = rect;
  rest.left = flat ? glyph_area.right : glyph_area.right + 1;
  FillColor(dc, rest, row_color);
  // For a row 22 high starting at 0, the text begins at 32 in the flat look and at 26 in the
  // classic one.
  int text_left = flat ? rect.left + height + 10 : rect.left + 26;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text_color);
  // The caption as written: its accelerator marks show too.
  std::string caption = item->Caption();
  bool window_item = dynamic_cast<TdxBarEdit*>(item) != nullptr;
  bool listing = dynamic_cast<TdxBarListItem*>(item) != nullptr;
  // A list item stands for entries made elsewhere, so its caption "Windows" shows as "(Windows)".
  if (listing) caption = "(" + caption + ")";
  RECT text{text_left, rect.top, rect.right, rect.bottom};
  std::wstring wide = ToWide(caption);
  ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
  if (window_item) {
    SIZE extent{0, 0};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    // The box takes what the caption leaves free. In a flat row 200 wide, a caption of 60 starting
    // at 32 gives a box from 92 to 198; a caption that reaches the right edge leaves no box at
    // all.
    RECT box{text_left + extent.cx + (flat ? 0 : 4), rect.top + 2, rect.right - 2, rect.bottom - 2};
    if (box.left < box.right) {
      if (flat) {
        FrameColor(dc, box, COLOR_BTNSHADOW);
      } else {
        ::DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
      }
      RECT inner = box;
      ::InflateRect(&inner, -2, -2);
      ::FillRect(dc, &inner, ::GetSysColorBrush(COLOR_WINDOW));
      if (dynamic_cast<TCustomdxBarCombo*>(item)) {
        RECT button{inner.right - 11, inner.top, inner.right, inner.bottom};
        ::FillRect(dc, &button, ::GetSysColorBrush(COLOR_BTNFACE));
        dxBarDrawArrow(dc, button, true, true, false, flat);
      }
    }
  } else if (OpensEntries(item) && !listing) {
    auto* button = dynamic_cast<TdxBarButton*>(item);
    // Only a drop-down button gets a separate cell, 13 wide, around the triangle: etched line,
    // raised edge or flat frame, depending on look and selection.
    if (button && button->ButtonStyle() == TdxBarButtonStyle::bsDropDown) {
      RECT arrow{rect.right - 13, rect.top, rect.right, rect.bottom};
      if (!flat && !selected) {
        ::DrawEdge(dc, &arrow, EDGE_ETCHED, BF_LEFT);
      } else if (!flat) {
        ::DrawEdge(dc, &arrow, BDR_RAISEDINNER, BF_RECT);
      } else {
        FrameColor(dc, arrow, selected ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
      }
    }
    HBRUSH brush = ::CreateSolidBrush(text_color);
    HPEN pen = ::CreatePen(PS_SOLID, 1, text_color);
    HGDIOBJ old_brush = ::SelectObject(dc, brush);
    HGDIOBJ old_pen = ::SelectObject(dc, pen);
    // Three pixels wide and pointing right, its tip at half the height of its left side. It lies
    // inside the 13-pixel cell, whose left edge is at right - 13.
    POINT triangle[3] = {{rect.right - 9, rect.top + 7}, {rect.right - 9, rect.top + 13}, {rect.right - 6, rect.top + 10}};
    ::Polygon(dc, triangle, 3);
    ::SelectObject(dc, old_brush);
    ::SelectObject(dc, old_pen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
  }
  if (!flat && (state & odFocused)) {
    RECT focus = rect;
    ::InflateRect(&focus, -2, -2);
    ::DrawFocusRect(dc, &focus);
  }
}

void TCommandsListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // The press is handled here without the list box, so focus, selection and the form's notice
    // are all done by hand. A press below the last row takes the focus but leaves the selection
    // alone.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      int row = ItemAtPos(p, true);
      if (HandleAllocated() && ::GetFocus() != Handle()) ::SetFocus(Handle());
      if (row < 0) {
        message.Result = 0;
        return;
      }
      if (row != ItemIndex()) {
        SetItemIndex(row);
        if (Form) Form->CommandClick();
      }
      TdxBarItem* item = Item(row);
      POINT screen = p;
      ::ClientToScreen(Handle(), &screen);
      // DragDetect waits until the button is released or the pointer leaves the system's drag
      // rectangle. A plain click therefore only selects, and the row is already selected when a
      // drag begins.
      if (item && Form && ::DragDetect(Handle(), screen)) dxBarDragItem(Form->BarManager(), item, nullptr, screen);
      message.Result = 0;
      return;
    }
    case WM_RBUTTONDOWN: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      if (HandleAllocated()) ::SetFocus(Handle());
      int row = ItemAtPos(p, true);
      if (row >= 0) SetItemIndex(row);
      // The form is told even when the row did not change or no row was hit, unlike for a left
      // press.
      if (Form) Form->CommandClick();
      message.Result = 0;
      return;
    }
    case WM_MOUSEACTIVATE: {
      // The list box sets the message's result, the answer on activation, which is kept. The
      // message carries no pointer position, so it is read from the cursor. The button press that
      // follows finds its row already selected and does not notify the form again.
      TListBox::Dispatch(message);
      // The press that activates the dialog is on a row: that row is the chosen one.
      POINT p;
      ::GetCursorPos(&p);
      ::ScreenToClient(Handle(), &p);
      int row = ItemAtPos(p, true);
      if (row >= 0 && row != ItemIndex()) {
        SetItemIndex(row);
        if (Form) Form->CommandClick();
      }
      return;
    }
    case WM_SETFOCUS:
      TListBox::Dispatch(message);
      // Taking the focus with no selection picks the first row, so the keyboard has a starting
      // point; an empty list stays without one.
      if (ItemIndex() < 0 && Items().Count() > 0) {
        SetItemIndex(0);
        if (Form) Form->CommandClick();
      }
      return;
    case WM_ERASEBKGND: {
      // The area below the last row in the background colour.
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      RECT client;
      ::GetClientRect(Handle(), &client);
      // Counts from the first visible row. With 5 rows, none scrolled away and a height of 22,
      // erasing starts at 110; if the client area ends above that, nothing is filled. The rows
      // themselves are left out, which avoids flicker.
      int rows = Items().Count() - TopIndex();
      client.top = std::max(0, rows) * ItemHeight();
      if (client.top < client.bottom) {
        bool flat = Form && Form->BarManager()->IsFlat();
        ::FillRect(dc, &client, ::GetSysColorBrush(flat ? COLOR_WINDOW : COLOR_BTNFACE));
      }
      // Nonzero tells Windows that the background is done, so no default erase follows.
      message.Result = 1;
      return;
    }
    default:
      break;
  }
  TListBox::Dispatch(message);
}

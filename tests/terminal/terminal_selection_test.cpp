// Selecting with the mouse and copying, with real input: the selection in reading order,
// trailing blanks kept, CR LF after each row; Escape while dragging drops it.
#include <gtest/gtest.h>

#include "tests/guidriver/control_reading.h"
#include "tests/guidriver/input.h"
#include "tests/terminal/terminal_window.h"

namespace {

void ReleaseButton() {
  INPUT up{};
  up.type = INPUT_MOUSE;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &up, sizeof(up));
  PumpFor(30);
}

// Real mouse input: press at one cell, move to another, release.
void Drag(HWND window, POINT from, POINT to, bool release = true) {
  ::ClientToScreen(window, &from);
  ::ClientToScreen(window, &to);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The press has arrived when the terminal holds the mouse. The first press of a process
  // can reach the display before the pointer has moved there: it is tried again.
  for (int attempt = 0; attempt < 3 && ::GetCapture() != window; ++attempt) {
    if (attempt > 0) ReleaseButton();
    ::SetCursorPos(from.x, from.y);
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof(input));
    PumpFor(150);
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &input, sizeof(input));
    PumpUntil([&] { return ::GetCapture() == window; }, 1500);
  }
  for (int step = 1; step <= 4; ++step) {
    ::SetCursorPos(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof(input));
    PumpFor(60);
  }
  PumpFor(120);  // the timer extends the selection to where the mouse is, too
  if (release) ReleaseButton();
}

}  // namespace

using guidriver::ClipboardText;
using guidriver::EmptyTheClipboard;

TEST(TerminalSelection, DragSelectsAndCtrlCCopiesWithTrailingBlanks) {
  TerminalWindow w;
  ASSERT_TRUE(guidriver::BringToFront(w.form->Handle()));
  w.InjectAndDrain("\x1b[1;1Habcdef\r\nghijkl");
  Drag(w.terminal->Handle(), w.CellCenter(3, 1), w.CellCenter(4, 2));
  ASSERT_TRUE(w.terminal->HasSelection());
  EXPECT_EQ(w.emulator->Buffer()->GetLineAttrPtr(1)[2] & kAttrSelected, kAttrSelected);
  EXPECT_EQ(w.emulator->Buffer()->GetLineAttrPtr(1)[1] & kAttrSelected, 0);
  EmptyTheClipboard();
  EXPECT_TRUE(w.PressUntil('C', {VK_CONTROL}, [] { return !ClipboardText().empty(); }));
  EXPECT_EQ(ClipboardText(), "cdef" + std::string(74, ' ') + "\r\nghij\r\n");
  // Dragging backwards selects the same stream in reading order.
  Drag(w.terminal->Handle(), w.CellCenter(2, 2), w.CellCenter(5, 1));
  ::SendMessageW(w.terminal->Handle(), WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), "ef" + std::string(74, ' ') + "\r\ngh\r\n");
  EXPECT_EQ(w.emulator->Buffer()->GetLineAttrPtr(1)[2] & kAttrSelected, 0);
}

TEST(TerminalSelection, EscapeWhileDraggingDropsTheSelection) {
  TerminalWindow w;
  ASSERT_TRUE(guidriver::BringToFront(w.form->Handle()));
  w.InjectAndDrain("selected text");
  Drag(w.terminal->Handle(), w.CellCenter(1, 1), w.CellCenter(8, 1), false);
  ASSERT_TRUE(w.terminal->HasSelection());
  EXPECT_TRUE(w.PressUntil(VK_ESCAPE, {}, [&] { return !w.terminal->HasSelection(); }));
  EXPECT_EQ(w.emulator->Buffer()->GetLineAttrPtr(1)[3] & kAttrSelected, 0);
  ReleaseButton();
}

TEST(TerminalSelection, DraggingAboveTheWindowScrollsIntoTheOldestRowAndNoFurther) {
  TerminalWindow w;
  ASSERT_TRUE(guidriver::BringToFront(w.form->Handle()));
  w.terminal->SetScrollbackRows(40);
  std::string lines;
  for (int i = 0; i < 250; ++i) lines += "line " + std::to_string(i) + "\r\n";
  w.InjectAndDrain(lines);
  w.terminal->SetScrollback(true);
  POINT above{w.CellCenter(1, 1).x, -40};
  Drag(w.terminal->Handle(), w.CellCenter(5, 3), above, false);
  // The timer scrolls a row a tick while the mouse stays above the window.
  PumpUntil([&] { return w.terminal->FirstVisibleRow() == w.terminal->Rows() - w.terminal->ScrollbackRows() + 1; },
            10000);
  EXPECT_EQ(w.terminal->FirstVisibleRow(), -15);
  PumpFor(300);
  ReleaseButton();
  const std::string text = w.terminal->SelectedText();
  EXPECT_EQ(text.substr(0, 9), "line 211 ") << text.substr(0, 40);
}

TEST(TerminalSelection, FewerColumnsAfterSelectingEndTheLastRowAtTheNewWidth) {
  TerminalWindow w;
  ASSERT_TRUE(guidriver::BringToFront(w.form->Handle()));
  w.InjectAndDrain(std::string(80, 'a') + std::string(80, 'b'));  // wraps: a row of each
  Drag(w.terminal->Handle(), w.CellCenter(1, 1), w.CellCenter(50, 1));
  ASSERT_TRUE(w.terminal->HasSelection());
  ASSERT_EQ(w.terminal->SelectedText(), std::string(50, 'a') + "\r\n");
  w.terminal->SetColumns(40);
  EXPECT_EQ(w.terminal->SelectedText(), std::string(40, 'a') + "\r\n");
}

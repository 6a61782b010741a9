// The real program's Telnet window (Online -> Telnet) connected to a peer on 127.0.0.1,
// and its terminal read back from the outside: the caret, and the text of its rows as the
// user copies it (a mouse selection and Ctrl+C).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "parlox_program.h"

// The caret of the program's GUI thread, in client coordinates of `window`; empty when
// the caret is elsewhere.
RECT CaretIn(HWND window);
// The window with the keyboard focus in the GUI thread of `window`.
HWND FocusOfThread(HWND window);

class TelnetWindow : public ParloxProgram {
 protected:
  // Opens Online -> Telnet, unchecks "Telnet Port", types the port and connects; waits for
  // the caption that says the connection stands, or until `reached` holds when given (a
  // host that drops the connection at once).
  void Connect(uint16_t port, const std::function<bool()>& reached = {});

  // The terminal control (found again each time: the 132-column mode makes its window anew).
  HWND Terminal() const;

  // Waits until the terminal's block caret stands in a cell (1-based, the view at its top
  // left): the lazy display has painted what came before the cursor went there. The caret
  // also gives the cell's size.
  bool WaitForCursorAt(int col, int row, int* w = nullptr, int* h = nullptr) const;
  // Waits until the caret stands in column `col` of some row; that row, 0 when it never did.
  int WaitForCursorInColumn(int col, int* w = nullptr, int* h = nullptr) const;

  // The text of rows `first` to `last`, selected with the mouse over all `columns` columns
  // of cells w x h and copied with Ctrl+C: each row without its trailing blanks, followed
  // by "\n". "" when nothing reached the clipboard.
  std::string CopyRows(int first, int last, int columns, int w, int h);

  HWND telnet = nullptr;
};

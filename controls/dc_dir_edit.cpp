/*
 * Lets a path be chosen with a button or by dropping files on the control. The base class manages
 * the window's drop registration and routes WM_DROPFILES to DropFiles; the directory edit
 * overrides that and ButtonClick to change the text.
 */
#include "controls/dc_dir_edit.h"

#include <shellapi.h>

#include "controls/dc_consts.h"
#include "controls/dc_dropped_files.h"
#include "controls/dc_path_dialog.h"

namespace {
constexpr char kDirectorySeparator = ';';
}  // namespace

// ---- TCustomFileDirEdit --------------------------------------------------------------

TCustomFileDirEdit::TCustomFileDirEdit(TComponent* owner) : TCustomDCEdit(owner) {
  SetButtonCount(1);
  Button1().SetKind(TButtonKind::bkCustom);
  on_button1_click_ = TNotifyEvent(this, &TCustomFileDirEdit::ButtonClicked);
}

void TCustomFileDirEdit::ButtonClick() {}

void TCustomFileDirEdit::SetAcceptFiles(bool value) {
  if (value == accept_files_) return;
  accept_files_ = value;
  // Without a window the flag is only remembered, and InitializeWnd applies it later.
  if (HandleAllocated()) ::DragAcceptFiles(Handle(), value);
}

void TCustomFileDirEdit::InitializeWnd() {
  TCustomDCEdit::InitializeWnd();
  if (accept_files_) ::DragAcceptFiles(hwnd_, TRUE);
}

void TCustomFileDirEdit::DestroyWnd() {
  // Done while the window handle still exists, before the base class destroys it.
  if (accept_files_) ::DragAcceptFiles(hwnd_, FALSE);
  TCustomDCEdit::DestroyWnd();
}

void TCustomFileDirEdit::DropFiles(TMessage& message) {
  ::DragFinish(reinterpret_cast<HDROP>(message.WParam));
  message.Result = 0;
}

void TCustomFileDirEdit::Dispatch(TMessage& message) {
  if (message.Msg == WM_DROPFILES) {
    // Both branches end the drop, because DragFinish frees the memory behind the handle.
    if (accept_files_) {
      DropFiles(message);
    } else {
      ::DragFinish(reinterpret_cast<HDROP>(message.WParam));
      message.Result = 0;
    }
    return;
  }
  TCustomDCEdit::Dispatch(message);
}

// ---- TDCDirectoryEdit ----------------------------------------------------------------

TDCDirectoryEdit::TDCDirectoryEdit(TComponent* owner) : TCustomFileDirEdit(owner) {
  TBitmap glyph;
  glyph.LoadFromResourceName("DCDIRECTORYEDIT");
  Button1().SetGlyph(glyph);
}

std::string BrowseStartFolder(const std::string& text, const std::string& initial_dir) {
  if (text.empty()) return initial_dir;
  // "C:\A;C:\B" starts browsing in C:\B, the last entry.
  size_t last = text.rfind(kDirectorySeparator);
  return last == std::string::npos ? text : text.substr(last + 1);
}

void TDCDirectoryEdit::ButtonClick() {
  std::string text = Text();
  std::string folder = BrowseStartFolder(text, InitialDir);
  // When no folder is selected, the text stays unchanged.
  if (!SelectDirectory(DCResString(SDCSelectDirectory), folder)) return;
  if (!text.empty() && MultipleDirs) {
    SetText(text + kDirectorySeparator + folder);
  } else {
    SetText(folder);
  }
}

void TDCDirectoryEdit::DropFiles(TMessage& message) {
  std::string text;
  GetDroppedFiles(true, MultipleDirs, std::string(1, kDirectorySeparator), text, message);
  // Dropped names replace the old text, even with MultipleDirs.
  SetText(text);
  if (OnDropFiles) OnDropFiles(this);
}

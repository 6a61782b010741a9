/*
 * Wraps the shell's modal folder dialog. Execute fills the browse structure and blocks in the
 * shell call, during which BrowseCallback receives the dialog's window and preselects the folder,
 * and a one-shot timer selects it again. While that window is known, SetSelectedItem also moves
 * the selection in the open tree; otherwise it only stores the path. BrowseForFolder and
 * SelectDirectory run a temporary dialog object around this.
 */
#include "controls/dc_path_dialog.h"

#include <shlobj.h>

#include "framework/application.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/strings.h"

namespace {

// Indexed by the value of TDCPathDialogRoot, so the order must follow that enum: pdrFonts is 6 and
// finds CSIDL_FONTS at index 6. The first slot stands for pdrNone.
constexpr int kRootFolders[] = {
    CSIDL_DESKTOP,   CSIDL_BITBUCKET, CSIDL_CONTROLS,  CSIDL_DESKTOP,   CSIDL_DESKTOPDIRECTORY, CSIDL_DRIVES,
    CSIDL_FONTS,     CSIDL_NETHOOD,   CSIDL_NETWORK,   CSIDL_PERSONAL,  CSIDL_PRINTERS,         CSIDL_PROGRAMS,
    CSIDL_RECENT,    CSIDL_SENDTO,    CSIDL_STARTMENU, CSIDL_STARTUP,   CSIDL_TEMPLATES,
};

struct FlagBit {
  TDCPathDialogFlag flag;
  UINT browse_flag;
};
// The component's flags have bit values of their own, so each is translated by this table; a new
// flag has no effect until it has a row here.
constexpr FlagBit kFlagBits[] = {
    {pdfBrowseForComputer, BIF_BROWSEFORCOMPUTER}, {pdfBrowseForPrinter, BIF_BROWSEFORPRINTER},
    {pdfDontGoBelowDomain, BIF_DONTGOBELOWDOMAIN}, {pdfReturnfsAncestors, BIF_RETURNFSANCESTORS},
    {pdfReturnOnlyFSDirs, BIF_RETURNONLYFSDIRS},
};

// An item list of the shell, freed through the shell's allocator.
struct ItemList {
  // Owned, hence no copying: two copies would free the same list. It may stay null, which
  // CoTaskMemFree accepts.
  PIDLIST_ABSOLUTE pidl = nullptr;
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { ::CoTaskMemFree(pidl); }
};

// COM for the dialog's thread, kept only when this call started it.
struct ComScope {
  HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ComScope() = default;
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    // S_FALSE, returned when COM was already running on the thread in this mode, is a success too
    // and needs its matching CoUninitialize. A failed call must not be balanced.
    if (SUCCEEDED(result)) ::CoUninitialize();
  }
};

bool IsDriveRoot(const std::string& path) {
  // "C:\" must keep its backslash, since "C:" alone means the current directory of that drive.
  return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

}  // namespace

int PathDialogRootFolder(TDCPathDialogRoot root) { return kRootFolders[static_cast<size_t>(root)]; }

UINT PathDialogBrowseFlags(TDCPathDialogFlags flags) {
  UINT result = 0;
  for (const FlagBit& bit : kFlagBits) {
    if (flags & bit.flag) result |= bit.browse_flag;
  }
  return result;
}

// The callback and the timer pass selected_item_ itself as the value. An item that was never set
// therefore becomes the current directory when the dialog opens, and "C:\Temp\" is stored as
// "C:\Temp".
void TDCPathDialog::SetSelectedItem(const std::string& value) {
  if (value.empty()) {
    selected_item_ = GetCurrentDir();
  } else if (value.back() == '\\' && !IsDriveRoot(value)) {
    selected_item_ = value.substr(0, value.size() - 1);
  } else {
    selected_item_ = value;
  }
  // The window is known only while the dialog is open. The TRUE in the message says that a path
  // string is passed and not an item list.
  if (dialog_window_) {
    std::wstring path = ToWide(selected_item_);
    ::SendMessageW(dialog_window_, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
  }
}

namespace {

// The folder dialog being shown on this thread, for the timer that selects once more.
thread_local TDCPathDialog* browsing = nullptr;
constexpr UINT_PTR kReselectTimer = 0x5D1;

}  // namespace

// Some shells fill the tree after they announce the dialog and drop a selection made too
// early: the preselected folder is selected once more a moment after the dialog shows.
void CALLBACK TDCPathDialog::ReselectTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  // A timer procedure gets no pointer of its own, so the dialog comes from the thread's variable.
  // The window check ignores a timer whose window is not that of the dialog now browsing.
  TDCPathDialog* dialog = browsing;
  if (dialog && dialog->dialog_window_ == window) {
    ExceptionBarrier(dialog, [&] { dialog->SetSelectedItem(dialog->selected_item_); });
  }
}

int CALLBACK TDCPathDialog::BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  auto* dialog = reinterpret_cast<TDCPathDialog*>(data);
  if (message == BFFM_INITIALIZED) {
    ExceptionBarrier(dialog, [&] {
      // Set before SetSelectedItem, which would otherwise store the path without selecting it in
      // the tree.
      dialog->dialog_window_ = window;
      dialog->SetSelectedItem(dialog->selected_item_);
      ::SetTimer(window, kReselectTimer, 150, &TDCPathDialog::ReselectTimer);
    });
  }
  return 0;
}

bool TDCPathDialog::Execute() {
  // Declared first so that it is destroyed last, after both item lists have been freed.
  ComScope com;
  wchar_t display_name[MAX_PATH] = L"";
  std::wstring title = ToWide(Title);
  // Without a root of its own the tree starts at the desktop, the shell's default root.
  ItemList root;
  if (Root != TDCPathDialogRoot::pdrNone) {
    ::SHGetSpecialFolderLocation(OwnerWindow, PathDialogRootFolder(Root), &root.pidl);
  }

  BROWSEINFOW info{};
  info.hwndOwner = OwnerWindow;
  info.pidlRoot = root.pidl;
  info.pszDisplayName = display_name;
  info.lpszTitle = title.c_str();
  info.ulFlags = PathDialogBrowseFlags(Flags);
  info.lpfn = &TDCPathDialog::BrowseCallback;
  // Comes back as the data argument of BrowseCallback, its only way to reach this object.
  info.lParam = reinterpret_cast<LPARAM>(this);
  ItemList chosen;
  // Saved and put back, so that a dialog opened while another is showing on this thread hands the
  // variable back to the outer one.
  TDCPathDialog* outer = browsing;
  browsing = this;
  chosen.pidl = ::SHBrowseForFolderW(&info);
  browsing = outer;
  // The shell has destroyed the window by now; later calls of SetSelectedItem must not send to it.
  dialog_window_ = nullptr;
  if (!chosen.pidl) return false;
  // The display name is the fallback and is replaced when the chosen item has a file-system path.
  selected_item_ = FromWide(display_name);
  wchar_t path[MAX_PATH] = L"";
  if (::SHGetPathFromIDListW(chosen.pidl, path)) selected_item_ = FromWide(path);
  return true;
}

bool BrowseForFolder(const std::string& title, std::string& directory, HWND owner_window) {
  TDCPathDialog dialog(nullptr);
  // An empty directory starts the dialog in the current one.
  dialog.SetSelectedItem(directory);
  dialog.OwnerWindow = owner_window;
  dialog.Title = title;
  if (!dialog.Execute()) return false;
  directory = dialog.SelectedItem();
  return true;
}

bool SelectDirectory(const std::string& title, std::string& directory) {
  HWND owner = ::GetActiveWindow();
  // Without an active window the main form owns the dialog, but only if its window already exists;
  // otherwise the dialog has no owner.
  if (!owner && MainForm() && MainForm()->HandleAllocated()) owner = MainForm()->Handle();
  return BrowseForFolder(title, directory, owner);
}

// The shell's folder-browse dialog as a component, and the routines the directory edit
// field opens it through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/classes.h"

enum class TDCPathDialogRoot : uint8_t {
  pdrNone, pdrBitBucket, pdrControls, pdrDesktop, pdrDesktopDirectory, pdrDrives, pdrFonts, pdrNetHood,
  pdrNetwork, pdrPersonal, pdrPrinters, pdrPrograms, pdrRecent, pdrSendto, pdrStartmenu, pdrStartup,
  pdrTemplates,
};

enum TDCPathDialogFlag : uint8_t {
  pdfBrowseForComputer = 1 << 0,
  pdfBrowseForPrinter = 1 << 1,
  pdfDontGoBelowDomain = 1 << 2,
  pdfReturnfsAncestors = 1 << 3,
  pdfReturnOnlyFSDirs = 1 << 4,
};
using TDCPathDialogFlags = uint8_t;

// The special folder shown as the tree's root, and the browse-info flags of a flag set.
int PathDialogRootFolder(TDCPathDialogRoot root);
UINT PathDialogBrowseFlags(TDCPathDialogFlags flags);

class TDCPathDialog : public TComponent {
 public:
  explicit TDCPathDialog(TComponent* owner) : TComponent(owner) {}

  std::string Title;
  TDCPathDialogRoot Root = TDCPathDialogRoot::pdrNone;
  TDCPathDialogFlags Flags = pdfReturnOnlyFSDirs;
  // The window the dialog belongs to (nullptr: none).
  HWND OwnerWindow = nullptr;

  const std::string& SelectedItem() const { return selected_item_; }
  // Stored without one trailing backslash (a drive root keeps it); an empty value stores
  // the current directory. While the dialog is open it selects the folder there.
  void SetSelectedItem(const std::string& value);

  // Shows the dialog at SelectedItem; true when the user chose a folder, which is then
  // in SelectedItem (its file-system path, or its display name when it has none).
  bool Execute();

 private:
  static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM param, LPARAM data);
  static void CALLBACK ReselectTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
  std::string selected_item_;
  HWND dialog_window_ = nullptr;
};

// Runs a dialog with the default flags and root at Directory; on OK writes the choice
// back. Cancel leaves Directory unchanged.
bool BrowseForFolder(const std::string& title, std::string& directory, HWND owner_window);
// BrowseForFolder owned by the application's active window.
bool SelectDirectory(const std::string& title, std::string& directory);

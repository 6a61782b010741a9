/*
 * Turns message boxes and file dialogs into calls on the Windows common UI, converting text to
 * wide strings on the way in and back on the way out. Both kinds take their owner window from the
 * same helper, so they open over the window in use. ShowMessage is MessageDlg with no icon and a
 * lone OK. The open and save dialogs share one routine, which reads the properties as input and,
 * only after the user confirms, writes the choice back to FileName, Files and FilterIndex.
 */
#include "dialogs.h"

#include <commdlg.h>

#include "application.h"
#include "strings.h"

namespace {
// GetActiveWindow sees only windows of the calling thread, so it is null while another program is
// in front. The main form then serves, provided its window already exists; otherwise the box has
// no owner.
HWND DialogOwner() {
  HWND active = ::GetActiveWindow();
  if (active) return active;
  TCustomForm* main = MainForm();
  return main && main->HandleAllocated() ? main->Handle() : nullptr;
}
}  // namespace

TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons) {
  // With a null owner, task modality still disables the thread's other top-level windows, so the
  // box blocks the program even without a form.
  UINT flags = MB_TASKMODAL;
  switch (type) {
    case TMsgDlgType::mtWarning:
      flags |= MB_ICONWARNING;
      break;
    case TMsgDlgType::mtError:
      flags |= MB_ICONERROR;
      break;
    case TMsgDlgType::mtInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case TMsgDlgType::mtConfirmation:
      flags |= MB_ICONQUESTION;
      break;
    case TMsgDlgType::mtCustom:
      break;
  }
  // The system offers fixed button groups, so the set is matched to the nearest one, the most
  // specific first. mbYes | mbNo | mbCancel (11) must be caught here, or its Cancel bit would
  // select OK/Cancel below.
  if ((buttons & mbYes) && (buttons & mbNo)) {
    flags |= (buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  } else if ((buttons & mbAbort) && (buttons & mbRetry)) {
    flags |= MB_ABORTRETRYIGNORE;
  } else if (buttons & mbRetry) {
    flags |= MB_RETRYCANCEL;
  } else if (buttons & mbCancel) {
    flags |= MB_OKCANCEL;
  } else {
    flags |= MB_OK;
  }
  std::string title = Application ? Application->Title : std::string();
  // The system's button code is returned unconverted, so the TModalResult values have to agree
  // with IDOK, IDYES and the rest; 0 means the box could not be shown.
  return ::MessageBoxW(DialogOwner(), ToWide(message).c_str(), ToWide(title).c_str(), flags);
}

void ShowMessage(const std::string& message) { MessageDlg(message, TMsgDlgType::mtCustom, mbOK); }

bool TOpenDialog::Execute() { return Run(false); }
bool TSaveDialog::Execute() { return Run(true); }

bool TOpenDialog::Run(bool save) {
  // The filter: "|" separated pairs become NUL separated, ending with two NULs.
  std::wstring filter = ToWide(Filter);
  for (auto& c : filter) {
    if (c == L'|') c = L'\0';
  }
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  std::wstring extension = ToWide(DefaultExt);
  while (!extension.empty() && (extension[0] == L'*' || extension[0] == L'.')) extension.erase(0, 1);
  std::wstring title = ToWide(Title);
  std::wstring initial_dir = ToWide(InitialDir);
  // The dialog uses one buffer for the suggested name and the result. It is large because a
  // multiple selection returns all its names here.
  std::vector<wchar_t> buffer(32768, L'\0');
  std::wstring current = ToWide(FileName);
  // A name that fills the buffer or exceeds it is not suggested at all; the strict comparison
  // keeps at least one NUL after the text.
  if (current.size() < buffer.size()) std::copy(current.begin(), current.end(), buffer.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = DialogOwner();
  // The structure only borrows these pointers, so the wide strings above must outlive the dialog
  // call. Empty properties are passed as null to get the system's defaults.
  ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = Title.empty() ? nullptr : title.c_str();
  ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : initial_dir.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING;
  if (Options & ofOverwritePrompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (Options & ofHideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
  if (Options & ofNoChangeDir) ofn.Flags |= OFN_NOCHANGEDIR;
  if (Options & ofAllowMultiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (Options & ofPathMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (Options & ofFileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (Options & ofCreatePrompt) ofn.Flags |= OFN_CREATEPROMPT;
  BOOL ok = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  // Cancelling leaves every property as it was, including Files from an earlier run.
  if (!ok) return false;
  FilterIndex = static_cast<int>(ofn.nFilterIndex);
  Files.clear();
  // Multi-select: directory, NUL, names, NUL NUL.
  std::wstring first(buffer.data());
  const wchar_t* next = buffer.data() + first.size() + 1;
  // Text after the first NUL means several files were chosen. "C:\in", "a.txt", "b.txt" becomes
  // "C:\in\a.txt" and "C:\in\b.txt"; a single choice arrives as one full path and takes the other
  // branch.
  if ((Options & ofAllowMultiSelect) && *next) {
    std::wstring dir = first;
    // A drive root such as "C:\" already ends in a backslash and must not get a second one.
    if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
    while (*next) {
      std::wstring name(next);
      Files.push_back(FromWide(dir + name));
      next += name.size() + 1;
    }
    FileName = Files.front();
  } else {
    FileName = FromWide(first);
    Files.push_back(FileName);
  }
  return true;
}

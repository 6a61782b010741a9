// The message viewer "Nachricht betrachten": one spooled mail with its header fields, its
// MIME parts as a tree, its text as an HTML page, and its raw source on request. Parts
// can be saved or opened with the program the system associates with them. Modeless;
// the form frees itself when it is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/dialogs.h"
#include "framework/form.h"
#include "framework/menus.h"
#include "framework/pagecontrol.h"
#include "framework/stdctrls.h"
#include "framework/treeview.h"
#include "html/html_panel.h"
#include "html/html_provider.h"
#include "net/message.h"

class TFormViewMessage : public TForm {
 public:
  explicit TFormViewMessage(TComponent* owner);
  ~TFormViewMessage() override;

  TGroupBox* GroupBox2 = nullptr;
  TListBox* lbxHeader = nullptr;
  TGroupBox* GroupBox3 = nullptr;
  TTreeView* tvMimeParts = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TIpHtmlPanel* IpHtmlPanel = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TMemo* RawMemo = nullptr;
  TIpHtmlDataProvider* IpHtmlDataProvider1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TPopupMenu* MIMEPopup = nullptr;
  TMenuItem* Save1 = nullptr;
  TMenuItem* Open1 = nullptr;
  TMenuItem* View1 = nullptr;
  TPopupMenu* MessagePopup = nullptr;
  TMenuItem* Sourceanzeigen1 = nullptr;

  // Shows the form and the mail of a spool file in it.
  void LoadMessage(const std::string& path);
  TIpMailMessage* Message() const { return message_.get(); }

  // The page the panel shows for the message (any URL gives the same page).
  std::string MessagePage();
  // Opens a written part with the program the system associates with it ("open" verb).
  std::function<void(const std::string& path)> OpenPartFile;

  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void IpHtmlDataProvider1GetHtml(TObject* sender, const std::string& url, TIpFormDataEntity* post_data,
                                  TStream*& stream);
  void IpHtmlDataProvider1CheckURL(TObject* sender, const std::string& url, bool& available,
                                   std::string& content_type);
  void DisplayRawMessage1Click(TObject* sender);
  void View1Click(TObject* sender);
  void Save1Click(TObject* sender);
  void Open1Click(TObject* sender);

 private:
  void FillHeaderList();
  void BuildMimeTree();
  TIpMimeEntity* SelectedEntity() const;
  void ShowSourceLines(TIpAnsiTextStream& stream);

  std::unique_ptr<TIpMailMessage> message_;
  // The folders opened parts were written into (removed when the form goes).
  std::vector<std::string> part_folders_;
};

// The file part of a name a mail proposes for one of its parts, made safe to create:
// no path parts, no characters the file system refuses, no device names such as "CON".
// Empty when nothing usable is left.
std::string SafePartFileName(const std::string& proposed);
// The name the save dialog proposes for a part: its own name made safe, else "*.*".
std::string SaveProposal(const TIpMimeEntity& entity);

/*
 * Shows one mail as header lines, a tree of its MIME parts, an HTML page and raw source.
 * LoadMessage parses the file into message_, and the other views are built from it; the HTML panel
 * asks for its page through the two provider handlers. Tree nodes carry plain pointers to parts
 * owned by message_, so they must not be used once it is cleared or gone. Parts opened in other
 * programs are first decoded into folders of their own, which the form removes when it is
 * destroyed.
 */
#include "app/view_message_form.h"

#include <windows.h>
#include <shellapi.h>

#include "app/message_page.h"
#include "app/part_folders.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "net/charsets.h"

namespace {

constexpr const char* kNotAnAttachment = "Dieser MIME-Teil ist kein Dateianhang";

// The name a part proposes for itself: its content-type name, else its disposition's.
std::string ProposedName(const TIpMimeEntity& entity) {
  return !entity.ContentName.empty() ? entity.ContentName : entity.FileName;
}

// Cuts after the last backslash, colon or slash: "C:\docs\a.txt" gives "a.txt", and a name ending
// in a separator gives an empty string.
std::string FilePartOf(const std::string& name) {
  size_t cut = name.find_last_of("\\:/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Each recipient with its encoded words decoded, then joined as comma text.
void AddListLine(TListBox& list, const std::string& label, const TStringList& values) {
  // Without recipients the line is left out altogether, label included.
  if (values.Count() == 0) return;
  TStringList shown;
  for (int i = 0; i < values.Count(); ++i) shown.Add(IpMsg::DecodeHeaderText(values[i]));
  list.Items().Add(label + shown.CommaText());
}

// Walks the parts depth first, so nested multiparts become nested nodes. The label is the decoded
// file name or else the type, such as "text/plain"; the node's data is the part itself, which the
// tree does not own.
void AddPartNodes(TTreeNodes& nodes, TTreeNode* parent, TIpMimeEntity& entity) {
  for (int i = 0; i < entity.Parts().Count(); ++i) {
    TIpMimeEntity* part = entity.Parts()[i];
    std::string text = !part->FileName.empty() ? IpMsg::DecodeHeaderText(part->FileName)
                                               : part->ContentType + "/" + part->ContentSubtype;
    TTreeNode* node = nodes.AddChildObject(parent, text, part);
    AddPartNodes(nodes, node, *part);
    // Expanded after the recursion, because a node without children has nothing to expand. False
    // opens this level and leaves the deeper ones to their own calls.
    node->Expand(false);
  }
}

}  // namespace

TFormViewMessage::TFormViewMessage(TComponent* owner) : TForm(owner) {
  THandlerTable& h = Handlers();
  h.Add("FormCreate", TNotifyEvent(this, &TFormViewMessage::FormCreate));
  h.Add("FormDestroy", TNotifyEvent(this, &TFormViewMessage::FormDestroy));
  h.Add("FormClose", TCloseEvent(this, &TFormViewMessage::FormClose));
  h.Add("IpHtmlDataProvider1GetHtml", TIpGetHtmlDataEvent(this, &TFormViewMessage::IpHtmlDataProvider1GetHtml));
  h.Add("IpHtmlDataProvider1CheckURL", TIpCheckURLEvent(this, &TFormViewMessage::IpHtmlDataProvider1CheckURL));
  h.Add("DisplayRawMessage1Click", TNotifyEvent(this, &TFormViewMessage::DisplayRawMessage1Click));
  h.Add("View1Click", TNotifyEvent(this, &TFormViewMessage::View1Click));
  h.Add("Save1Click", TNotifyEvent(this, &TFormViewMessage::Save1Click));
  h.Add("Open1Click", TNotifyEvent(this, &TFormViewMessage::Open1Click));
  TFieldTable& f = Fields();
  f.Bind("GroupBox2", GroupBox2);
  f.Bind("lbxHeader", lbxHeader);
  f.Bind("GroupBox3", GroupBox3);
  f.Bind("tvMimeParts", tvMimeParts);
  f.Bind("PageControl", PageControl);
  f.Bind("TabSheet1", TabSheet1);
  f.Bind("IpHtmlPanel", IpHtmlPanel);
  f.Bind("TabSheet2", TabSheet2);
  f.Bind("RawMemo", RawMemo);
  f.Bind("IpHtmlDataProvider1", IpHtmlDataProvider1);
  f.Bind("SaveDialog1", SaveDialog1);
  f.Bind("MIMEPopup", MIMEPopup);
  f.Bind("Save1", Save1);
  f.Bind("Open1", Open1);
  f.Bind("View1", View1);
  f.Bind("MessagePopup", MessagePopup);
  f.Bind("Sourceanzeigen1", Sourceanzeigen1);
  InitInheritedComponent("TFormViewMessage");
  // A replaceable function, so the launch can be swapped without touching Open1Click. The part's
  // own folder is passed as the working directory.
  OpenPartFile = [this](const std::string& path) {
    ::ShellExecuteW(Handle(), L"open", ToWide(path).c_str(), nullptr, ToWide(ExtractFilePath(path)).c_str(),
                    SW_SHOWNORMAL);
  };
}

TFormViewMessage::~TFormViewMessage() {
  // While the members still live.
  DoDestroy();
}

void TFormViewMessage::FormCreate(TObject*) { message_ = std::make_unique<TIpMailMessage>(); }

void TFormViewMessage::FormDestroy(TObject*) {
  // The tree's nodes point into the message.
  tvMimeParts->Items().Clear();
  message_.reset();
  // The parts opened from here; a part still held open goes when the program ends.
  for (const std::string& folder : part_folders_) RemovePartFolder(folder);
  part_folders_.clear();
}

// Closing destroys the form, so a pointer to it must not be used afterwards.
void TFormViewMessage::FormClose(TObject*, TCloseAction& action) { action = TCloseAction::caFree; }

// Can be called again for another mail, as the same message object is cleared and refilled. The
// page is opened last: OpenURL leads to the provider handlers, which build the page from message_
// as it stands then.
void TFormViewMessage::LoadMessage(const std::string& path) {
  Show();
  message_->Clear();
  lbxHeader->Items().Clear();
  tvMimeParts->Items().Clear();
  message_->LoadFromFile(path);
  FillHeaderList();
  BuildMimeTree();
  IpHtmlPanel->OpenURL("message");
}

void TFormViewMessage::FillHeaderList() {
  TIpMailMessage& m = *message_;
  TListBox& list = *lbxHeader;
  TControlItemsUpdate update(list.Items());
  // Shown with their encoded words decoded.
  using IpMsg::DecodeHeaderText;
  list.Items().Add("Subject: " + DecodeHeaderText(m.Subject));
  list.Items().Add("Date: " + DecodeHeaderText(m.Date));
  list.Items().Add("From: " + DecodeHeaderText(m.From));
  AddListLine(list, "To: ", m.MailTo);
  AddListLine(list, "CC: ", m.CC);
  AddListLine(list, "BCC: ", m.BCC);
  if (!m.ContentType.empty()) list.Items().Add("ContentType: " + m.ContentType);
  if (!m.ContentDescription.empty()) list.Items().Add("ContentDescription: " + DecodeHeaderText(m.ContentDescription));
  for (int i = 0; i < m.UserFields.Count(); ++i) list.Items().Add(DecodeHeaderText(m.UserFields[i]));
}

void TFormViewMessage::BuildMimeTree() {
  TTreeNodes& nodes = tvMimeParts->Items();
  nodes.Clear();
  // A plain mail leaves the tree empty. Nothing can be selected then, so Save1Click and Open1Click
  // return without doing anything.
  if (!message_->IsMime) return;
  nodes.BeginUpdate();
  try {
    // The root stands for the message itself, so choosing it views or saves the message's own
    // body.
    TTreeNode* root = nodes.AddObject(nullptr, message_->ContentType + "/" + message_->ContentSubtype, message_.get());
    AddPartNodes(nodes, root, *message_);
    root->Expand(false);
  } catch (...) {
    nodes.EndUpdate();
    throw;
  }
  nodes.EndUpdate();
}

std::string TFormViewMessage::MessagePage() { return MessagePageOf(*message_); }

void TFormViewMessage::IpHtmlDataProvider1GetHtml(TObject*, const std::string&, TIpFormDataEntity*,
                                                  TStream*& stream) {
  // message_ is null before FormCreate and after FormDestroy; the panel then gets no stream.
  if (!message_) return;
  // Handed over through the reference parameter; the form keeps no pointer to it.
  stream = new TStringStream(MessagePage());
}

void TFormViewMessage::IpHtmlDataProvider1CheckURL(TObject*, const std::string& url, bool& available,
                                                   std::string& content_type) {
  // Only the page itself: a frame or IFRAME of the mail that names anything else finds
  // nothing, and one that names the page again is stopped by the panel.
  available = SameText(url, "message");
  content_type = available ? "text/html" : std::string();
}

void TFormViewMessage::ShowSourceLines(TIpAnsiTextStream& stream) {
  std::vector<std::string> lines;
  // Rewinds first, since the stream may have been read before; otherwise a second view could start
  // at its end and show nothing.
  stream.Reset();
  while (!stream.AtEnd()) lines.push_back(stream.ReadLine());
  RawMemo->SetLines(lines);
  PageControl->SetActivePage(TabSheet2);
}

void TFormViewMessage::DisplayRawMessage1Click(TObject*) {
  RawMemo->SetLines({});
  ShowSourceLines(message_->MessageStream());
}

// Null when nothing is selected. The result belongs to message_ and is valid until the next load.
TIpMimeEntity* TFormViewMessage::SelectedEntity() const {
  TTreeNode* node = tvMimeParts->Selected();
  return node != nullptr ? static_cast<TIpMimeEntity*>(node->Data) : nullptr;
}

void TFormViewMessage::View1Click(TObject*) {
  RawMemo->SetLines({});
  if (TIpMimeEntity* entity = SelectedEntity()) {
    // Shows the body as it was sent, still in its transfer encoding, whereas saving and opening
    // decode it.
    ShowSourceLines(entity->Body());
  } else {
    PageControl->SetActivePage(TabSheet2);
  }
}

void TFormViewMessage::Save1Click(TObject*) {
  TIpMimeEntity* entity = SelectedEntity();
  if (entity == nullptr) return;
  // The field works both ways: it holds the proposal before Execute and the chosen path after it.
  SaveDialog1->FileName = SaveProposal(*entity);
  if (SaveDialog1->Execute()) entity->DecodeBodyFile(SaveDialog1->FileName);
}

std::string SaveProposal(const TIpMimeEntity& entity) {
  // Made safe too: a proposed device name such as "NUL" would swallow the part unseen.
  std::string name = SafePartFileName(ProposedName(entity));
  return name.empty() ? "*.*" : name;
}

void TFormViewMessage::Open1Click(TObject*) {
  TIpMimeEntity* entity = SelectedEntity();
  if (entity == nullptr) return;
  std::string proposed = ProposedName(*entity);
  if (proposed.empty()) {
    MessageDlg(kNotAnAttachment, TMsgDlgType::mtInformation, mbOK);
    return;
  }
  // Never under a name the mail chose in a folder of ours: a private folder, a safe name.
  std::string name = SafePartFileName(proposed);
  if (name.empty()) name = "Anhang";
  std::string folder = MakePartFolder();
  // Noted before decoding, so FormDestroy removes the folder even when writing the part fails.
  part_folders_.push_back(folder);
  std::string path = IncludeTrailingPathDelimiter(folder) + name;
  entity->DecodeBodyFile(path);
  OpenPartFile(path);
}

// The order of steps matters: removing characters can uncover a device name, so that test comes
// after the filter and the trimming. "C?ON" becomes "CON" and then "_CON"; "C:\tmp\re<1>.txt. "
// becomes "re1.txt".
std::string SafePartFileName(const std::string& proposed) {
  std::string name;
  for (char c : FilePartOf(proposed)) {
    // Where char is signed, bytes above 127 are negative and would count as control characters,
    // which would drop umlauts.
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) continue;
    name += c;
  }
  // The file system drops trailing dots and blanks: "a.exe. " would become "a.exe".
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.empty()) return name;
  // Windows can take a device name with an extension for the device as well, so the part before
  // the first dot decides: "nul.tar.gz" gives "NUL". The loop below handles "con .txt", whose stem
  // would otherwise keep a blank.
  std::string stem = UpperCase(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  bool device = false;
  for (const char* d : kDevices) device = device || stem == d;
  // Covers COM0 to COM9 and LPT0 to LPT9; rfind with position 0 tests the beginning. "COM10" has
  // five characters and stays unchanged.
  if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '0' &&
      stem[3] <= '9') {
    device = true;
  }
  if (device) name = "_" + name;
  // Cuts at the front, so the extension survives: a name of 250 bytes loses its first 50.
  if (name.size() > 200) name = name.substr(name.size() - 200);
  return name;
}

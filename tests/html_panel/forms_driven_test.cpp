#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/canvas.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/picture.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "html/html_document.h"
#include "html/html_frame.h"
#include "html/html_internal_panel.h"
#include "html/html_node_classes.h"
#include "html/html_panel.h"
#include "html/html_provider.h"
#include "net/mime_entity.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"
#include "tests/guidriver/window_search.h"
#include "tests/html/counted_pictures.h"

namespace {

std::string FormPage(const std::string& form_attributes, const std::string& secret_path) {
  return "<html><body><form action=\"antwort\" " + form_attributes +
         ">"
         "<input type=text name=\"t\" value=\"a b#\xe4\">"
         "<input type=text name=\"t2\" value=\"file://" +
         secret_path +
         "\">"
         "<input type=radio name=\"r1\" value=\"x\" checked><input type=radio name=\"r1\" value=\"y\">"
         "<input type=radio name=\"r2\" value=\"z\" checked>"
         "<select name=\"s\"><option value=\"v1\">Eins<option value=\"v2\" selected>Zwei</select>"
         "<input type=hidden name=\"h\" value=\"file://" +
         secret_path +
         "\">"
         "<input type=submit name=\"go\" value=\"Senden\"><input type=reset value=\"Zur&uuml;ck\">"
         "</form></body></html>";
}

// A panel whose provider serves the form page and records every request with its data.
class HtmlForms : public testing::Test {
 protected:
  void SetUp() override {
    secret = IncludeTrailingPathDelimiter(GetTempDir()) + "parlox_form_secret.txt";
    TFileStream file(secret, fmCreate);
    file.WriteString("GEHEIM");
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 520, 240);
    provider = new TIpHtmlDataProvider(form.get());
    provider->OnCheckURL = TIpCheckURLEvent::FromCallable(
        [](TObject*, const std::string&, bool& available, std::string& type) {
          available = true;
          type = "text/html";
        });
    provider->OnGetHtml = TIpGetHtmlDataEvent::FromCallable(
        [this](TObject*, const std::string& url, TIpFormDataEntity* data, TStream*& stream) {
          urls.push_back(url);
          posted.clear();
          if (data != nullptr) {
            for (int i = 0; i < data->Parts().Count(); ++i) {
              TMemoryStream body;
              data->Parts()[i]->DecodeBodyStream(body);
              posted += body.DataString() + "|";
            }
            TMemoryStream body;
            data->DecodeBodyStream(body);
            posted += body.DataString();
          }
          auto memory = std::make_unique<TMemoryStream>();
          memory->WriteString(url.find("antwort") != std::string::npos ? "<p>Danke</p>" : page);
          memory->SetPosition(0);
          stream = memory.release();
        });
    panel = new TIpHtmlPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(TAlign::alClient);
    panel->SetDataProvider(provider);
    form->Show();
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  }
  void TearDown() override {
    form.reset();
    DeleteFile(secret);
  }
  void Open(const std::string& form_attributes) {
    page = FormPage(form_attributes, secret);
    ShowPage();
  }
  // Opens `page` and paints it once.
  void ShowPage() {
    panel->OpenURL("http://test/formular");
    PumpFor(100);
    ::UpdateWindow(panel->TopFrame()->HtmlPanel()->Handle());
    PumpFor(50);
  }
  TIpHtml& Html() { return panel->TopFrame()->Html(); }
  // The page's fields of one kind, in the page's order.
  template <class Node>
  std::vector<Node*> ControlsOf() {
    std::vector<Node*> found;
    for (TIpHtmlNode* node : Html().ControlList) {
      if (auto* control = dynamic_cast<Node*>(node)) found.push_back(control);
    }
    return found;
  }
  // The INPUT of a type, the n-th of that type.
  TIpHtmlNodeINPUT* Input(TIpHtmlInputType type, int n = 0) {
    for (TIpHtmlNode* node : Html().ControlList) {
      auto* input = dynamic_cast<TIpHtmlNodeINPUT*>(node);
      if (input != nullptr && input->InputType == type && n-- == 0) return input;
    }
    ADD_FAILURE() << "no such input";
    return nullptr;
  }
  // A real click in the middle of a control's window.
  void Click(TIpHtmlNodeControl* control) {
    ASSERT_NE(control->FControl, nullptr);
    HWND window = control->FControl->Handle();
    RECT r;
    ::GetClientRect(window, &r);
    guidriver::ClickClient(window, {r.right / 2, r.bottom / 2});
    PumpFor(60);
  }

  std::string secret, page, posted;
  std::unique_ptr<TForm> form;
  TIpHtmlDataProvider* provider = nullptr;
  TIpHtmlPanel* panel = nullptr;
  std::vector<std::string> urls;
};

}  // namespace

// Radio buttons exclude each other only within their NAME; Reset brings back the initial
// state; the submitted query encodes "#" and non-ASCII bytes and sends the SELECT's VALUE.
TEST_F(HtmlForms, RadioGroupsResetAndGetQuery) {
  Open("method=get");
  TIpHtmlNodeINPUT* x = Input(TIpHtmlInputType::hitRadio, 0);
  TIpHtmlNodeINPUT* y = Input(TIpHtmlInputType::hitRadio, 1);
  TIpHtmlNodeINPUT* z = Input(TIpHtmlInputType::hitRadio, 2);
  ASSERT_TRUE(x && y && z);
  Click(y);
  EXPECT_FALSE(x->Checked);
  EXPECT_TRUE(y->Checked);
  EXPECT_TRUE(z->Checked);  // another NAME: untouched
  Click(Input(TIpHtmlInputType::hitReset));
  EXPECT_TRUE(x->Checked);
  EXPECT_FALSE(y->Checked);

  Click(y);
  Click(Input(TIpHtmlInputType::hitSubmit));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  // Hidden fields and buttons are never submitted.
  EXPECT_EQ(urls[1], "http://test/antwort?t=a+b%23%E4&t2=file://" + secret + "&r1=y&r2=z&s=v2");
}

// A multipart POST reads no local file for a field that is not a file input: a text field
// holding "file://" and a path is sent as that text.
TEST_F(HtmlForms, MultipartPostReadsNoFileForOtherFields) {
  Open("method=post enctype=\"multipart/form-data\"");
  Click(Input(TIpHtmlInputType::hitSubmit));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/antwort");
  EXPECT_NE(posted.find("file://" + secret), std::string::npos) << posted;
  EXPECT_EQ(posted.find("GEHEIM"), std::string::npos) << posted;
}

namespace {

// Works the open dialog of this process from a second thread while this thread runs it:
// puts `file_name` into the name field when one is given and presses Return, else presses
// Escape, again until the dialog is gone (a key may be lost on a loaded machine).
class OpenDialogDriver {
 public:
  explicit OpenDialogDriver(std::string file_name) : file_name_(std::move(file_name)), thread_([this] { Run(); }) {}
  ~OpenDialogDriver() { thread_.join(); }
  bool Found() const { return found_; }
  bool Closed() const { return closed_; }
  bool Done() const { return done_; }

 private:
  void Run() {
    HWND dialog = guidriver::WaitForTopLevel(::GetCurrentProcessId(), "#32770", "", 10000);
    found_ = dialog != nullptr;
    if (dialog) Work(dialog);
    done_ = true;
  }

  void Work(HWND dialog) {
    guidriver::WaitUntil([&] { return guidriver::Child(dialog, "Edit") != nullptr; }, 5000);
    if (!file_name_.empty()) {
      HWND name = guidriver::Child(dialog, "Edit");
      if (name) ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(file_name_).c_str()));
    }
    ::Sleep(300);  // only for the screenshot: the dialog draws its folder
    static int shot = 0;
    guidriver::SaveScreenshot("html_form_file_dialog" + std::to_string(++shot));
    for (int attempt = 0; attempt < 10 && ::IsWindow(dialog); ++attempt) {
      guidriver::BringToFront(dialog, 1000);
      guidriver::PressKey(file_name_.empty() ? VK_ESCAPE : VK_RETURN);
      guidriver::WaitUntil([&] { return !::IsWindow(dialog); }, 2000);
    }
    closed_ = !::IsWindow(dialog);
  }

  std::string file_name_;
  std::atomic<bool> found_{false}, closed_{false}, done_{false};
  std::thread thread_;
};

}  // namespace

// Each Browse click opens the file input's one dialog, owned by its panel: a chosen file
// goes into the field, a cancelled choice leaves it, and no further dialogs pile up.
TEST_F(HtmlForms, FileInputBrowsesWithOneDialog) {
  page = "<html><body><form action=\"antwort\"><input type=file name=\"datei\"></form></body></html>";
  panel->OpenURL("http://test/formular");
  PumpFor(100);
  TIpHtmlNodeINPUT* input = Input(TIpHtmlInputType::hitFile);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->FControl, nullptr);
  HWND browse = guidriver::Child(input->FControl->Handle(), "Button");
  ASSERT_NE(browse, nullptr);
  auto dialogs = [&] {
    int count = 0;
    for (int i = 0; i < input->FControl->ComponentCount(); ++i) {
      count += dynamic_cast<TOpenDialog*>(input->FControl->Components(i)) != nullptr ? 1 : 0;
    }
    return count;
  };
  ::UpdateWindow(panel->TopFrame()->HtmlPanel()->Handle());
  PumpFor(50);
  guidriver::SaveScreenshot("html_form_file_input", form->Handle(), RECT{0, 0, 400, 100});
  for (const std::string& chosen : {secret, std::string()}) {
    OpenDialogDriver driver(chosen);
    RECT r;
    ::GetClientRect(browse, &r);
    guidriver::ClickClient(browse, {r.right / 2, r.bottom / 2});
    ASSERT_TRUE(PumpUntil([&] { return driver.Done(); }, 40000));
    ASSERT_TRUE(driver.Found());
    ASSERT_TRUE(driver.Closed());
    PumpFor(50);
    EXPECT_EQ(input->FileName(), secret);  // kept when the second choice is cancelled
    EXPECT_EQ(dialogs(), 1);
  }
}

namespace {

std::string Options(int count, int selected_every) {
  std::string options;
  for (int i = 0; i < count; ++i) {
    options += (selected_every > 0 && i % selected_every == 0 ? "<option selected>" : "<option>") + std::string("o") +
               std::to_string(i);
  }
  return options;
}

}  // namespace

// The page's SELECTs list 50,000 options in all, the first SELECT taking what it holds; a
// later one lists what is left. An option not listed is not submitted.
TEST_F(HtmlForms, LongListsShareThePagesLimitOfListedOptions) {
  page = "<html><body><form action=\"antwort\"><input type=submit value=\"Senden\"><select name=\"a\">" +
         Options(TIpHtml::kMaxListedOptions - 5, TIpHtml::kMaxListedOptions) + "</select><select name=\"b\" multiple size=4>" +
         Options(12, 1) + "</select></form></body></html>";
  panel->OpenURL("http://test/formular");
  PumpFor(100);
  std::vector<TIpHtmlNodeSELECT*> selects = ControlsOf<TIpHtmlNodeSELECT>();
  ASSERT_EQ(selects.size(), 2u);
  auto* combo = dynamic_cast<TComboBox*>(selects[0]->FControl);
  auto* list = dynamic_cast<TListBox*>(selects[1]->FControl);
  ASSERT_TRUE(combo && list);
  EXPECT_EQ(combo->Items().Count(), TIpHtml::kMaxListedOptions - 5);
  EXPECT_EQ(selects[0]->ChildCount(), TIpHtml::kMaxListedOptions - 5);  // the page keeps them all
  EXPECT_EQ(list->Items().Count(), 5);
  EXPECT_EQ(selects[1]->ChildCount(), 12);
  Click(Input(TIpHtmlInputType::hitSubmit));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/antwort?a=o0&b=o0&b=o1&b=o2&b=o3&b=o4");
}

// Form fields get their windows when they first show, in the order of the page (the tab
// order); fields never shown still keep and submit their values, selections included.
TEST_F(HtmlForms, FieldsGetTheirWindowsWhenTheyShow) {
  page = "<html><body><form action=\"antwort\"><input type=submit value=\"Senden\"><br>";
  for (int i = 0; i < 150; ++i) page += "<input type=text name=\"f" + std::to_string(i) + "\" value=\"w" + std::to_string(i) + "\"><br>";
  page += "<select name=\"m\" multiple size=3><option>x<option selected>y<option selected>z</select></form></body></html>";
  panel->OpenURL("http://test/formular");
  PumpFor(100);
  ::UpdateWindow(panel->TopFrame()->HtmlPanel()->Handle());
  std::vector<TIpHtmlNodeControl*> fields;
  for (TIpHtmlNode* node : Html().ControlList) fields.push_back(dynamic_cast<TIpHtmlNodeControl*>(node));
  ASSERT_EQ(fields.size(), 152u);
  auto windowed = [&] {
    int count = 0;
    for (TIpHtmlNodeControl* field : fields) count += field->FControl->HandleAllocated() ? 1 : 0;
    return count;
  };
  int first_screen = windowed();
  EXPECT_GT(first_screen, 3);
  EXPECT_LT(first_screen, 40);
  EXPECT_FALSE(fields.back()->FControl->HandleAllocated());

  // Everything is submitted, shown or not.
  Click(Input(TIpHtmlInputType::hitSubmit));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_NE(urls[1].find("?f0=w0&f1=w1&"), std::string::npos) << urls[1];
  EXPECT_NE(urls[1].find("&f149=w149&m=y&m=z"), std::string::npos) << urls[1];

  // Scrolled to the end, the list shows with its selection; the windows follow the page's order.
  panel->OpenURL("http://test/formular2");
  PumpFor(100);
  fields.clear();
  for (TIpHtmlNode* node : Html().ControlList) fields.push_back(dynamic_cast<TIpHtmlNodeControl*>(node));
  TIpHtmlInternalPanel* view = panel->TopFrame()->HtmlPanel();
  view->SetViewTop(Html().PageRect.bottom);
  ::UpdateWindow(view->Handle());
  PumpFor(100);
  auto* list = dynamic_cast<TListBox*>(fields.back()->FControl);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->HandleAllocated());
  EXPECT_EQ(::SendMessageW(list->Handle(), LB_GETSELCOUNT, 0, 0), 2);
  EXPECT_GT(::SendMessageW(list->Handle(), LB_GETSEL, 2, 0), 0);
  view->SetViewTop(0);
  ::UpdateWindow(view->Handle());
  PumpFor(100);
  HWND previous = nullptr;
  for (TIpHtmlNodeControl* field : fields) {
    if (!field->FControl->HandleAllocated()) continue;
    HWND window = field->FControl->Handle();
    if (previous != nullptr) {
      bool after = false;
      for (HWND w = ::GetWindow(previous, GW_HWNDNEXT); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) after = after || w == window;
      EXPECT_TRUE(after) << "a field's window before an earlier field's";
    }
    previous = window;
  }
}

// A page of more fields and links than a document makes windows for: the first ones get
// them, the rest take no room, and the page shows and answers.
TEST_F(HtmlForms, OnlyTheFirstFieldsAndLinksGetWindows) {
  page = "<html><body><form action=\"antwort\">";
  for (int i = 0; i < 400; ++i) page += "<input type=checkbox name=\"c" + std::to_string(i) + "\">";
  page += "</form>";
  for (int i = 0; i < 400; ++i) page += "<a href=\"#z" + std::to_string(i) + "\">z</a> ";
  page += "</body></html>";
  panel->OpenURL("http://test/formular");
  TIpHtmlInternalPanel* view = panel->TopFrame()->HtmlPanel();
  // The first paint makes a share of the windows and the window answers; the rest come
  // with the next paints.
  ::UpdateWindow(view->Handle());
  EXPECT_TRUE(view->WindowsWaiting());
  DWORD_PTR answer = 0;
  EXPECT_NE(::SendMessageTimeoutW(view->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !view->WindowsWaiting(); }, 20000));
  int made = 0, windowed = 0;
  for (TIpHtmlNode* node : Html().ControlList) {
    auto* field = dynamic_cast<TIpHtmlNodeControl*>(node);
    if (field->FControl == nullptr) {
      EXPECT_EQ(field->GetDimensions(0).cx, 0);
      continue;
    }
    EXPECT_EQ(made++, windowed) << "a field without control before one with";
    windowed += field->FControl->HandleAllocated() ? 1 : 0;
  }
  EXPECT_EQ(made, TIpHtmlFrame::kMaxControls);
  EXPECT_GT(windowed, 50);
  // The links' windows come first in the Tab order, in the page's order, then the fields'.
  int focus_rects = 0, fields_before = 0;
  std::vector<TIpHtmlNodeA*> order;
  for (HWND child = ::GetWindow(view->Handle(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (auto* focus = dynamic_cast<TIpHtmlFocusRect*>(TWinControl::FromHandle(child))) {
      ++focus_rects;
      order.push_back(focus->Anchor());
    } else if (focus_rects < TIpHtmlFrame::kMaxFocusRects) {
      ++fields_before;
    }
  }
  EXPECT_EQ(focus_rects, TIpHtmlFrame::kMaxFocusRects);
  EXPECT_EQ(fields_before, 0);
  EXPECT_TRUE(std::equal(order.begin(), order.end(), Html().AnchorList.begin()));
  EXPECT_NE(::SendMessageTimeoutW(view->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0u);
}

// A text field holds at most 32,767 characters of a VALUE of a megabyte, also when the
// form's Reset puts the VALUE back.
TEST_F(HtmlForms, ATextFieldHoldsTheStartOfAHugeValue) {
  page = "<html><body><form action=\"antwort\"><input type=reset value=\"Zur&uuml;ck\"><br>"
         "<input type=text name=\"t\" value=\"" +
         std::string(1 << 20, 'v') + "\"></form></body></html>";
  ShowPage();
  TIpHtmlNodeINPUT* input = Input(TIpHtmlInputType::hitText);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->FControl, nullptr);
  const std::string shown(TIpHtmlNodeINPUT::kMaxFieldText, 'v');
  EXPECT_EQ(input->FControl->Text(), shown);
  input->FControl->SetText("kurz");
  EXPECT_EQ(input->FControl->Text(), "kurz");
  Click(Input(TIpHtmlInputType::hitReset));
  EXPECT_EQ(input->FControl->Text(), shown);
}

// Fields that make no window (hidden inputs) take nothing of the page's share of field
// windows: the visible fields after 200 hidden ones get theirs and show.
TEST_F(HtmlForms, HiddenFieldsLeaveTheWindowsToTheVisibleOnes) {
  page = "<html><body><form action=\"antwort\">";
  for (int i = 0; i < TIpHtmlFrame::kMaxControls; ++i) {
    page += "<input type=hidden name=\"h" + std::to_string(i) + "\" value=\"x\">";
  }
  page += "<input type=text name=\"sichtbar\" value=\"da\"><input type=checkbox name=\"k\" value=\"ja\" checked>"
          "<input type=submit value=\"Senden\"></form></body></html>";
  ShowPage();
  TIpHtmlNodeINPUT* text = Input(TIpHtmlInputType::hitText);
  TIpHtmlNodeINPUT* box = Input(TIpHtmlInputType::hitCheckbox);
  TIpHtmlNodeINPUT* submit = Input(TIpHtmlInputType::hitSubmit);
  ASSERT_TRUE(text && box && submit);
  for (TIpHtmlNodeINPUT* input : {text, box, submit}) {
    ASSERT_NE(input->FControl, nullptr);
    EXPECT_TRUE(::IsWindowVisible(input->FControl->Handle()));
  }
  EXPECT_EQ(text->FControl->Text(), "da");
  Click(submit);
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_NE(urls[1].find("?sichtbar=da&k=ja"), std::string::npos) << urls[1];
}

// An image input takes a picture that arrives later and frees the one it had; the picture
// it has, handed over again, stays.
TEST_F(HtmlForms, ImageInputKeepsThePictureItHas) {
  page = "<html><body><form action=\"antwort\"><input type=image src=\"knopf\" name=\"b\"></form></body></html>";
  TPicture* served = html_test::CountedPicture(20, 10);
  provider->OnGetImage = TIpGetImageDataEvent::FromCallable(
      [&served](TIpHtmlNode*, const std::string&, TPicture*& picture) { picture = served; });
  panel->OpenURL("http://test/formular");
  PumpFor(100);
  TIpHtmlNodeINPUT* input = Input(TIpHtmlInputType::hitImage);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->FControl, nullptr);
  EXPECT_EQ(input->FControl->Width(), 24);
  const int freed = html_test::FreedPictures();
  input->LoadImages(served);
  EXPECT_EQ(html_test::FreedPictures(), freed);
  EXPECT_EQ(input->FControl->Width(), 24);
  input->LoadImages(html_test::CountedPicture(30, 10));
  EXPECT_EQ(html_test::FreedPictures(), freed + 1);
  EXPECT_EQ(input->FControl->Width(), 34);
}

// A click on an image input submits its form, as a submit button does.
TEST_F(HtmlForms, ImageInputSubmitsItsForm) {
  page = "<html><body><form action=\"antwort\" method=get><input type=text name=\"t\" value=\"eins zwei\">"
         "<input type=image src=\"knopf\" name=\"b\" value=\"Los\"></form></body></html>";
  provider->OnGetImage = TIpGetImageDataEvent::FromCallable(
      [](TIpHtmlNode*, const std::string&, TPicture*& picture) { picture = html_test::CountedPicture(20, 10); });
  ShowPage();
  TIpHtmlNodeINPUT* input = Input(TIpHtmlInputType::hitImage);
  ASSERT_NE(input, nullptr);
  Click(input);
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/antwort?t=eins+zwei");
}

// An image input shows its picture on its button, the one it has at first and one that
// arrives later.
TEST_F(HtmlForms, ImageInputShowsItsPicture) {
  page = "<html><body><form action=\"antwort\"><input type=image src=\"knopf\" name=\"b\"></form></body></html>";
  auto solid = [](TColor color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(30, 20);
    bitmap->Canvas().Brush.SetColor(color);
    bitmap->Canvas().FillRect(RECT{0, 0, 30, 20});
    auto* picture = new TPicture;
    picture->SetGraphic(std::move(bitmap));
    return picture;
  };
  provider->OnGetImage = TIpGetImageDataEvent::FromCallable(
      [&solid](TIpHtmlNode*, const std::string&, TPicture*& picture) { picture = solid(clRed); });
  ShowPage();
  TIpHtmlNodeINPUT* input = Input(TIpHtmlInputType::hitImage);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->FControl, nullptr);
  ASSERT_TRUE(::IsWindowVisible(input->FControl->Handle()));
  auto middle = [&] {
    HWND button = input->FControl->Handle();
    ::UpdateWindow(button);
    PumpFor(50);
    RECT r;
    ::GetClientRect(button, &r);
    guidriver::ScreenImage shot(button, r);
    return shot.Pixel(shot.Width() / 2, shot.Height() / 2);
  };
  EXPECT_EQ(middle(), RGB(255, 0, 0));
  input->LoadImages(solid(clBlue));
  ::UpdateWindow(panel->TopFrame()->HtmlPanel()->Handle());
  EXPECT_EQ(middle(), RGB(0, 0, 255));
}

// A text area shows its text folded as page text is, its blanks at the ends kept; one of
// blanks only is not sent, one with text is, without a NAME under an empty name.
TEST_F(HtmlForms, TextAreasShowAndSendTheirFoldedText) {
  page = "<html><body><form action=\"antwort\" method=get><input type=submit value=\"Senden\"><br>"
         "<textarea name=\"leer\">   </textarea><br><textarea>  zwei  Worte </textarea></form></body></html>";
  ShowPage();
  std::vector<TIpHtmlNodeTEXTAREA*> areas = ControlsOf<TIpHtmlNodeTEXTAREA>();
  ASSERT_EQ(areas.size(), 2u);
  ASSERT_TRUE(areas[0]->FControl && areas[1]->FControl);
  EXPECT_EQ(areas[1]->FControl->Text(), " zwei Worte ");
  Click(Input(TIpHtmlInputType::hitSubmit));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/antwort?=+zwei+Worte+");
}

// The fields as a page writes them: text fields are 20 zero-widths wide without SIZE, SIZE
// zero-widths with it; a submit button without VALUE reads "Submit"; a disabled field shows
// disabled and is not sent, nor a hidden one, nor a check box's missing VALUE; a list
// without MULTIPLE shows its last SELECTED option.
TEST_F(HtmlForms, FieldsAsThePageWritesThem) {
  page = "<html><body><form action=\"suche\" method=get><input type=submit><input type=submit value=\"Los\"><br>"
         "<input name=\"a\" value=\"1\"><input type=password name=\"p\" size=5 value=\"2\">"
         "<input name=\"d\" value=\"3\" disabled><input type=hidden name=\"h\" value=\"4\">"
         "<input type=checkbox name=\"k\" checked><input type=checkbox name=\"kv\" value=\"ja\" checked><br>"
         "<select name=\"s\"><option>eins<option selected>zwei<option selected>drei<option>vier</select>"
         "</form></body></html>";
  ShowPage();
  const int zero = MeasureText(panel->TopFrame()->HtmlPanel()->Font(), "0").cx;
  TIpHtmlNodeINPUT* plain = Input(TIpHtmlInputType::hitText, 0);
  TIpHtmlNodeINPUT* disabled = Input(TIpHtmlInputType::hitText, 1);
  TIpHtmlNodeINPUT* password = Input(TIpHtmlInputType::hitPassword);
  ASSERT_TRUE(plain && disabled && password);
  EXPECT_EQ(plain->FControl->Width(), 20 * zero);
  EXPECT_EQ(password->FControl->Width(), 5 * zero);
  EXPECT_FALSE(::IsWindowEnabled(disabled->FControl->Handle()));
  EXPECT_EQ(guidriver::WindowText(Input(TIpHtmlInputType::hitSubmit, 0)->FControl->Handle()), "Submit");
  EXPECT_EQ(guidriver::WindowText(Input(TIpHtmlInputType::hitSubmit, 1)->FControl->Handle()), "Los");
  Click(Input(TIpHtmlInputType::hitSubmit, 1));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/suche?a=1&p=2&kv=ja&s=drei");
}

// A field scrolled out of view hides at the next paint and shows again where it stands
// when scrolled back.
TEST_F(HtmlForms, FieldsScrolledOutOfViewHide) {
  page = "<html><body><form action=\"antwort\"><input name=\"oben\" value=\"x\">";
  for (int i = 0; i < 60; ++i) page += "<br>Zeile " + std::to_string(i);
  page += "</form></body></html>";
  panel->OpenURL("http://test/formular");
  PumpFor(100);
  TIpHtmlInternalPanel* view = panel->TopFrame()->HtmlPanel();
  ::UpdateWindow(view->Handle());
  PumpFor(50);
  TIpHtmlNodeINPUT* field = Input(TIpHtmlInputType::hitText);
  ASSERT_TRUE(field && field->FControl && field->FControl->HandleAllocated());
  HWND window = field->FControl->Handle();
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT before;
  ::GetWindowRect(window, &before);
  view->SetViewTop(Html().PageRect.bottom);
  ::UpdateWindow(view->Handle());
  PumpFor(50);
  EXPECT_FALSE(::IsWindowVisible(window));
  view->SetViewTop(0);
  ::UpdateWindow(view->Handle());
  PumpFor(50);
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT after;
  ::GetWindowRect(window, &after);
  EXPECT_TRUE(::EqualRect(&before, &after));
}

// A form of an encoding the engine does not know sends nothing and says so; a GET form
// without successful fields asks for its address and "?".
TEST_F(HtmlForms, UnknownEncodingSendsNothing) {
  std::vector<std::string> reported;
  Application->OnException =
      TExceptionEvent::FromCallable([&](TObject*, const Exception& e) { reported.push_back(e.Message()); });
  page = "<html><body><form action=\"antwort\" enctype=\"text/plain\"><input name=\"t\" value=\"x\">"
         "<input type=submit value=\"Eins\"></form><form action=\"suche\" method=get enctype=\"APPLICATION/"
         "X-WWW-FORM-URLENCODED\"><input name=\"leer\"><input type=submit value=\"Zwei\"></form></body></html>";
  ShowPage();
  Click(Input(TIpHtmlInputType::hitSubmit, 0));
  PumpFor(200);
  Application->OnException = nullptr;
  EXPECT_EQ(urls.size(), 1u);
  EXPECT_EQ(reported, std::vector<std::string>{"text/plain encoding not supported"});
  Click(Input(TIpHtmlInputType::hitSubmit, 1));
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/suche?");
}

// Lists with MULTIPLE show whole rows: SIZE=3 three, no SIZE four, each in the room the
// page made for it (the list's window as high as its place on the page).
TEST_F(HtmlForms, ListsShowTheRowsTheyAreSizedFor) {
  page = "<html><body><form action=\"antwort\"><select name=\"a\" multiple size=3><option>1<option>2<option>3<option>4"
         "<option>5</select><select name=\"b\" multiple><option>1<option>2<option>3<option>4<option>5<option>6</select>"
         "</form></body></html>";
  ShowPage();
  std::vector<TIpHtmlNodeSELECT*> selects = ControlsOf<TIpHtmlNodeSELECT>();
  ASSERT_EQ(selects.size(), 2u);
  const int rows[] = {3, 4};
  for (size_t i = 0; i < selects.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(selects[i]->FControl, nullptr);
    ASSERT_TRUE(selects[i]->FControl->HandleAllocated());
    HWND list = selects[i]->FControl->Handle();
    const int item = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(item, 0);
    RECT client, window;
    ::GetClientRect(list, &client);
    ::GetWindowRect(list, &window);
    EXPECT_EQ(client.bottom, rows[i] * item);
    EXPECT_EQ(selects[i]->Element->Box.Height(), window.bottom - window.top);
  }
}

// The names and values of fields are text: a field shows "M&uuml;ller &amp; S&ouml;hne" as
// its characters and sends them so, and a button shows its "&" as it stands (no access key).
TEST_F(HtmlForms, FieldsShowAndSendTheCharactersOfTheirEntities) {
  page = "<html><body><form action=\"antwort?x=1&amp;y=2\" method=get>"
         "<input type=text name=\"n&auml;me\" value=\"M&uuml;ller &amp; S&ouml;hne\">"
         "<input type=submit value=\"Fragen &amp; Antworten\"><button type=reset value=\"Zur&uuml;ck\">x</button>"
         "</form></body></html>";
  ShowPage();
  TIpHtmlNodeINPUT* text = Input(TIpHtmlInputType::hitText);
  TIpHtmlNodeINPUT* submit = Input(TIpHtmlInputType::hitSubmit);
  TIpHtmlNodeBUTTON* reset = nullptr;
  for (TIpHtmlNode* node : Html().ControlList) {
    if (auto* button = dynamic_cast<TIpHtmlNodeBUTTON*>(node)) reset = button;
  }
  ASSERT_TRUE(text && submit && reset);
  ASSERT_TRUE(text->FControl && submit->FControl && reset->FControl);
  EXPECT_EQ(text->FControl->Text(), "M\xFCller & S\xF6hne");
  EXPECT_EQ(guidriver::WindowText(submit->FControl->Handle()), "Fragen && Antworten");
  EXPECT_EQ(guidriver::WindowText(reset->FControl->Handle()), "Zur\xFC" "ck");
  // The button is as wide as the text it shows.
  SIZE shown = MeasureText(panel->TopFrame()->HtmlPanel()->Font(), "Fragen & Antworten");
  EXPECT_EQ(submit->FControl->Width(), shown.cx + 40);
  Click(submit);
  ASSERT_TRUE(PumpUntil([&] { return urls.size() == 2; }, 3000)) << urls.size();
  EXPECT_EQ(urls[1], "http://test/antwort?x=1&y=2?n%E4me=M%FCller+%26+S%F6hne");
}

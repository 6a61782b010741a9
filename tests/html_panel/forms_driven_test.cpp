#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/streams.h"
#include "html/html_document.h"
#include "html/html_frame.h"
#include "html/html_internal_panel.h"
#include "html/html_node_classes.h"
#include "html/html_panel.h"
#include "html/html_provider.h"
#include "net/mime_entity.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"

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
    panel->OpenURL("http://test/formular");
    PumpFor(100);
    ::UpdateWindow(panel->TopFrame()->HtmlPanel()->Handle());
    PumpFor(50);
  }
  TIpHtml& Html() { return panel->TopFrame()->Html(); }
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

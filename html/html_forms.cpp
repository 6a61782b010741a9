// Form submission and reset: the pairs of the successful controls of a FORM's subtree,
// encoded as the form's ENCTYPE asks and handed to the document as a GET or a POST.
#include <memory>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "html/html_document.h"
#include "html/html_exception.h"
#include "html/html_form_encoding.h"
#include "html/html_node_classes.h"
#include "net/mime_entity.h"

// Takes ownership of data at once, so the entity is freed here when no handler is set. Otherwise
// it is released in the call itself and belongs to the handler.
void TIpHtml::FormPost(const std::string& url, TIpFormDataEntity* data) {
  std::unique_ptr<TIpFormDataEntity> owned(data);
  if (!OnFormPost) return;
  OnFormPost(this, url, owned.release());
}

namespace {

bool IsFileInput(const TIpHtmlNodeControl* control) {
  auto* input = dynamic_cast<const TIpHtmlNodeINPUT*>(control);
  return input != nullptr && input->InputType == TIpHtmlInputType::hitFile;
}

constexpr char kFileScheme[] = "file://";

}  // namespace

// Runs in three steps: collect the successful controls of the subtree, let each append its pairs,
// then encode and hand over. An unsupported ENCTYPE throws before any entity is built.
void TIpHtmlNodeFORM::SubmitRequest() {
  std::vector<TIpHtmlNodeControl*> controls;
  EnumChildren(
      [&controls](TIpHtmlNode* node, void*) {
        auto* control = dynamic_cast<TIpHtmlNodeControl*>(node);
        if (control != nullptr && control->Successful()) controls.push_back(control);
      },
      nullptr);
  std::vector<std::string> names, values;
  std::vector<bool> from_file_input;
  for (TIpHtmlNodeControl* control : controls) {
    control->AddValues(names, values);
    // Only the newly added entries get this control's flag, which keeps the flags in step with
    // names however many pairs a control adds. If names grows from 1 to 3, entries 1 and 2 are set
    // and entry 0 stays.
    from_file_input.resize(names.size(), IsFileInput(control));
  }
  std::string encoding = LowerCase(Enctype);
  bool multipart = false;
  if (encoding == "multipart/form-data") {
    multipart = true;
  } else if (!encoding.empty() && encoding != "application/x-www-form-urlencoded") {
    throw EIpHtmlException(Enctype + " encoding not supported");
  }
  std::string query;
  auto data = std::make_unique<TIpFormDataEntity>(nullptr);
  if (multipart) {
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& value = values[i];
      // Only a file input names a local file; any other value is sent as it stands.
      if (from_file_input[i] && value.compare(0, sizeof(kFileScheme) - 1, kFileScheme) == 0) {
        data->AddFile(value.substr(sizeof(kFileScheme) - 1), Accept, emBinary, "plain");
      } else {
        data->AddFormData(names[i], value);
      }
    }
  } else {
    query = UrlEncodeFormPairs(names, values);
    data->ContentType = "application";
    data->ContentSubtype = "x-www-form-urlencoded";
    data->Boundary.clear();
    data->Body().WriteLine(query);
  }
  if (Method == TIpHtmlFormMethod::hfmGet) {
    Owner->FormGet(Action + "?" + query);
  } else {
    // FormPost takes over the entity; on the GET path it stays owned here and is freed on return.
    Owner->FormPost(Action, data.release());
  }
}

// Resets each control in the subtree, whether or not it would be submitted.
void TIpHtmlNodeFORM::ResetRequest() {
  EnumChildren(
      [](TIpHtmlNode* node, void*) {
        if (auto* control = dynamic_cast<TIpHtmlNodeControl*>(node)) control->Reset();
      },
      nullptr);
}

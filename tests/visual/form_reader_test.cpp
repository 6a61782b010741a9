/*
 * Checks ReadFormText, which fills a form with components from the text of a form resource. One
 * test reads a complete text into a form whose constructor has registered a handler and a field,
 * then inspects properties, references and an event on the live objects. The other runs a table of
 * faulty texts through the same call and compares the entire error message, so its wording and
 * line number are both fixed by these cases.
 */
#include <gtest/gtest.h>

#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/listview.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"

namespace {

class TTestForm : public TForm {
 public:
  // ReadFormText is handed both tables, so they must be filled before it runs. Handler names in
  // the text are looked up in the first; through the second the pointer receives the component
  // called OkButton. A text that lacks that component is an error for this form.
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    Handlers().Add("OkClick", TNotifyEvent(this, &TTestForm::OkClick));
    Fields().Bind("OkButton", OkButton);
  }
  void OkClick(TObject*) { ++clicks; }
  TButton* OkButton = nullptr;
  int clicks = 0;
};

// PopupMenu names a component that comes further down, so the reference can only be settled once
// later objects are known. In Edit1 the doubled quote yields one quote and #9 a tab, giving a,
// quote, b, tab, c.
const char kForm[] = R"(object TestForm: TForm
  Caption = 'Gr' + 'üße'
  ClientWidth = 300
  ClientHeight = 200
  object OkButton: TButton
    Left = 10
    Top = 20
    Caption = '&OK'
    Default = True
    OnClick = OkClick
    PopupMenu = Popup
  end
  object Edit1: TEdit
    Text = 'a''b'#9'c'
    PasswordChar = '*'
  end
  object List: TListView
    ViewStyle = vsReport
    Columns = <
      item
        Caption = 'One'
        Width = 40
      end
      item
        Caption = 'Two'
        Alignment = taRightJustify
      end>
  end
  object Popup: TPopupMenu
    object Item1: TMenuItem
      Caption = '&Lesen...'
      ShortCut = 32856
      Default = True
    end
  end
end
)";

TEST(FormReader, ReadsComponentsPropertiesReferencesAndHandlers) {
  TTestForm form(nullptr);
  ReadFormText(form, "TForm", kForm, &form.Handlers(), &form.Fields());
  // The caption holds one byte per character. The literal is split because a hex escape swallows
  // every hex digit that follows, and the e would otherwise join DF.
  EXPECT_EQ(form.Caption(), "Gr\xfc\xdf" "e");
  ASSERT_NE(form.OkButton, nullptr);
  EXPECT_EQ(form.OkButton->Left(), 10);
  EXPECT_TRUE(form.OkButton->Default());
  form.OkButton->Click();
  EXPECT_EQ(form.clicks, 1);
  auto* popup = dynamic_cast<TPopupMenu*>(form.FindComponent("Popup"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(form.OkButton->PopupMenu(), popup);
  ASSERT_EQ(popup->Items().Count(), 1);
  EXPECT_EQ(popup->Items().Items(0)->ShortCut(), 32856);
  EXPECT_TRUE(popup->Items().Items(0)->Default());
  auto* edit = dynamic_cast<TEdit*>(form.FindComponent("Edit1"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "a'b\tc");
  EXPECT_EQ(edit->PasswordChar(), '*');
  auto* list = dynamic_cast<TListView*>(form.FindComponent("List"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Columns().Count(), 2);
  EXPECT_EQ(list->Columns().Items(1)->Alignment(), TAlignment::taRightJustify);
  EXPECT_EQ(form.ClientWidth(), 300);
}

struct BadForm {
  const char* text;
  const char* message;
};

class FormReaderErrors : public ::testing::TestWithParam<BadForm> {};

TEST_P(FormReaderErrors, NameTheFormTheLineAndTheName) {
  TTestForm form(nullptr);
  try {
    ReadFormText(form, "TForm", GetParam().text, &form.Handlers(), &form.Fields());
    // FAIL records the failure and returns, so the handler below does not see it. An exception of
    // another type leaves the body and googletest reports it.
    FAIL() << "no error";
  } catch (const EFormResourceError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormReaderErrors,
    ::testing::Values(
        BadForm{"object F: TForm\n  object X: TFrobnicator\n  end\nend\n",
                "Form resource TForm, line 2: unknown class 'TFrobnicator'"},
        BadForm{"object F: TForm\n  object OkButton: TButton\n    Colour = 3\n  end\nend\n",
                "Form resource TForm, line 3: unknown property 'Colour' of TButton"},
        BadForm{"object F: TForm\n  object OkButton: TButton\n    OnClick = NoSuchHandler\n  end\nend\n",
                "Form resource TForm, line 3: unknown handler 'NoSuchHandler'"},
        BadForm{"object F: TForm\n  object OkButton: TButton\n    PopupMenu = Nowhere\n  end\nend\n",
                "Form resource TForm, line 3: unknown component 'Nowhere'"},
        BadForm{"object F: TForm\n  object OkButton: TButton\n    Visible = Perhaps\n  end\nend\n",
                "Form resource TForm, line 3: True or False expected"},
        BadForm{"object F: TForm\n  Caption = 'open\nend\n", "Form resource TForm, line 2: unterminated string"},
        BadForm{"object F: TForm\n  OnCreate = OkClick\nend\n",
                "Form resource TForm, line 1: no component 'OkButton' of the class the form expects"},
        BadForm{"object F: TForm\n  object OkButton: TButton\n", "Form resource TForm, line 3: 'end' expected"},
        BadForm{"object F: TForm\n  Caption = {4G}\nend\n", "Form resource TForm, line 2: hexadecimal digit expected"},
        BadForm{"object F: TForm\n  Caption = {41 42\n    4}\nend\n",
                "Form resource TForm, line 3: odd number of hexadecimal digits"},
        BadForm{"object F: TForm\n  Caption = {4142\n", "Form resource TForm, line 3: '}' expected"},
        BadForm{"object F: TForm\n  Caption = {4142}\nend\n", "Form resource TForm, line 2: string value expected"},
        BadForm{"object F: TForm\n  Left = 1.5\nend\n", "Form resource TForm, line 2: integer value expected"},
        BadForm{"object F: TForm\n  Left = 1.\nend\n", "Form resource TForm, line 2: number expected"},
        BadForm{"object F: TForm\n  Left = 1.5E\nend\n", "Form resource TForm, line 2: number expected"}));

}  // namespace

// The drop-down variants and value editors: registrations, texts and selections.
#include <gtest/gtest.h>
#include <windows.h>

#include "controls/dc_class_registry.h"
#include "controls/dc_edit.h"
#include "controls/dc_popup_variants.h"
#include "controls/dc_value_drawing.h"
#include "controls/dc_value_editors.h"
#include "dc_test_support.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/strings.h"

namespace {

// A form with one edit built from the named part classes, so that a test can set texts and see
// what the drop-down makes of them. The form is declared before the edit because the edit's
// initializer already passes the form's address; swapping the two members would hand over a form
// that is not yet constructed.
struct ValueEdit {
  TForm form{nullptr};
  TCustomDCEdit* edit = new TCustomDCEdit(&form);
  // A null popup_class leaves the edit's drop-down class as it is, which the check edit's test
  // uses. Both class names are set before HandleNeeded creates the form's window.
  ValueEdit(const char* edit_class, const char* popup_class) {
    edit->SetParent(&form);
    edit->SetEditClassName(edit_class);
    if (popup_class) edit->SetPopupClassName(popup_class);
    form.HandleNeeded();
  }
  // The drop-down's selection for the edit's text, as the drop-down opens with it.
  std::string Offered() { return OfferedFor(edit->Text()); }
  // Sends the text straight to the drop-down's window and reads back the selection it settled on,
  // which need not be the text sent: "CLRED" sent to the colour box comes back as "clBlack". The
  // edit's own text is not set here. The buffer takes 63 characters and the terminator, so a
  // longer item text would come back cut.
  std::string OfferedFor(const std::string& edit_text) {
    std::wstring text = ToWide(edit_text);
    HWND popup = edit->Popup()->Handle();
    ::SendMessageW(popup, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    wchar_t buffer[64] = L"";
    ::SendMessageW(popup, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return FromWide(buffer);
  }
};

// Rows are compared by index, so both tables also fix the order of registration. The type "String"
// is there twice among the editors and told apart by the qualifier alone: empty for the simple
// edit, a single blank for the mask edit.
TEST(Registrations, EachPropertyTypeHasItsEditorAndDropDown) {
  struct Row {
    const char* type;
    const char* qualifier;
    const char* edit;
    bool is_default;
  } rows[] = {{"String", "", "TDCSimpleEdit", true}, {"String", " ", "TDCMaskEdit", true},
              {"TColor", "", "TColorEdit", false},   {"TPenStyle", "", "TPenStyleEdit", false},
              {"TBrushStyle", "", "TBrushStyleEdit", false}, {"Boolean", "", "TCheckEdit", false}};
  TCustomDCEdit edit(nullptr);  // the library's registrations are made
  // An assertion and not an expectation, since the loop below indexes the registry up to 5 and
  // must not run on a shorter list.
  ASSERT_EQ(EditClasses().Count(), 6);
  for (int i = 0; i < 6; ++i) {
    auto* item = static_cast<TEditClassInfo*>(EditClasses().Items(i));
    EXPECT_EQ(item->TypeName, rows[i].type);
    EXPECT_EQ(item->Qualifier, rows[i].qualifier);
    EXPECT_EQ(item->EditClass->name, rows[i].edit);
    EXPECT_EQ(item->Default, rows[i].is_default);
  }
  // "Boolean" is registered without a drop-down class. Its PopupClass is null, which the
  // comparison below turns into the empty string of this table.
  const char* popups[][2] = {{"String", "TPopupListBox"}, {"TColor", "TPopupColorBox"}, {"TPenStyle", "TPopupPenBox"},
                             {"TBrushStyle", "TPopupBrushBox"}, {"Boolean", ""}};
  ASSERT_EQ(PopupClasses().Count(), 5);
  for (int i = 0; i < 5; ++i) {
    auto* item = static_cast<TPopupClassInfo*>(PopupClasses().Items(i));
    EXPECT_EQ(item->TypeName, popups[i][0]);
    EXPECT_EQ(item->PopupClass ? item->PopupClass->name : "", popups[i][1]);
  }
  EXPECT_TRUE(IsRegisteredEditSourceClass("TDummyEditSource"));
  EXPECT_FALSE(IsRegisteredEditClass("TMemo"));
}

// Part classes named in a form resource are taken when the form is loaded, and the text
// read before goes to the editor of that class.
TEST(Registrations, PartClassesFromAFormResource) {
  const char* text = R"(object ColourForm: TForm
  object Farbe: TCustomDCEdit
    EditClassName = 'TColorEdit'
    PopupClassName = 'TPopupColorBox'
    Text = 'clRed'
  end
end
)";
  TForm form(nullptr);
  ReadFormText(form, "TForm", text, nullptr, nullptr);
  // The edit exists only once the reader has made it, so it is looked up by its name. The cast
  // gives null for a missing component as well as for one of another type, and the assertion stops
  // the test before the pointer is used.
  auto* edit = dynamic_cast<TCustomDCEdit*>(form.FindComponent("Farbe"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Editor()->ClassName(), "TColorEdit");
  EXPECT_EQ(edit->Popup()->ClassName(), "TPopupColorBox");
  EXPECT_EQ(edit->Text(), "clRed");
}

// Whatever spelling is set, the text reads back as "True" or "False", with the empty text counting
// as "False". Setting it from code leaves Modified false.
TEST(CheckEdit, TextsAndValues) {
  ValueEdit f("TCheckEdit", nullptr);
  ASSERT_EQ(f.edit->Editor()->ClassName(), "TCheckEdit");
  EXPECT_EQ(f.edit->Text(), "False");
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {{"yes", "True"}, {"0", "False"}, {"True", "True"}, {"t", "True"}, {"no", "False"},
               {"Y", "True"},   {"", "False"}};
  for (const Case& c : cases) {
    f.edit->SetText(c.text);
    EXPECT_EQ(f.edit->Text(), c.value) << c.text;
    EXPECT_FALSE(f.edit->Modified());
  }
  HWND check = f.edit->Editor()->Handle();
  // The last case set the empty text, so the window holds "False", which is 5 characters long.
  EXPECT_EQ(::SendMessageW(check, WM_GETTEXTLENGTH, 0, 0), 5);
  auto* editor = static_cast<TCheckEdit*>(f.edit->Editor());
  // No new text is set here: the value was "False" after the last case, and changing the reference
  // alone turns it into "True".
  editor->SetReference(true);  // the value is the check bit exclusive-or the reference
  EXPECT_EQ(f.edit->Text(), "True");
}

TEST(ColorEdit, AcceptsColourNamesAndNumbersOnly) {
  ValueEdit f("TColorEdit", "TPopupColorBox");
  EXPECT_EQ(f.edit->Text(), "clBlack");
  f.edit->SetText("clRed");
  EXPECT_EQ(f.edit->Text(), "clRed");
  // Numbers keep the spelling they were set with: this one is not rewritten as a colour name, nor
  // is "255" below turned into hexadecimal.
  f.edit->SetText("$0000FF");
  EXPECT_EQ(f.edit->Text(), "$0000FF");
  f.edit->SetText("255");
  EXPECT_EQ(f.edit->Text(), "255");
  // A text that is neither a colour name nor a whole number throws, and the edit keeps what it
  // had, so "255" is still there after both failures.
  EXPECT_THROW(f.edit->SetText("1,5"), EConvertError);
  EXPECT_THROW(f.edit->SetText("rot"), EConvertError);
  EXPECT_EQ(f.edit->Text(), "255");
  TColor color = 0;
  EXPECT_TRUE(TextToColor("clBtnFace", color));
  EXPECT_EQ(color, clBtnFace);
  EXPECT_EQ(ColorToText(clInfoBk), "clInfoBk");
  // A value without a colour name becomes "$" and eight hexadecimal digits, leading zeros
  // included.
  EXPECT_EQ(ColorToText(0x00123456), "$00123456");
}

TEST(ColorBox, FortyTwoColoursSelectedByName) {
  ValueEdit f("TColorEdit", "TPopupColorBox");
  auto* box = static_cast<TPopupColorBox*>(f.edit->Popup());
  f.edit->SetText("clBtnFace");
  // Besides giving the selection, this call passes the text to the list, so the index and width
  // read next belong to "clBtnFace".
  EXPECT_EQ(f.Offered(), "clBtnFace");
  EXPECT_EQ(box->Items().Count(), 42);
  EXPECT_EQ(box->ItemIndex(), 31);
  // This 42 is a width in pixels and only happens to equal the number of items: the pen box below
  // has seven items and is 42 wide too. The names add the width of "clInactiveCaptionText" in the
  // box's font.
  EXPECT_EQ(box->ClientWidth(), 42 + MeasureText(box->Font(), "clInactiveCaptionText").cx);
  f.edit->SetText("clNone");
  EXPECT_EQ(f.Offered(), "clNone");
  // Indexes start at 0, so "clNone" is the last of the 42 items.
  EXPECT_EQ(box->ItemIndex(), 41);
  // Selects by colour value, with no text sent to the window.
  box->SetCurrentValue(clRed);
  EXPECT_EQ(box->ItemIndex(), 9);
  box->SetDisplayNames(false);
  // Called for its effect only: the text is sent to the drop-down again before the width is read,
  // and without names the width is the bare 42.
  f.Offered();
  EXPECT_EQ(box->ClientWidth(), 42);
}

TEST(BrushAndPenBoxes, SelectedByTheirNames) {
  ValueEdit brush("TBrushStyleEdit", "TPopupBrushBox");
  EXPECT_EQ(brush.edit->Text(), "bsSolid");
  brush.edit->SetText("bsCross");
  EXPECT_EQ(brush.Offered(), "bsCross");
  auto* brushes = static_cast<TPopupBrushBox*>(brush.edit->Popup());
  EXPECT_EQ(brushes->ItemIndex(), 6);
  // The list stores the name without its "bs" prefix, while the selection still reads back as
  // "bsCross".
  EXPECT_EQ(brushes->Items()[6], "Cross");
  EXPECT_TRUE(brushes->DisplayNames());

  ValueEdit pen("TPenStyleEdit", "TPopupPenBox");
  EXPECT_EQ(pen.edit->Text(), "psSolid");
  pen.edit->SetText("psDot");
  EXPECT_EQ(pen.Offered(), "psDot");
  auto* pens = static_cast<TPopupPenBox*>(pen.edit->Popup());
  EXPECT_EQ(pens->ItemIndex(), 2);
  EXPECT_EQ(pens->Items().Count(), 7);
  EXPECT_FALSE(pens->DisplayNames());
  EXPECT_EQ(pens->ClientWidth(), 42);
}

// Names are matched with regard to case. The edit's text is never set here, so the current value
// stays the initial one. Since the exact name is offered first, the second result also shows that
// an unmatched text falls back to the edit's value and not to the item selected last: after
// "clRed", "CLRED" gives "clBlack".
TEST(GraphicBoxes, TakeOnlyTheExactNameAndElseTheirCurrentValue) {
  struct Case {
    const char* edit_class;
    const char* popup_class;
    const char* exact;
    const char* other_case;
    const char* current;
  } cases[] = {{"TColorEdit", "TPopupColorBox", "clRed", "CLRED", "clBlack"},
               {"TBrushStyleEdit", "TPopupBrushBox", "bsCross", "BSCROSS", "bsSolid"},
               {"TPenStyleEdit", "TPopupPenBox", "psDot", "psdot", "psSolid"}};
  for (const Case& c : cases) {
    ValueEdit f(c.edit_class, c.popup_class);
    EXPECT_EQ(f.OfferedFor(c.exact), c.exact);
    EXPECT_EQ(f.OfferedFor(c.other_case), c.current) << c.popup_class;
  }
}

TEST(PopupLists, AreOfTheirOwnListBoxClassThatSavesWhatItCovers) {
  for (const char* popup_class : {"TPopupListBox", "TPopupColorBox"}) {
    // popup_class is a plain character pointer, so it is compared through std::string; == on two
    // pointers would compare addresses and not the names. Each drop-down is paired with the editor
    // class for its type.
    ValueEdit f(popup_class == std::string("TPopupListBox") ? "TDCSimpleEdit" : "TColorEdit", popup_class);
    HWND popup = f.edit->Popup()->Handle();
    wchar_t name[64] = L"";
    ::GetClassNameW(popup, name, 64);
    EXPECT_STREQ(name, L"ParloxPopupListBox") << popup_class;
    // With this class style Windows keeps a copy of the screen area the list covers and can
    // restore it when the list closes, without the windows below having to repaint.
    EXPECT_NE(::GetClassLongW(popup, GCL_STYLE) & CS_SAVEBITS, 0u) << popup_class;
    // The system's list box underneath, holding each item once.
    EXPECT_EQ(::SendMessageW(popup, LB_GETCOUNT, 0, 0), static_cast<TPopupListBox*>(f.edit->Popup())->Items().Count())
        << popup_class << ": each item once";
  }
}

// The messages go to the editor's window directly, past the edit's SetText. The second one repeats
// the text already there and still counts, so a change is reported for each message and not for
// each difference.
TEST(GraphicEdit, EveryTextItIsSentRunsTheEditsChange) {
  ValueEdit f("TColorEdit", "TPopupColorBox");
  int changes = 0;
  f.edit->OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  HWND editor = f.edit->Editor()->Handle();
  ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"clRed"));
  EXPECT_EQ(f.edit->Text(), "clRed");
  EXPECT_EQ(changes, 1);
  ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"clRed"));
  EXPECT_EQ(changes, 2);
  // Text set through the edit runs its Change once.
  f.edit->SetText("clBlue");
  EXPECT_EQ(changes, 3);
}

}  // namespace

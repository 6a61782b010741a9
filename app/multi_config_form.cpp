/*
 * Lists configuration files in a dialog and hands the selected ones to the main window. FormCreate
 * fills the view from ListConfigFiles, storing each path as a sub-item, and ButtonOKClick reads
 * the paths back from there, so the view itself is the only store.
 */
#include "app/multi_config_form.h"

#include <algorithm>

#include "app/config_file_rows.h"
#include "app/main_form.h"
#include "engine/program_dir.h"
#include "framework/strings.h"

std::string TFormMultiConfig::Directory;

TFormMultiConfig::TFormMultiConfig(TComponent* owner) : TForm(owner) {
  // Handlers and fields are registered by name before InitInheritedComponent, which reads the form
  // resource that refers to them.
  THandlerTable& h = Handlers();
  h.Add("FormCreate", TNotifyEvent(this, &TFormMultiConfig::FormCreate));
  h.Add("ButtonOKClick", TNotifyEvent(this, &TFormMultiConfig::ButtonOKClick));
  h.Add("Button1Click", TNotifyEvent(this, &TFormMultiConfig::Button1Click));
  TFieldTable& f = Fields();
  f.Bind("FileView", FileView);
  f.Bind("Button1", Button1);
  f.Bind("ButtonOK", ButtonOK);
  f.Bind("ButtonCancel", ButtonCancel);
  f.Bind("ImageList1", ImageList1);
  InitInheritedComponent("TFormMultiConfig");
}

void TFormMultiConfig::FormCreate(TObject*) {
  std::vector<TConfigFileRow> rows = ListConfigFiles(Directory.empty() ? ProgramDir() : Directory);
  // The view is sorted by the name column.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TConfigFileRow& a, const TConfigFileRow& b) { return AnsiCompareText(a.Name, b.Name) < 0; });
  TListItems& items = FileView->Items();
  items.BeginUpdate();
  for (const TConfigFileRow& row : rows) {
    TListItem* item = items.Add();
    item->SetCaption(row.Name);
    // The order matters: ButtonOKClick takes the path from sub-item 1.
    item->SetSubItems({row.Type, row.Path});
    item->SetImageIndex(row.Image);
  }
  items.EndUpdate();
}

void TFormMultiConfig::ButtonOKClick(TObject*) {
  TListItems& items = FileView->Items();
  for (int i = 0; i < items.Count(); ++i) {
    // Selected rows are added in list order, not in the order they were clicked.
    if (items[i]->Selected() && FormMain) FormMain->AddConfig(items[i]->SubItems().at(1));
  }
}

void TFormMultiConfig::Button1Click(TObject*) {
  // Any style other than the report view switches to the report view.
  FileView->SetViewStyle(FileView->ViewStyle() == TViewStyle::vsReport ? TViewStyle::vsIcon : TViewStyle::vsReport);
}

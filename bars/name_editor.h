// The name dialog of the Customize dialog: asks for the name of a new or existing tool bar
// (or, while designing, of a category).
#pragma once

#include <string>

#include "framework/form.h"
#include "framework/stdctrls.h"

class TdxBar;
class TdxBarManager;

class TdxBarNameEd : public TForm {
 public:
  explicit TdxBarNameEd(TComponent* owner);

  TLabel* LName = nullptr;
  TEdit* EName = nullptr;
  TButton* BOK = nullptr;
  TButton* BCancel = nullptr;

  // Set before showing: category mode, the manager, the bar being renamed (none for new).
  bool IsCategory = false;
  TdxBarManager* BarManager = nullptr;
  TdxBar* Bar = nullptr;

  // OK with a name another bar already has keeps the dialog open (39011).
  bool CloseQuery() override;

 private:
  void ENameChange(TObject* sender);
};

// Modes: categories 0 add, 1 insert, 2 rename; tool bars 0 new, 1 rename. True on OK, and
// then `name` holds the text.
bool ShowNameEditor(std::string& name, bool is_category, int mode, TdxBar* bar, TdxBarManager* manager);

// Forms: top-level windows with border styles, position, size constraints, the
// OnCreate/OnCloseQuery/OnClose life cycle, modeless Show and modal ShowModal with
// ModalResult. A form is described by its form resource (form_reader.h): the resource
// names its components, their properties and the handlers bound to their events.
#pragma once

#include <windows.h>

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wincontrol.h"

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum class TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormStyle { fsNormal, fsStayOnTop };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TCloseQueryEvent = TEvent<TObject*, bool&>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

// Handlers a form offers to its resource, by name (the values are TEvent objects).
class THandlerTable {
 public:
  template <class Event>
  void Add(const std::string& name, Event handler) {
    handlers_[name] = std::any(std::move(handler));
  }
  // nullptr when the form has no handler of that name.
  const std::any* Find(const std::string& name) const;

 private:
  std::map<std::string, std::any> handlers_;
};

// Fields of a form class bound to components of its resource by name.
class TFieldTable {
 public:
  template <class T>
  void Bind(const std::string& name, T*& field) {
    fields_.push_back({name, typeid(T).name(), [&field](TComponent* c) {
                         field = dynamic_cast<T*>(c);
                         return field != nullptr;
                       }});
  }
  struct Field {
    std::string name;
    std::string class_name;
    std::function<bool(TComponent*)> assign;
  };
  const std::vector<Field>& Fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

// Something that handles key short-cuts for a form (a main menu, the command bars).
class IShortCutHandler {
 public:
  virtual ~IShortCutHandler() = default;
  virtual bool IsShortCut(uint16_t key, TShiftState shift) = 0;
};

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position = TPosition::poDesigned;
  TFormStyle FormStyle = TFormStyle::fsNormal;
  bool KeyPreview = false;
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result) { modal_result_ = result; }
  bool Modal() const { return modal_; }

  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);

  // The window's menu bar (a Win32 menu owned by a menu component); nullptr for none.
  void SetMenuHandle(HMENU menu);
  HMENU MenuHandle() const { return menu_; }
  void AddShortCutHandler(IShortCutHandler* handler);
  void RemoveShortCutHandler(IShortCutHandler* handler);
  bool IsShortCut(uint16_t key, TShiftState shift);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

  void SetVisible(bool visible) override;
  void Close();
  // Runs OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Shows the form modally and returns its ModalResult. Raises EInvalidOperation
  // "Cannot make a visible window modal" when it is already shown.
  virtual TModalResult ShowModal();
  // Frees the form once the messages now being handled are done.
  void Release();
  void BringToFront();
  // The idle pass of a shown form: the action clients among its visible controls let
  // their commands update themselves.
  void UpdateActions();

  RECT ClientRect() const override;
  bool Showing() const override;

  THandlerTable& Handlers() { return handlers_; }
  TFieldTable& Fields() { return fields_; }
  // Reads the form resource named by the class (for example "TFormMain") into this form,
  // binds the fields, then runs OnCreate.
  void InitInheritedComponent(const std::string& class_name);
  void Dispatch(TMessage& message) override;

  using TWinControl::KeyDown;
  using TWinControl::KeyPress;
  using TWinControl::KeyUp;

 protected:
  friend class TWinControl;
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  virtual void DoCreate();
  virtual void DoClose(TCloseAction& action);
  // Runs OnDestroy once. The base destructor runs it when nothing did before; a form whose
  // OnDestroy handler uses the form's own members runs it first, in its own destructor.
  void DoDestroy();
  void VisibleChanged() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void PlaceOnFirstShow();
  void UpdateStyles();
  void ClickDialogButton(bool ok);
  void RememberActive(TWinControl* control);

  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
  TModalResult modal_result_ = mrNone;
  bool modal_ = false;
  bool placed_ = false;
  bool releasing_ = false;
  TWindowState window_state_ = TWindowState::wsNormal;
  TWinControl* active_control_ = nullptr;
  HMENU menu_ = nullptr;
  std::vector<IShortCutHandler*> shortcut_handlers_;
  THandlerTable handlers_;
  TFieldTable fields_;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The application's main form: closing it ends the message loop.
TCustomForm* MainForm();
void SetMainForm(TCustomForm* form);

// The program's top-level forms that exist now.
std::vector<TCustomForm*> ExistingForms();

// Status bar with typed panels: plain text, lock-key indicators, date and time clocks,
// text and path with ellipsis, a picture with text, a percentage or indeterminate gauge,
// and owner drawing. Every panel draws its part of the system bar itself, in the bar's font
// and colours; the parts' texts can still be read back from the bar (SB_GETTEXT).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/datetime.h"
#include "framework/picture.h"
#include "framework/wincontrol.h"

class TdfsStatusBar;
class TdfsStatusPanel;
class TTimer;

enum class TdfsStatusPanelType : uint8_t {
  sptNormal, sptCapsLock, sptNumLock, sptScrollLock, sptDate, sptTime, sptDateTime, sptTimeDate,
  sptEllipsisText, sptEllipsisPath, sptGlyph, sptGauge, sptOwnerDraw
};
enum class TdfsGaugeStyle { gsPercent, gsIndeterminate, gsIndeterminate2 };
enum class TStatusPanelBevel { pbNone, pbLowered, pbRaised };

using TdfsDrawPanelEvent = TEvent<TObject*, TdfsStatusPanel*, RECT>;
using TdfsPanelHintTextEvent = TEvent<TObject*, TdfsStatusPanel*, std::string&>;

// The enumeration name of a panel type ("sptCapsLock").
std::string PanelTypeName(TdfsStatusPanelType type);

class TdfsGaugeAttrs : public TPersistent {
 public:
  explicit TdfsGaugeAttrs(TdfsStatusPanel& panel) : panel_(panel) {}
  TdfsGaugeStyle Style() const { return style_; }
  void SetStyle(TdfsGaugeStyle style);
  int Position() const { return position_; }
  void SetPosition(int position);  // 0..100
  int Speed() const { return speed_; }
  void SetSpeed(int speed);  // at least 1
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor TextColor() const { return text_color_; }
  void SetTextColor(TColor color);
  void Assign(const TPersistent& source) override;

 private:
  TdfsStatusPanel& panel_;
  TdfsGaugeStyle style_ = TdfsGaugeStyle::gsPercent;
  int position_ = 0;
  int speed_ = 4;
  TColor color_ = clHighlight;
  TColor text_color_ = clHighlightText;
};

class TdfsStatusPanel : public TPersistent {
 public:
  explicit TdfsStatusPanel(TdfsStatusBar& bar);
  ~TdfsStatusPanel() override;

  int Index() const;
  // Moves the panel to another place among the bar's panels.
  void SetIndex(int index);
  // The type's name, or the text for plain and ellipsis panels, else the class's name.
  std::string GetDisplayName() const;
  TdfsStatusPanelType PanelType() const { return type_; }
  void SetPanelType(TdfsStatusPanelType type);
  const std::string& Text() const { return text_; }
  // Stores the text and repaints the panel when it changed.
  void SetText(const std::string& text);
  int Width() const { return width_; }
  void SetWidth(int width);
  bool AutoFit() const { return auto_fit_; }
  void SetAutoFit(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel bevel);
  TBiDiMode BiDiMode() const { return bidi_mode_; }
  void SetBiDiMode(TBiDiMode mode);
  bool ParentBiDiMode() const { return parent_bidi_mode_; }
  void SetParentBiDiMode(bool value);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int width);
  bool Enabled() const;
  void SetEnabled(bool value);
  const std::string& DateFormat() const { return date_format_; }
  void SetDateFormat(const std::string& format);
  const std::string& TimeFormat() const { return time_format_; }
  void SetTimeFormat(const std::string& format);
  // The full text for ellipsis panels whose hint is "...", then OnHintText's word.
  std::string Hint() const;
  void SetHint(const std::string& hint) { hint_ = hint; }
  TPicture& Glyph() { return glyph_; }
  TdfsGaugeAttrs& GaugeAttrs() { return gauge_; }
  TdfsDrawPanelEvent OnDrawPanel;
  TdfsPanelHintTextEvent OnHintText;
  TNotifyEvent OnClick;

  void Invalidate();
  // Formats the clock text now (clock types only).
  void UpdateDateTime();
  void Assign(const TPersistent& source) override;

  bool IsLockPanel() const;
  // Whether the panel's lock key is on: from the keyboard, or as the monitor library
  // last reported it.
  bool KeyToggled() const;
  // The toggle state the keyboard-monitor library last reported.
  bool LockState() const { return lock_state_; }

 private:
  friend class TdfsStatusBar;
  friend class TdfsGaugeAttrs;
  enum class LockMechanism { kNone, kHook, kLibrary };
  bool UsesTimer() const;
  bool IndeterminateGauge() const;
  int LockKey() const;
  void FitWidth();
  void RestartGauge();
  void Draw(HDC dc, RECT rect);
  void DrawText(TCanvas& canvas, RECT r, TColor color, unsigned extra_flags);
  void DrawIndeterminateGauge(TCanvas& canvas, const RECT& r, int height);
  void GlyphChanged(TObject*);
  std::string ShownText() const;

  TdfsStatusBar& bar_;
  // The drawing flags (owner drawing and the bevel) the system bar was last given for
  // this panel; -1 before the first time.
  intptr_t applied_owner_draw_ = -1;
  bool lock_state_ = false;
  LockMechanism lock_mechanism_ = LockMechanism::kNone;
  TdfsStatusPanelType type_ = TdfsStatusPanelType::sptNormal;
  std::string text_;
  int width_ = 50;
  bool auto_fit_ = false;
  bool enabled_ = true;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TStatusPanelBevel bevel_ = TStatusPanelBevel::pbLowered;
  TBiDiMode bidi_mode_ = TBiDiMode::bdLeftToRight;
  bool parent_bidi_mode_ = true;
  int border_width_ = 0;
  std::string date_format_, time_format_, hint_;
  TPicture glyph_;
  TdfsGaugeAttrs gauge_;
  std::unique_ptr<TBitmap> gauge_picture_;
  int gauge_offset_ = 0;
  int gauge_step_ = 1;
};

class TdfsStatusPanels {
 public:
  explicit TdfsStatusPanels(TdfsStatusBar& bar) : bar_(bar) {}
  int Count() const { return static_cast<int>(panels_.size()); }
  TdfsStatusPanel* Items(int index) const;  // EListError out of range
  TdfsStatusPanel* GetItem(int index) const { return Items(index); }
  TdfsStatusPanel* Add();
  void Delete(int index);
  void Clear();
  int IndexOf(const TdfsStatusPanel* panel) const;
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  // Repaints one panel, or (nullptr) the whole bar.
  void Update(TdfsStatusPanel* item);

 private:
  friend class TdfsStatusBar;
  friend class TdfsStatusPanel;
  TdfsStatusBar& bar_;
  std::vector<std::unique_ptr<TdfsStatusPanel>> panels_;
  int update_count_ = 0;
};

class TdfsStatusBar : public TWinControl {
 public:
  explicit TdfsStatusBar(TComponent* owner);
  ~TdfsStatusBar() override;
  TdfsStatusPanels& Panels() { return panels_; }
  bool SimplePanel() const { return simple_panel_; }
  void SetSimplePanel(bool value);
  const std::string& SimpleText() const { return simple_text_; }
  void SetSimpleText(const std::string& text);
  bool SizeGrip = true;
  // Lock panels follow the keyboard-monitor library instead of the keyboard hook; set
  // back to False when the library cannot be loaded.
  bool UseMonitorDLL() const { return use_monitor_dll_; }
  void SetUseMonitorDLL(bool value);
  std::string Version() const { return "TdfsStatusBar v1.24"; }
  void SetVersion(const std::string&) {}  // read-only: a form's value is ignored
  TdfsDrawPanelEvent OnDrawPanel;
  // Hint actions (the application's status hint) show their text on the bar: in the
  // simple panel, or in the first panel when the bar has panels.
  bool AutoHint = false;
  // A hint action shows its text when AutoHint is on; then the whole bar repaints. True
  // when the action was handled.
  bool ExecuteAction(TBasicAction* action) override;

  // Repaints one panel; EListError for an index outside the panels.
  void InvalidatePanel(int index);
  // The panel's rectangle on the bar.
  RECT PanelRect(int index) const;
  // Width of a text in the bar's font.
  int TextWidth(const std::string& text);
  // Number of panels registered with the shared clock and gauge timer (for tests).
  int TimerRegistrations() const;
  unsigned TimerInterval() const;
  // Lock panels using the keyboard-monitor library, the message number it gave this bar,
  // and whether the application's main window is hooked for activation changes.
  int MonitorUsers() const { return monitor_users_; }
  UINT MonitorMessage() const { return monitor_message_; }
  bool MainWindowHooked() const { return main_hook_window_ != nullptr; }

  bool HasHint() const override;
  void Dispatch(TMessage& message) override;

  // Called by the panels.
  friend class TdfsStatusPanel;
  void PanelsChanged();
  void PanelChanged(TdfsStatusPanel* panel);
  void UpdateTimer();
  void UpdateLockRegistrations();

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void CNDrawItem(DRAWITEMSTRUCT& item) override;
  void Loaded() override;
  void FontChanged() override;
  void ColorChanged() override;
  void EnabledChanged() override;

 private:
  static LRESULT CALLBACK MainWindowHookProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                             DWORD_PTR data);
  void ApplyParts();
  void ApplyText(int index, bool force);
  void PaintPanel(HDC dc, TdfsStatusPanel* panel, const RECT& rect);
  void AnswerTextRequest(TMessage& message);
  void ApplyColor();
  void TimerTick(TObject*);
  void HintShow(TMessage& message);
  void PaintSizeGrip();
  void MonitorNotice(WPARAM key, LPARAM state);
  void RegisterLock(TdfsStatusPanel* panel, TdfsStatusPanel::LockMechanism mechanism);
  void DeregisterLock(TdfsStatusPanel* panel);
  void UpdateMainWindowHook();
  void RefreshLockPanels();

  TdfsStatusPanels panels_;
  bool simple_panel_ = false;
  std::string simple_text_;
  TTimer* timer_ = nullptr;
  TDateTime timer_date_ = 0;
  bool use_monitor_dll_ = false;
  int monitor_users_ = 0;
  UINT monitor_message_ = 0;
  std::vector<TdfsStatusPanel*> main_hook_panels_;
  HWND main_hook_window_ = nullptr;
};

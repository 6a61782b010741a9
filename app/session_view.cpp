// The session list, the status bar totals, the session callbacks, the stop commands and
// the time client's reports.
#include <algorithm>
#include <cmath>

#include "app/main_form.h"
#include "framework/application.h"
#include "framework/canvas.h"
#include "framework/checked.h"
#include "framework/format.h"
#include "framework/strings.h"

// Starts at 0, so the first throttled call passes. UpdateStatusView stamps it on each refresh it
// lets through, the unthrottled ones included.
TDateTime StatusThrottleTime = 0;

namespace {
// Date-times subtract to days, so half a second is 0.5 / 86400, about 0.0000058.
constexpr double kThrottleDays = 0.5 / 86400.0;

// Indexed with DayOfWeek() - 1, so the order is fixed: Sunday has to stay at index 0.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}  // namespace

namespace MainFrm {

// Both limits belong to the smaller unit: 1024 gives "1024 Bytes" and 1048576 gives "1024.00 KB",
// while 1572864 gives " 1.500 MB". The widths in the formats pad short numbers with blanks on the
// left.
std::string FormatByteCount(int64_t bytes) {
  if (bytes <= 1024) return Format("%d Bytes", bytes);
  if (bytes <= 1048576) return Format("%6.2f KB", static_cast<double>(bytes) / 1024);
  return Format("%6.3f MB", static_cast<double>(bytes) / 1024 / 1024);
}

std::string FormatCps(int64_t bytes, TDateTime start, TDateTime now) {
  // Date-times hold milliseconds: the elapsed time is taken to the millisecond.
  double seconds = std::nearbyint((now - start) * 86400000.0) / 1000.0;
  // An elapsed time of zero, a clock set back or a NaN counts as one second, which keeps the
  // division defined: 5000 bytes at the very start read as 5000.
  if (!(seconds > 0)) seconds = 1;
  // With the default rounding mode 5 bytes in 2 s (2.5) give 2, and 7 bytes in 2 s (3.5) give 4.
  double rate = std::nearbyint(static_cast<double>(bytes) / seconds);  // half to even
  // Converting a double beyond the int64_t range is undefined in C++. The limit lies just under
  // 2^63, about 9.22e18, and the negated comparison catches NaN as well.
  if (!(std::fabs(rate) < 9.2e18)) checked::RaiseOverflow();
  return Format("%d", static_cast<int64_t>(rate));
}

std::string FormatCps(int64_t bytes, TDateTime start) { return FormatCps(bytes, start, Now()); }

void WriteEventLog(const std::string& text) { EngineLink().WriteEventLog(text); }

// These free functions pass a session's event on to the main form. Without a form the event is
// dropped, and a text marked for the log is not logged either.
void SessionStatus(TObject*, int thread, const std::string& text, bool log) {
  if (FormMain) FormMain->SessionStatusText(thread, text, log);
}

void SessionProgress(TObject*, int thread) {
  if (FormMain) FormMain->SessionProgressOf(thread);
}

void MailSaved(TObject*, const std::string& text) {
  if (FormMain) FormMain->MailSavedText(text);
}

std::string RemoteTimeLine(TDateTime utc) {
  return "Remote Zeit: " + std::string(kDayNames[DayOfWeek(utc) - 1]) + ", " + DateTimeToStr(utc) +
         ", Coordinated Universal Time (UTC)";
}

std::string LocalTimeLine(TDateTime local, const std::string& zone_suffix) {
  return "Lokale Zeit: " + std::string(kDayNames[DayOfWeek(local) - 1]) + ", " + DateTimeToStr(local) + zone_suffix;
}

}  // namespace MainFrm

// Rebuilds the list from the engine's rows and adds up their bytes for the status bar in the same
// pass. A throttled call that comes too early is dropped, not postponed; what it would have shown
// appears with the next refresh that gets through.
void TFormMain::UpdateStatusView(bool throttled) {
  TDateTime now = Now();
  // With throttled calls at 0.0, 0.3 and 0.6 s, the first and the third refresh the view.
  if (throttled && now - StatusThrottleTime < kThrottleDays) return;
  // Stamped before the work and the message pump below, so a throttled call made from a pumped
  // message is measured against this refresh.
  StatusThrottleTime = now;
  ShowPendingMail();
  TEngineLink& engine = EngineLink();
  int64_t sum = 0;
  TListItems& items = StatusView->Items();
  items.BeginUpdate();
  try {
    items.Clear();
    for (int row = 0; row < engine.SessionCount(); ++row) {
      StatusViewRow source = engine.SessionRow(row);
      TListItem* item = items.Add();
      item->SetCaption(source.ThreadNumber);
      item->SetSubItems({source.Kind, source.Bytes, source.Status});
      sum = checked::Add(sum, source.Transferred);
    }
  } catch (...) {
    // BeginUpdate needs its EndUpdate on the failing path too, or the list would stay locked
    // against repainting.
    items.EndUpdate();
    throw;
  }
  items.EndUpdate();
  StatusBar->Panels().GetItem(1)->SetText(" " + IntToStr(engine.MailCount()) + " Mails");
  StatusBar->Panels().GetItem(2)->SetText(" " + IntToStr(engine.NewsCount()) + " News");
  // The finished sessions' bytes and those of the running ones so far, all of them.
  const int64_t total = checked::Add(TotalBytes, sum);
  StatusBar->Panels().GetItem(3)->SetText(" " + MainFrm::FormatByteCount(total));
  // An average over the whole run since RunStartTime, not the momentary speed.
  StatusBar->Panels().GetItem(4)->SetText(" " + MainFrm::FormatCps(total, RunStartTime) + " cps");
  // Inside a session's callback no messages are pumped: a click handled here could
  // free the session whose handler is still on the stack.
  if (callback_depth_ == 0 && Application) Application->ProcessMessages();
}

// Widens the columns that are too narrow for their captions and takes the gain from the last one.
// With needs of 60, 80 and 70 and widths of 50, 100 and 200, the first grows by 10, the second
// stays, and the last shrinks to 190.
void TFormMain::FitSessionColumns() {
  TListColumns& columns = StatusView->Columns();
  if (columns.Count() == 0) return;
  // The header keeps three edge widths free on either side of a caption.
  const int margins = 2 * 3 * ::GetSystemMetrics(SM_CXEDGE);
  // With an edge of 2 pixels the margins come to 12, so a caption 48 pixels wide needs 60.
  auto fitting = [&](TListColumn* column) {
    return static_cast<int>(MeasureText(StatusView->Font(), column->Caption()).cx) + margins;
  };
  int gained = 0;
  for (int i = 0; i + 1 < columns.Count(); ++i) {
    TListColumn* column = columns.Items(i);
    int needed = fitting(column);
    if (needed <= column->Width()) continue;
    gained += needed - column->Width();
    column->SetWidth(needed);
  }
  TListColumn* last = columns.Items(columns.Count() - 1);
  // The last column does not shrink below its own caption; once it reaches that floor, the columns
  // together grow wider than before.
  last->SetWidth(std::max(fitting(last), last->Width() - gained));
}

namespace {
// Marks a session callback as being on the stack. A counter instead of a flag lets callbacks nest,
// and the destructor restores it when an exception leaves the handler; a count left above 0 would
// keep UpdateStatusView from pumping messages.
struct CallbackScope {
  explicit CallbackScope(int& depth) : depth_(depth) { ++depth_; }
  ~CallbackScope() { --depth_; }
  int& depth_;
};
}  // namespace

// A session without a row (negative index) still gets its text logged and the view refreshed.
void TFormMain::SessionStatusText(int thread, const std::string& text, bool log) {
  CallbackScope scope(callback_depth_);
  TEngineLink& engine = EngineLink();
  int row = engine.FindSessionRow(thread);
  if (row >= 0) engine.SetSessionStatus(row, text);
  if (log) engine.WriteEventLog(text);
  UpdateStatusView(true);
}

void TFormMain::SessionProgressOf(int thread) {
  CallbackScope scope(callback_depth_);
  TEngineLink& engine = EngineLink();
  int row = engine.FindSessionRow(thread);
  if (row >= 0) engine.SetSessionByteText(row, IntToStr(engine.SessionBytes(row)));
  UpdateStatusView(true);
}

void TFormMain::MailSavedText(const std::string& text) {
  CallbackScope scope(callback_depth_);
  pending_mail_.push_back(MainFrm::ShownMailEntry(text));
  // During a run the list is filled with the session list's refresh: a list box redrawn
  // for every mail of a large mailbox costs more than fetching it.
  if (!RunActive()) ShowPendingMail();
}

// Moves the queued entries into the list box. Called for a single mail outside a run and by
// UpdateStatusView during one, so entries can wait for the next refresh that is let through.
void TFormMain::ShowPendingMail() {
  if (pending_mail_.empty()) return;
  const bool window = LogList->HandleAllocated();
  if (window) ::SendMessageW(LogList->Handle(), WM_SETREDRAW, FALSE, 0);
  try {
    for (const std::string& text : pending_mail_) LogList->Items().Add(text);
    pending_mail_.clear();
    // Selecting the newest entry scrolls it into view.
    LogList->SetItemIndex(LogList->Items().Count() - 1);
  } catch (...) {
    if (window) ::SendMessageW(LogList->Handle(), WM_SETREDRAW, TRUE, 0);
    throw;
  }
  // Switching redraw on again does not repaint what changed meanwhile, hence the explicit
  // invalidation.
  if (window) {
    ::SendMessageW(LogList->Handle(), WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(LogList->Handle(), nullptr, TRUE);
  }
}

void TFormMain::ButtonEndTasksClick(TObject*) {
  // The hex escape ends at the "h", which is no hex digit; a letter from a to f right after it
  // would be read as part of the escape.
  EngineLink().WriteEventLog("User: Tasks sicher beenden gew\xe4hlt");
  ButtonEndTasks->SetEnabled(false);
  // The soft stop: the running state is cleared, but the sessions are not told to stop here,
  // unlike in the hard stop below.
  EngineLink().ClearRunning();
}

void TFormMain::AlleTaskshartbeenden1Click(TObject*) {
  EngineLink().WriteEventLog("User: Tasks hart beenden gew\xe4hlt");
  ButtonEndTasks->SetEnabled(false);
  EngineLink().ClearRunning();
  // The sessions are marked; the run frees them at top level in its next pass.
  EngineLink().StopAllSessions();
}

void TFormMain::IpTimeClientTime(TObject*, TDateTime time_stamp) {
  SYSTEMTIME st{};
  DateTimeToSystemTime(time_stamp, st);
  // SetSystemTime expects UTC and needs a privilege. A failure is just logged, and both time lines
  // are written either way.
  if (!::SetSystemTime(&st)) {
    MainFrm::WriteEventLog("Error: Could not set system time! Maybe not enough security privileges?");
  }
  MainFrm::WriteEventLog(MainFrm::RemoteTimeLine(time_stamp));
  TIME_ZONE_INFORMATION zone{};
  DWORD kind = ::GetTimeZoneInformation(&zone);
  // Stays empty when Windows reports neither standard nor daylight time, and the local line then
  // ends after the time.
  std::string suffix;
  if (kind == TIME_ZONE_ID_STANDARD) suffix = ", " + FromWide(zone.StandardName);
  if (kind == TIME_ZONE_ID_DAYLIGHT) suffix = ", " + FromWide(zone.DaylightName);
  // Now() is read after the clock was set, so the line shows the adjusted local time.
  MainFrm::WriteEventLog(MainFrm::LocalTimeLine(Now(), suffix));
}

void TFormMain::IpTimeClientError(TObject*, uintptr_t, int, const std::string& error_text) {
  MainFrm::WriteEventLog("TimeClient Error: " + error_text);
}

void TFormMain::IpTimeClientErrorReply(TObject*, uintptr_t, int, const std::string& error_text) {
  MainFrm::WriteEventLog("TimeClient Reply Error: " + error_text);
}

/*
 * Tells the class registry which terminal, emulator and socket classes a form resource may name,
 * and how each of their properties is set. Every entry pairs a property name with a small function
 * that passes the value to a setter or a public field, so loading a form has the same effects as
 * setting the properties in code. A class is registered with its parent, and parents come before
 * the classes derived from them.
 */
#include "terminal/terminal_classes.h"

#include "framework/form_reader_registry.h"
#include "net/client.h"
#include "net/net_classes.h"
#include "terminal/terminal_control.h"
#include "terminal/vt100_emulator.h"

void RegisterTerminalClasses() {
  TClassRegistry& r = TClassRegistry::Get();
  // TIpTerminal stands for the whole set: once it is known, a repeated call does nothing.
  if (r.FindClass("TIpTerminal")) return;
  // The names are given without values, so only their place ties them to an enumerator; keep each
  // list in the order of its enum.
  TEnumNames::Register<TIpCaptureMode>({"cmOff", "cmOn", "cmAppend"});
  TEnumNames::Register<TIpCursorType>({"ctNone", "ctUnderline", "ctBlock"});
  TEnumNames::Register<TIpTerminalBorderStyle>({"bsNone", "bsSingle"});
  // Comes first because the classes below name TIpBaseWinControl and TIpBaseComponent as parents.
  RegisterIpBaseClasses(r);
  // The buffer ignores a row count above its total, so a large Rows value takes effect only if
  // ScrollbackRows has been raised before it.
  r.Register<TIpCustomTerminal, TIpBaseWinControl>("TIpCustomTerminal")
      .Property("Active", [](TIpCustomTerminal& t, bool v) { t.SetActive(v); })
      .Property("BlinkTime", [](TIpCustomTerminal& t, int v) { t.SetBlinkTime(v); })
      .Property("BorderStyle", [](TIpCustomTerminal& t, TIpTerminalBorderStyle v) { t.SetBorderStyle(v); })
      .Property("Capture", [](TIpCustomTerminal& t, TIpCaptureMode v) { t.SetCapture(v); })
      .Property("CaptureFile", [](TIpCustomTerminal& t, std::string v) { t.SetCaptureFile(v); })
      .Property("Columns", [](TIpCustomTerminal& t, int v) { t.SetColumns(v); })
      .Property("CursorType", [](TIpCustomTerminal& t, TIpCursorType v) { t.SetCursorType(v); })
      .Property("HalfDuplex", [](TIpCustomTerminal& t, bool v) { t.HalfDuplex = v; })
      .Property("LazyByteDelay", [](TIpCustomTerminal& t, int v) { t.SetLazyByteDelay(v); })
      .Property("LazyTimeDelay", [](TIpCustomTerminal& t, int v) { t.SetLazyTimeDelay(v); })
      .Property("Rows", [](TIpCustomTerminal& t, int v) { t.SetRows(v); })
      .Property("ScrollbackRows", [](TIpCustomTerminal& t, int v) { t.SetScrollbackRows(v); })
      .Property("Scrollback", [](TIpCustomTerminal& t, bool v) { t.SetScrollback(v); })
      .Property("UseLazyDisplay", [](TIpCustomTerminal& t, bool v) { t.UseLazyDisplay = v; })
      .Property("WantAllKeys", [](TIpCustomTerminal& t, bool v) { t.WantAllKeys = v; })
      .Property("FreezeScrollBack", [](TIpCustomTerminal& t, bool v) { t.FreezeScrollBack = v; })
      .Reference("SockControl", [](TIpCustomTerminal& t, TIpSockControl* s) { t.SetSockControl(s); })
      .Event("OnCursorMoved", [](TIpCustomTerminal& t, TIpTerminalCursorMovedEvent e) { t.OnCursorMoved = e; });
  // Adds only the emulator link; the remaining terminal properties are registered on the parent
  // class.
  r.Register<TIpTerminal, TIpCustomTerminal>("TIpTerminal")
      .Reference("Emulator", [](TIpTerminal& t, TIpTerminalEmulator* e) { t.SetEmulator(e); });
  // The link can be given from either end, here by Terminal or on the terminal by Emulator.
  // SetEmulator returns at once for the emulator it already has.
  r.Register<TIpTerminalEmulator, TIpBaseComponent>("TIpTerminalEmulator")
      .Property("TelnetTermType", [](TIpTerminalEmulator& e, std::string v) { e.SetTelnetTermType(v); })
      .Reference("Terminal", [](TIpTerminalEmulator& e, TIpCustomTerminal* t) { e.SetTerminal(t); });
  r.Register<TIpTTYEmulator, TIpTerminalEmulator>("TIpTTYEmulator");
  r.Register<TIpVT100Emulator, TIpTerminalEmulator>("TIpVT100Emulator")
      .Property("Answerback", [](TIpVT100Emulator& e, std::string v) { e.SetAnswerback(v); })
      .Property("DisplayUpperASCII", [](TIpVT100Emulator& e, bool v) { e.SetDisplayUpperASCII(v); });
  RegisterIpClientClass(r);
}

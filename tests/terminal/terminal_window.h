// A terminal control with a VT100 emulator on a form of its own, shown, for the tests of
// the control: bytes are injected as the socket control's data messages.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "framework/form.h"
#include "terminal/terminal_control.h"
#include "terminal/vt100_emulator.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"

struct TerminalWindow {
  explicit TerminalWindow(bool vt100 = true) : form(std::make_unique<TForm>(nullptr)) {
    form->SetBorderStyle(TFormBorderStyle::bsSingle);
    form->SetCaption("Terminal test");
    terminal = new TIpTerminal(form.get());
    terminal->SetParent(form.get());
    terminal->SetBounds(0, 0, 660, 290);
    terminal->Font().SetHeight(-12);
    if (vt100) {
      emulator = new TIpVT100Emulator(form.get());
      terminal->SetEmulator(emulator);
    }
    form->SetClientSize(660, 290);
    form->Show();
    terminal->SetFocus();
    PumpFor(50);
  }

  // The bytes as the socket control delivers them: a heap block in message 4757.
  void Inject(const std::string& bytes) {
    ::PostMessageW(terminal->Handle(), kIpMsgReceivedBytes,
                   reinterpret_cast<WPARAM>(IpAllocReceivedCopy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
                   static_cast<LPARAM>(bytes.size()));
  }
  // The injected bytes processed (the drain message handled).
  void InjectAndDrain(const std::string& bytes) {
    Inject(bytes);
    PumpFor(30);
  }
  // Presses a key in the terminal with real input until `done` holds (another test's
  // window may take the keyboard for a moment): at most three tries.
  bool PressUntil(WORD key, std::initializer_list<WORD> modifiers, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      guidriver::BringToFront(form->Handle());
      terminal->SetFocus();
      PumpFor(50);
      guidriver::PressKey(key, modifiers);
      if (PumpUntil(done, 1500)) return true;
    }
    return false;
  }
  std::string Row(int row) {
    const uint8_t* chars = terminal->CurrentEmulator()->Buffer()->GetLineCharPtr(row);
    std::string text(reinterpret_cast<const char*>(chars), static_cast<size_t>(terminal->Columns()));
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  POINT CellCenter(int col, int row) const {
    return POINT{(col - terminal->FirstVisibleCol()) * terminal->CharWidth() + terminal->CharWidth() / 2,
                 (row - terminal->FirstVisibleRow()) * terminal->CharHeight() + terminal->CharHeight() / 2};
  }

  std::unique_ptr<TForm> form;
  TIpTerminal* terminal = nullptr;
  TIpVT100Emulator* emulator = nullptr;
};

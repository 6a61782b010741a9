// The terminal control under Wine: received blocks, lazy display, scroll range, columns,
// emulators and their links, echo, the receive queue and the property limits.
#include <gtest/gtest.h>

#include <utility>

#include "terminal/byte_queue.h"
#include "terminal/terminal_errors.h"
#include "tests/terminal/received_blocks.h"
#include "tests/terminal/terminal_window.h"

namespace {

// A TTY emulator that, on the first block it is given, takes another block nested (a
// receive in a message pump inside the emulator) before it reads its own bytes.
class TNestingEmulator : public TIpTTYEmulator {
 public:
  using TIpTTYEmulator::TIpTTYEmulator;
  std::string nested;  // received inside the first block, then emptied
  std::string seen;    // every byte the emulator was given, in order

  void ProcessBlock(const uint8_t* bytes, size_t count) override {
    if (!nested.empty()) {
      const std::string block = std::exchange(nested, std::string());
      ::SendMessageW(Terminal()->Handle(), kIpMsgReceivedBytes,
                     reinterpret_cast<WPARAM>(IpAllocReceivedCopy(reinterpret_cast<const uint8_t*>(block.data()), block.size())),
                     static_cast<LPARAM>(block.size()));
      PumpFor(30);
    }
    seen.append(reinterpret_cast<const char*>(bytes), count);
    TIpTTYEmulator::ProcessBlock(bytes, count);
  }
};

}  // namespace

TEST(TerminalControl, PropertyLimits) {
  TIpTerminal t(nullptr);
  struct Blink {
    int set, stored;
  } blinks[] = {{100, 250}, {0, 0}, {-5, 0}, {1, 250}, {251, 251}, {500, 500}};
  for (const Blink& b : blinks) {
    t.SetBlinkTime(b.set);
    EXPECT_EQ(t.BlinkTime(), b.stored) << b.set;
  }
  t.SetLazyByteDelay(2000);
  EXPECT_EQ(t.LazyByteDelay(), 200);
  t.SetLazyByteDelay(1024);
  EXPECT_EQ(t.LazyByteDelay(), 1024);
  t.SetLazyTimeDelay(0);
  EXPECT_EQ(t.LazyTimeDelay(), 100);
  t.SetColumns(0);
  t.SetRows(-3);
  EXPECT_EQ(t.Columns(), 80);
  EXPECT_EQ(t.Rows(), 24);
  EXPECT_EQ(t.ScrollbackRows(), 200);
  EXPECT_EQ(t.CaptureFile(), "RIDUVAVU.CAP");
  EXPECT_EQ(t.CursorType(), TIpCursorType::ctBlock);
  EXPECT_TRUE(t.UseLazyDisplay);
  EXPECT_FALSE(t.IsMasterTerminal());
  EXPECT_EQ(t.GetEmulator(), nullptr);
  EXPECT_EQ(t.TelnetTermType(), "");
  std::string size;
  t.GetTelnetWindowSize(size);
  EXPECT_EQ(size, std::string("\0\x50\0\x18", 4));
}

TEST(TerminalControl, ReceiveQueueGrowsAndRefusesOverlongReads) {
  TaaByteQueue q;
  EXPECT_EQ(q.Capacity(), 64u);
  std::string data(200, 'x');
  q.Append(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  EXPECT_EQ(q.Capacity(), 256u);
  q.Remove(150);
  EXPECT_EQ(q.Count(), 50u);
  try {
    q.Peek(51);
    FAIL();
  } catch (const EIpTerminalError& e) {
    EXPECT_STREQ(e.what(), "Not enough data in queue (50 bytes) to satisfy read request (51 bytes)");
  }
  EXPECT_THROW(q.Remove(51), EIpTerminalError);
}

TEST(TerminalControl, InjectedBlocksReachTheScreen) {
  TerminalWindow w;
  w.InjectAndDrain("\x1b[2J\x1b[1;1Hhello");
  w.InjectAndDrain("\r\nworld");
  EXPECT_EQ(w.Row(1), "hello");
  EXPECT_EQ(w.Row(2), "world");
}

TEST(TerminalControl, LazyDisplayPaintsWithinItsDelays) {
  TerminalWindow w;
  w.terminal->SetLazyTimeDelay(1000);
  PumpFor(300);
  TIpTerminalBuffer& b = *w.emulator->Buffer();
  // A small burst waits for the time limit: not painted at once, but after a tick. The
  // check is skipped when the machine was too busy to drain the burst within the limit.
  DWORD start = ::GetTickCount();
  w.InjectAndDrain(std::string(150, 's'));
  if (::GetTickCount() - start < 900) {
    EXPECT_TRUE(b.HasInvalidRect());
  }
  ASSERT_TRUE(PumpUntil([&] { return !b.HasInvalidRect(); }, 5000));
  // A burst over the byte limit is painted at the next tick, long before the time limit.
  PumpFor(250);
  start = ::GetTickCount();
  w.InjectAndDrain(std::string(300, 'b'));
  ASSERT_TRUE(PumpUntil([&] { return !b.HasInvalidRect(); }, 5000));
  EXPECT_LT(::GetTickCount() - start, 1000u);
  // Without lazy display every block is painted as it is processed.
  w.terminal->UseLazyDisplay = false;
  w.InjectAndDrain("now");
  EXPECT_FALSE(b.HasInvalidRect());
}

TEST(TerminalControl, VerticalScrollRangeReachesTheScrollBack) {
  TerminalWindow w;
  PumpFor(100);
  w.terminal->SetScrollback(true);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE;
  ASSERT_TRUE(::GetScrollInfo(w.terminal->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nMin, -176);
  EXPECT_EQ(si.nMax, 23);
  // Scrolling up shows the scroll-back: the row that left the screen.
  w.InjectAndDrain("first\r\n" + std::string(30, '\n'));
  ::SendMessageW(w.terminal->Handle(), WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_LT(w.terminal->FirstVisibleRow(), 1);
  for (int i = 0; i < 300; ++i) ::SendMessageW(w.terminal->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(w.terminal->FirstVisibleRow(), -175);
}

TEST(TerminalControl, ColumnsOf132ResetTheViewAndTheScreenWidth) {
  TerminalWindow w;
  w.InjectAndDrain("\x1b[?3h");
  EXPECT_EQ(w.terminal->Columns(), 132);
  EXPECT_EQ(w.terminal->FirstVisibleCol(), 1);
  EXPECT_EQ(w.terminal->FirstVisibleRow(), 1);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE;
  PumpFor(100);
  ASSERT_TRUE(::GetScrollInfo(w.terminal->Handle(), SB_HORZ, &si));
  EXPECT_EQ(si.nMax, 131);
  w.InjectAndDrain("\x1b[?3l");
  EXPECT_EQ(w.terminal->Columns(), 80);
}

TEST(TerminalControl, EmulatorsLinkOncePerControl) {
  TForm form(nullptr);
  TIpTerminal* t = new TIpTerminal(&form);
  TIpVT100Emulator* first = new TIpVT100Emulator(&form);
  EXPECT_EQ(t->GetEmulator(), first);  // the first emulator on the form is taken
  TIpVT100Emulator* second = new TIpVT100Emulator(&form);
  EXPECT_EQ(t->GetEmulator(), first);
  second->SetTerminal(t);
  EXPECT_EQ(t->GetEmulator(), second);
  EXPECT_EQ(first->Terminal(), nullptr);
  t->SetEmulator(first);
  first->SetTerminal(t);
  EXPECT_EQ(t->GetEmulator(), first);
  EXPECT_EQ(second->Terminal(), nullptr);
  EXPECT_EQ(t->TelnetTermType(), "vt100");
  delete first;
  EXPECT_EQ(t->GetEmulator(), nullptr);
  EXPECT_EQ(t->CurrentEmulator()->TelnetTermType(), "dumb");
  t->SetEmulator(nullptr);
}

TEST(TerminalControl, ATerminalPlacedAfterTheEmulatorTakesIt) {
  TForm form(nullptr);
  TIpVT100Emulator* e = new TIpVT100Emulator(&form);
  TIpTerminal* t = new TIpTerminal(&form);
  EXPECT_EQ(t->GetEmulator(), e);
  EXPECT_EQ(e->Terminal(), t);
}

TEST(TerminalControl, SizeCarriesOverToANewEmulator) {
  TForm form(nullptr);
  TIpTerminal* t = new TIpTerminal(&form);
  t->SetRows(30);
  t->SetColumns(100);
  TIpVT100Emulator* e = new TIpVT100Emulator(&form);
  t->SetEmulator(e);
  EXPECT_EQ(e->Buffer()->RowCount(), 30);
  EXPECT_EQ(e->Buffer()->ColCount(), 100);
  // Back to the built-in emulator: it takes the size the attached one had.
  t->SetRows(20);
  t->SetColumns(132);
  t->SetEmulator(nullptr);
  EXPECT_EQ(t->CurrentEmulator()->Buffer()->RowCount(), 20);
  EXPECT_EQ(t->CurrentEmulator()->Buffer()->ColCount(), 132);
  EXPECT_EQ(t->Columns(), 132);
}

TEST(TerminalControl, TtyEmulatorShowsPrintableBytesAndFiveControls) {
  TerminalWindow w(false);
  w.InjectAndDrain("a\x1b[2Jb\tc\r\nd\x08" "e\x07");
  EXPECT_EQ(w.Row(1), "a[2Jb   c");
  EXPECT_EQ(w.Row(2), "e");
}

TEST(TerminalControl, ColourChangeRecoloursTheTtyScreen) {
  TerminalWindow w(false);
  w.InjectAndDrain("x");
  w.terminal->SetColor(clNavy);
  w.terminal->Invalidate();
  PumpFor(150);
  TIpTerminalBuffer& b = *w.terminal->CurrentEmulator()->Buffer();
  EXPECT_EQ(b.GetLineBackColorPtr(1)[0], static_cast<uint32_t>(clNavy));
  EXPECT_EQ(b.GetLineBackColorPtr(24)[79], static_cast<uint32_t>(clNavy));
}

TEST(TerminalControl, HalfDuplexShowsTypedCharacters) {
  TerminalWindow w;
  char ch = 'q';
  w.emulator->KeyPress(ch);
  PumpFor(20);
  EXPECT_EQ(w.Row(1), "");
  w.terminal->HalfDuplex = true;
  ch = 'h';
  w.emulator->KeyPress(ch);
  EXPECT_EQ(w.Row(1), "h");
}

TEST(TerminalControl, BlocksStillQueuedAreFreedWhenTheFormOrTheTerminalGoes) {
  enum class Freed { kForm, kTerminal };
  for (Freed freed : {Freed::kForm, Freed::kTerminal}) {
    const int before = LiveMarkedBlocks();
    auto w = std::make_unique<TerminalWindow>();
    for (int i = 0; i < 50; ++i) PostMarkedBlock(w->terminal->Handle(), 'z');
    ASSERT_EQ(LiveMarkedBlocks(), before + 50);
    if (freed == Freed::kTerminal) delete w->terminal;
    w.reset();
    PumpFor(50);
    EXPECT_EQ(LiveMarkedBlocks(), before) << (freed == Freed::kForm ? "form freed" : "terminal freed");
  }
}

TEST(TerminalControl, AReceiveNestedInTheEmulatorMovesNothingItReads) {
  TerminalWindow w(false);
  auto* e = new TNestingEmulator(w.form.get());
  w.terminal->SetEmulator(e);
  const std::string first = "first block, read after the nested receive grew the queue";
  e->nested = std::string(5000, 'n');
  const std::string nested = e->nested;
  w.InjectAndDrain(first);
  PumpFor(50);
  EXPECT_EQ(e->seen.substr(0, first.size()), first);
  EXPECT_EQ(e->seen.size(), first.size() + nested.size()) << "the nested block is drained too";
  EXPECT_EQ(e->seen.substr(first.size()), nested);
}

TEST(TerminalControl, NumLockAsPf1KeepsTheLampAndADroppedRepeatLeavesItAlone) {
  TerminalWindow w;
  auto num_lock = [] {
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    return (state[VK_NUMLOCK] & 1) != 0;
  };
  // A key message as the keyboard makes it: NumLock is an extended key, a repeat has its
  // previous-state bit set. The system toggles the lamp before the message arrives; the
  // terminal toggles it back when it sends the key as PF1.
  auto press = [&](bool repeat) {
    const LPARAM data = 1 | (0x45 << 16) | (1 << 24) | (repeat ? (1 << 30) : 0);
    ::SendMessageW(w.terminal->Handle(), WM_KEYDOWN, VK_NUMLOCK, data);
  };
  const bool before = num_lock();
  press(false);
  EXPECT_NE(num_lock(), before);
  press(true);
  EXPECT_EQ(num_lock(), before);
  // With auto-repeat off the repeat is dropped: nothing is sent, the lamp is not touched.
  w.InjectAndDrain("\x1b[?8l");
  ASSERT_FALSE(w.emulator->Logic().AutoRepeat());
  press(true);
  EXPECT_EQ(num_lock(), before);
  press(false);
  EXPECT_NE(num_lock(), before);
}

TEST(TerminalControl, BytesArrivingWhileTheWindowIsMadeAgainAreKept) {
  TerminalWindow w;
  // Wide enough for 80 columns without a horizontal scroll bar: the 132-column mode makes
  // the window again with one, and the next byte has arrived before that happens.
  const int width = 80 * w.terminal->CharWidth() + 8 + ::GetSystemMetrics(SM_CXVSCROLL);
  w.form->SetClientSize(width, 290);
  w.terminal->SetBounds(0, 0, width, 290);
  PumpFor(100);
  ASSERT_EQ(::GetWindowLongW(w.terminal->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
  const std::string mode = "\x1b[?3h";
  ::SendMessageW(w.terminal->Handle(), kIpMsgReceivedBytes,
                 reinterpret_cast<WPARAM>(IpAllocReceivedCopy(reinterpret_cast<const uint8_t*>(mode.data()), mode.size())),
                 static_cast<LPARAM>(mode.size()));
  ::SendMessageW(w.terminal->Handle(), kIpMsgDrainTerminal, 0, 0);
  MSG pending;
  ASSERT_TRUE(::PeekMessageW(&pending, w.terminal->Handle(), kIpMsgRecreateTerminal, kIpMsgRecreateTerminal, PM_NOREMOVE));
  w.Inject("1");
  PumpFor(150);
  EXPECT_EQ(w.Row(1), "1");
}

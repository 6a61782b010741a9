// The VT100 emulator component: the VT100 logic (vt100_logic.h) attached to a terminal
// control, the key map and character sets loaded from the program's resources, replies
// sent through the terminal's socket, and the painting of the buffer with character-set
// fonts, double-width and double-height rows, underline, blink and reverse video.
#pragma once

#include <string>
#include <vector>

#include "terminal/terminal_emulator.h"
#include "terminal/vt100_logic.h"

class TIpVT100Emulator : public TIpTerminalEmulator, private TIpVT100Host {
 public:
  explicit TIpVT100Emulator(TComponent* owner);
  ~TIpVT100Emulator() override;

  const std::string& Answerback() const { return logic_.Answerback; }
  void SetAnswerback(const std::string& value) { logic_.Answerback = value; }
  bool DisplayUpperASCII() const { return logic_.DisplayUpperASCII; }
  void SetDisplayUpperASCII(bool value) { logic_.DisplayUpperASCII = value; }
  TIpVT100Logic& Logic() { return logic_; }

  bool NeedsUpdate() override;
  void SetTerminal(TIpCustomTerminal* terminal) override;
  void ClearScreen() override;
  void ClearAll() override;
  void BlinkPaint(bool visible) override;
  bool HasBlinkingText() override { return !blink_runs_.empty(); }
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& ch) override;
  void ProcessBlock(const uint8_t* bytes, size_t count) override;
  void BuildBlinkList();

 protected:
  void PaintLine(int row, int first_col, bool line_cols, bool with_text, int last_col) override;

 private:
  struct TBlinkRun {
    int row, first_col, last_col;
  };

  // TIpVT100Host
  bool IsMasterTerminal() override;
  void SendReply(const std::string& bytes) override;
  void Beep() override;
  void SetColumns(int columns) override;
  void RepaintRow(int row) override;
  void RepaintScreen() override;

  void PaintRuns(int row, int paint_row, const std::vector<TAttrRun>& runs, int first_col);

  TIpVT100Logic logic_;
  std::vector<TBlinkRun> blink_runs_;
  std::vector<int> spacing_;
  std::vector<TAttrRun> runs_;
};

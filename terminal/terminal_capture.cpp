// The terminal's capture file: every received block, before emulation.
#include "terminal/terminal_control.h"

void TIpCustomTerminal::CloseCapture() { capture_stream_.reset(); }

std::exception_ptr TIpCustomTerminal::CaptureBlock(const uint8_t* bytes, size_t count) noexcept {
  if (capture_ != TIpCaptureMode::cmOn || !capture_stream_) return nullptr;
  try {
    capture_stream_->WriteBuffer(bytes, static_cast<int64_t>(count));
    return nullptr;
  } catch (...) {
    // A full disk, a drive gone: recording stops, and what was received is still shown.
    capture_ = TIpCaptureMode::cmOff;
    CloseCapture();
    return std::current_exception();
  }
}

void TIpCustomTerminal::SetCapture(TIpCaptureMode value) {
  if (value == capture_ || (value == TIpCaptureMode::cmAppend && capture_ == TIpCaptureMode::cmOn)) return;
  const TIpCaptureMode previous = capture_;
  if (capture_ == TIpCaptureMode::cmOn) CloseCapture();
  capture_ = value;
  if (value == TIpCaptureMode::cmOff) return;
  if (capture_file_.empty()) capture_file_ = kDefaultCaptureFile;
  try {
    OpenCapture(value);
  } catch (...) {
    // A file that cannot be opened leaves the previous mode, so that setting it again retries.
    capture_ = previous == TIpCaptureMode::cmOn ? TIpCaptureMode::cmOff : previous;
    throw;
  }
}

void TIpCustomTerminal::OpenCapture(TIpCaptureMode mode) {
  if (mode == TIpCaptureMode::cmOn) {
    capture_stream_ = std::make_unique<TFileStream>(capture_file_, fmCreate);
  } else {
    capture_stream_ = std::make_unique<TFileStream>(capture_file_, fmOpenReadWrite | fmShareDenyWrite);
    capture_stream_->Seek(0, TSeekOrigin::soEnd);
    capture_ = TIpCaptureMode::cmOn;
  }
}

void TIpCustomTerminal::SetCaptureFile(const std::string& value) {
  if (value == capture_file_) return;
  const bool running = capture_ == TIpCaptureMode::cmOn;
  if (running) SetCapture(TIpCaptureMode::cmOff);
  capture_file_ = value;
  if (running) SetCapture(TIpCaptureMode::cmOn);
}

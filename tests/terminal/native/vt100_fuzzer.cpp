// Host bytes through the VT100 parser, the emulator's logic and the screen buffer, with
// replies and keys: no crash, no hang, bounded memory.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "terminal/vt100_logic.h"

namespace {

struct Host : TIpVT100Host {
  explicit Host(TIpTerminalBuffer& b) : buffer(b) {}
  bool IsMasterTerminal() override { return true; }
  void SendReply(const std::string& bytes) override { sent += bytes.size(); }
  void Beep() override {}
  void SetColumns(int columns) override { buffer.tbSetColCount(columns); }
  void RepaintRow(int) override {}
  void RepaintScreen() override {}
  TIpTerminalBuffer& buffer;
  size_t sent = 0;
};

std::vector<uint8_t> ReadTable(const char* name) {
  std::ifstream in(std::string(PARLOX_TABLES_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> keys = ReadTable("ipvt100keymap.bin");
  TIpVT100Logic logic;
  logic.KeyMap().LoadFromData(keys.data(), keys.size());
  Host host(logic.Buffer());
  logic.SetHost(&host);
  // The first byte picks a screen size, so small and 132-column screens are fuzzed too.
  if (size > 0) {
    logic.Buffer().tbSetRowCount(2 + data[0] % 30);
    if (data[0] & 0x80) logic.Buffer().tbSetColCount(2 + data[0] % 140);
  }
  logic.ProcessBlock(data, size);
  std::vector<TIpKeyByte> bytes;
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    uint16_t key = static_cast<uint16_t>(data[i] | (data[i + 1] & 0x80) << 8);
    logic.TranslateKey(key, data[i + 1] & 7, bytes);
  }
  return 0;
}

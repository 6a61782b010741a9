/*
 * Loads the emulator's key map and character-set tables, from the module's resources on Windows
 * and from files on disk elsewhere, and gives the tests short ways to send bytes in and read a
 * screen row back.
 */
#include "tests/terminal/core/test_tables.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <iterator>
#include <vector>
#endif

namespace {

#ifndef _WIN32
std::vector<uint8_t> ReadFile(const std::string& name) {
  // A file that can't be opened gives an empty vector and no error here.
  std::ifstream in(std::string(PARLOX_TABLES_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
#endif

}  // namespace

void LoadVT100Tables(TIpVT100Logic& logic) {
#ifdef _WIN32
  logic.KeyMap().LoadFromRes(::GetModuleHandleW(nullptr), "IPVT100KeyMap");
  logic.CharSets().LoadFromRes(::GetModuleHandleW(nullptr), "IPVT100CharSet");
#else
  const auto keys = ReadFile("ipvt100keymap.bin");
  const auto sets = ReadFile("ipvt100charset.bin");
  logic.KeyMap().LoadFromData(keys.data(), keys.size());
  logic.CharSets().LoadFromData(sets.data(), sets.size());
#endif
}

std::string RowText(TIpTerminalBuffer& buffer, int row) {
  const uint8_t* chars = buffer.GetLineCharPtr(row);
  // The length is the column count, so trailing blanks stay in the text.
  return chars ? std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(buffer.ColCount())) : std::string();
}

void Feed(TIpVT100Logic& logic, const std::string& bytes) {
  logic.ProcessBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

# The terminal's window-free core natively, under AddressSanitizer and UBSan: its tests and
# a libFuzzer target over parser, emulator logic and buffer.
set(PARLOX_TERMINAL_TABLES ${CMAKE_BINARY_DIR}/terminal-tables)
add_custom_command(OUTPUT ${PARLOX_TERMINAL_TABLES}/ipvt100keymap.bin ${PARLOX_TERMINAL_TABLES}/ipvt100charset.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PARLOX_TERMINAL_TABLES}
  COMMAND python3 ${PARLOX_ROOT}/terminal/make_vt100_tables.py ${PARLOX_TERMINAL_TABLES}/ipvt100keymap.bin
          ${PARLOX_TERMINAL_TABLES}/ipvt100charset.bin
  DEPENDS ${PARLOX_ROOT}/terminal/make_vt100_tables.py)
add_custom_target(parlox_terminal_native_tables
  DEPENDS ${PARLOX_TERMINAL_TABLES}/ipvt100keymap.bin ${PARLOX_TERMINAL_TABLES}/ipvt100charset.bin)

file(GLOB PARLOX_TERMINAL_CORE ${PARLOX_ROOT}/terminal/*.cpp)
list(FILTER PARLOX_TERMINAL_CORE INCLUDE REGEX "/(terminal_array|terminal_buffer.*|line_attr_array|aht3_reader|keyboard_mapping|charset_mapping|vt100_parser|vt100_logic|vt100_keys)\\.cpp$")
parlox_native_library(parlox_terminal_native SOURCES ${PARLOX_TERMINAL_CORE})
target_compile_definitions(parlox_terminal_native PUBLIC PARLOX_TABLES_DIR="${PARLOX_TERMINAL_TABLES}")
add_dependencies(parlox_terminal_native parlox_terminal_native_tables)

file(GLOB PARLOX_TERMINAL_CORE_TESTS ${PARLOX_ROOT}/tests/terminal/core/*.cpp)
parlox_native_test(terminal_core_native_test SOURCES ${PARLOX_TERMINAL_CORE_TESTS} LIBS parlox_terminal_native)
target_compile_definitions(terminal_core_native_test PRIVATE PARLOX_SOURCE_DIR="${PARLOX_ROOT}")

parlox_fuzzer(vt100_fuzzer SOURCES ${PARLOX_ROOT}/tests/terminal/native/vt100_fuzzer.cpp
  LIBS parlox_terminal_native CORPUS ${PARLOX_ROOT}/tests/terminal/corpus)

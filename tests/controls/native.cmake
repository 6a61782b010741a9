# The window-free readers of the auxiliary controls (GIF frame scanner, "STR0" tables)
# under AddressSanitizer and UBSan: every truncation of every picture fixture, and a fuzzer.
parlox_native_library(parlox_native_controls SOURCES
  ${PARLOX_ROOT}/controls/gif_frames.cpp ${PARLOX_ROOT}/controls/str0_table.cpp)
parlox_native_test(controls_native_tests
  SOURCES ${PARLOX_ROOT}/tests/controls/native/readers_native_test.cpp
  LIBS parlox_native_controls)
target_compile_definitions(controls_native_tests PRIVATE PARLOX_FIXTURES="${PARLOX_ROOT}/tests/controls/data")
parlox_fuzzer(controls_readers_fuzzer
  SOURCES ${PARLOX_ROOT}/tests/controls/native/readers_fuzzer.cpp
  LIBS parlox_native_controls
  CORPUS ${PARLOX_ROOT}/tests/controls/data)

# The PNG decoder's core, natively under AddressSanitizer and UBSan: its tests and a
# libFuzzer target (stored corpus: tests/html_png/corpus).
find_package(ZLIB REQUIRED)
set(PNG_CORE_SOURCES
  ${PARLOX_ROOT}/html/png_decoder.cpp
  ${PARLOX_ROOT}/html/png_rows.cpp
  ${PARLOX_ROOT}/html/png_inflate.cpp
  ${PARLOX_ROOT}/html/png_row_stream.cpp
  ${PARLOX_ROOT}/html/png_memory_picture.cpp
  ${PARLOX_ROOT}/framework/checked.cpp)
parlox_native_library(parlox_png_core SOURCES ${PNG_CORE_SOURCES})
target_link_libraries(parlox_png_core PUBLIC ZLIB::ZLIB)
parlox_native_test(html_png_native_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_core_test.cpp ${CMAKE_CURRENT_LIST_DIR}/png_builder.cpp
  LIBS parlox_png_core)
parlox_fuzzer(png_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_fuzzer.cpp
  LIBS parlox_png_core
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)

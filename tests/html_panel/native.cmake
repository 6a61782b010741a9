# The HTML panel's window-free parts natively with the sanitizers: the image-map
# coordinates, the form encoding and the growable arrays, with their tests and a fuzzer of
# the coordinates parser. The engine's native core gains the document's object lists and a
# stand-in for the window-bound objects (included after tests/html/native.cmake).
target_sources(parlox_html_native PRIVATE
  ${PARLOX_ROOT}/html/html_document_objects.cpp
  ${PARLOX_ROOT}/tests/html_panel/native_objects_shim.cpp)

parlox_native_library(parlox_html_panel_native SOURCES
  ${PARLOX_ROOT}/html/html_map_coords.cpp
  ${PARLOX_ROOT}/html/html_form_encoding.cpp
  ${PARLOX_ROOT}/html/html_arrays.cpp)
parlox_native_test(html_panel_native_tests
  SOURCES ${PARLOX_ROOT}/tests/html_panel/portable_parts_test.cpp
  LIBS parlox_html_panel_native)
parlox_fuzzer(html_map_coords_fuzzer SOURCES ${PARLOX_ROOT}/tests/html_panel/map_coords_fuzzer.cpp
  LIBS parlox_html_panel_native CORPUS ${PARLOX_ROOT}/tests/html_panel/map_coords_corpus)

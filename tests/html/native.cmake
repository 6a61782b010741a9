# The HTML engine's window-free core, natively with AddressSanitizer and UBSan: its tests
# and the parser fuzzer (parse, then free).
set(HTML_NATIVE_SOURCES
  ${PARLOX_ROOT}/html/html_anchor_areas.cpp
  ${PARLOX_ROOT}/html/html_area_index.cpp
  ${PARLOX_ROOT}/html/html_attribute_parsers.cpp
  ${PARLOX_ROOT}/html/html_background_tiles.cpp
  ${PARLOX_ROOT}/html/html_block_layout.cpp
  ${PARLOX_ROOT}/html/html_block_paint.cpp
  ${PARLOX_ROOT}/html/html_document_layout.cpp
  ${PARLOX_ROOT}/html/html_structure_nodes.cpp
  ${PARLOX_ROOT}/html/html_document.cpp
  ${PARLOX_ROOT}/html/html_element_parsers.cpp
  ${PARLOX_ROOT}/html/html_entities.cpp
  ${PARLOX_ROOT}/html/html_image_node.cpp
  ${PARLOX_ROOT}/html/html_node.cpp
  ${PARLOX_ROOT}/html/html_node_classes.cpp
  ${PARLOX_ROOT}/html/html_parser.cpp
  ${PARLOX_ROOT}/html/html_page_toucher.cpp
  ${PARLOX_ROOT}/html/html_pool.cpp
  ${PARLOX_ROOT}/html/html_props.cpp
  ${PARLOX_ROOT}/html/html_selection.cpp
  ${PARLOX_ROOT}/html/html_colour_index.cpp
  ${PARLOX_ROOT}/html/html_table_draw.cpp
  ${PARLOX_ROOT}/html/html_table_grid.cpp
  ${PARLOX_ROOT}/html/html_table_layout.cpp
  ${PARLOX_ROOT}/html/html_table_parser.cpp
  ${PARLOX_ROOT}/html/html_tags.cpp
  ${PARLOX_ROOT}/html/html_text_node.cpp
  ${PARLOX_ROOT}/html/html_tokenizer.cpp
  ${PARLOX_ROOT}/html/html_tree_dump.cpp
  ${PARLOX_ROOT}/html/html_values.cpp
  ${PARLOX_ROOT}/html/html_virtual_memory.cpp
  ${PARLOX_ROOT}/html/html_word_extents.cpp
  ${PARLOX_ROOT}/html/html_word_store.cpp
  ${PARLOX_ROOT}/tests/html/native_object_shim.cpp)
parlox_native_library(parlox_html_native SOURCES ${HTML_NATIVE_SOURCES})

file(GLOB HTML_NATIVE_TESTS ${PARLOX_ROOT}/tests/html/*_test.cpp)
list(FILTER HTML_NATIVE_TESTS EXCLUDE REGEX "/gdi_[^/]*_test\\.cpp$")
parlox_native_test(html_native_tests SOURCES ${HTML_NATIVE_TESTS} ${PARLOX_ROOT}/tests/html/html_test_support.cpp
  ${PARLOX_ROOT}/tests/html/hostile_shapes.cpp ${PARLOX_ROOT}/tests/html/counted_pictures_native.cpp
  LIBS parlox_html_native)
target_compile_definitions(html_native_tests PRIVATE HTML_TEST_DATA="${PARLOX_ROOT}/tests/html/data")

parlox_fuzzer(html_parse_fuzzer SOURCES ${PARLOX_ROOT}/tests/html/parse_fuzzer.cpp
  LIBS parlox_html_native CORPUS ${PARLOX_ROOT}/tests/html/fuzz_corpus)
parlox_fuzzer(html_layout_fuzzer SOURCES ${PARLOX_ROOT}/tests/html/layout_fuzzer.cpp
  LIBS parlox_html_native CORPUS ${PARLOX_ROOT}/tests/html/fuzz_corpus)
parlox_fuzzer(html_table_grid_fuzzer SOURCES ${PARLOX_ROOT}/tests/html/table_grid_fuzzer.cpp
  LIBS parlox_html_native CORPUS ${PARLOX_ROOT}/tests/html/table_grid_corpus)

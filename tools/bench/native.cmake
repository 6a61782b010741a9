# Benchmark programs of the native build: optimised, without the sanitizers, over the same
# window-free sources as the sanitized HTML engine core. Run by tools/bench/html-hostile.
get_target_property(HTML_BENCH_SOURCES parlox_html_native SOURCES)
add_library(parlox_html_bench STATIC EXCLUDE_FROM_ALL ${HTML_BENCH_SOURCES})
target_include_directories(parlox_html_bench PUBLIC ${PARLOX_ROOT})
target_compile_options(parlox_html_bench PUBLIC -O2 -DNDEBUG)
add_executable(html_hostile_native EXCLUDE_FROM_ALL ${PARLOX_ROOT}/tools/bench/html_hostile_native.cpp
  ${PARLOX_ROOT}/tests/html/hostile_shapes.cpp)
target_link_libraries(html_hostile_native PRIVATE parlox_html_bench)

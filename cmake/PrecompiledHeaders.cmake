# A precompiled windows.h, parsed once per build instead of once per file: most files of the
# Win32 libraries and of the test programs include it, and it is the largest header they
# read. The window-free parsers (HTML, terminal) and their tests get none, so it stays out
# of files that never include it.
#
# Only C headers go into it: GCC 12 loses the "#pragma GCC diagnostic" state of headers
# read from a precompiled header, and the C++ standard library silences a false
# -Warray-bounds that way.
#
# Off by default under a compiler cache (CMAKE_CXX_COMPILER_LAUNCHER): ccache does not cache
# files built with a precompiled header unless configured for it, and a cache hit is quicker
# still. -DPARLOX_PRECOMPILED_HEADERS=ON|OFF decides either way.
if(NOT DEFINED PARLOX_PRECOMPILED_HEADERS)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(PARLOX_PRECOMPILED_HEADERS OFF)
  else()
    set(PARLOX_PRECOMPILED_HEADERS ON)
  endif()
endif()
if(NOT PARLOX_PRECOMPILED_HEADERS)
  return()
endif()

# The header is made by a target of its own with only the flags every user has: GCC refuses
# a precompiled header made with a definition the file lacks.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/windows_header.cpp CONTENT "// The precompiled windows.h.\n")
add_library(parlox_windows_pch OBJECT ${CMAKE_BINARY_DIR}/pch/windows_header.cpp)
target_precompile_headers(parlox_windows_pch PRIVATE <windows.h>)

set(PARLOX_WINDOW_FREE_TARGETS parlox_html parlox_terminal html_tests)
get_property(test_programs GLOBAL PROPERTY PARLOX_TEST_PROGRAMS)
foreach(target parlox_framework parlox_net parlox_engine parlox_controls parlox_bars parlox_app
               parlox_guidriver parlox_test_support ${test_programs})
  if(NOT target IN_LIST PARLOX_WINDOW_FREE_TARGETS)
    target_precompile_headers(${target} REUSE_FROM parlox_windows_pch)
  endif()
endforeach()

# zlib from Debian's libz-mingw-w64-dev, linked statically.
find_library(PARLOX_ZLIB NAMES libz.a z REQUIRED)
add_library(parlox_zlib INTERFACE)
target_link_libraries(parlox_zlib INTERFACE ${PARLOX_ZLIB})

# libjpeg built static from Debian's libjpeg-turbo sources by tools/lib/common.sh.
set(PARLOX_LIBJPEG_DIR ${CMAKE_BINARY_DIR}/deps/libjpeg CACHE PATH "static libjpeg install prefix")
add_library(parlox_jpeg STATIC IMPORTED GLOBAL)
set_target_properties(parlox_jpeg PROPERTIES
  IMPORTED_LOCATION ${PARLOX_LIBJPEG_DIR}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${PARLOX_LIBJPEG_DIR}/include)

# GoogleTest from Debian's sources, built with the cross toolchain.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# One test executable per subsystem, run under Wine by ctest in one process; each links
# with the shared test helpers (tests/engine_support).
function(parlox_add_test_executable name)
  cmake_parse_arguments(ARG "REAL_INPUT" "TIMEOUT" "SOURCES;LIBS;WRAPPER;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} parlox_test_support GTest::gtest GTest::gtest_main)
  set_property(GLOBAL APPEND PROPERTY PARLOX_TEST_PROGRAMS ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_WRAPPER)
    add_test(NAME ${name} COMMAND ${ARG_WRAPPER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # Test programs sharing something outside their own files (the real program's settings
  # key, say) name it here and never run side by side. Programs that send real keyboard or
  # mouse input, or need the focus, say REAL_INPUT: the display's input and foreground
  # window are one for all, and any other test's new window may take the focus, so these
  # run alone.
  if(ARG_REAL_INPUT)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
endfunction()

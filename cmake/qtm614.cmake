# Helpers shared by every folder's CMakeLists.txt.

include(GoogleTest)

# Sources picked by target system: the first list on Windows, the second elsewhere.
# qtm614_platform_sources(OUT WINDOWS src... POSIX src...)
function(qtm614_platform_sources out)
  cmake_parse_arguments(ARG "" "" "WINDOWS;POSIX" ${ARGN})
  if(WIN32)
    set(${out} ${ARG_WINDOWS} PARENT_SCOPE)
  else()
    set(${out} ${ARG_POSIX} PARENT_SCOPE)
  endif()
endfunction()

# Warnings are errors in our own code; the root folder is the include root ("platform/clock/clock.h").
function(qtm614_setup_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 (Linux's and mingw's) warns of overlapping copies inside ordinary std::string code
  # after inlining (GCC bug 105329): false, and fatal under -Werror. Off for GCC 12 alone; the
  # check in tests/compiler fails where the warning is on again.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# qtm614_add_library(NAME src...) : one static library per source folder.
function(qtm614_add_library name)
  add_library(${name} STATIC ${ARGN})
  qtm614_setup_target(${name})
endfunction()

# qtm614_add_test(NAME SOURCES src... LIBS lib... [QT] [LABELS label...])
# QT: the test has its own main that selects the offscreen platform; otherwise gtest_main is used.
# LABELS: for example "threads" for the tests that run threads (pseudo-terminal adapters), which
# the ThreadSanitizer tree runs.
function(qtm614_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qtm614_setup_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock)
  if(NOT ARG_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest)
  endif()
  # The environment comes from the test presets: a list-valued ENVIRONMENT here would be split
  # into pairs of property names and values by the discovery script.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS "${ARG_LABELS}")
endfunction()

set(QTM614_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  CACHE INTERNAL "environment of every test")

# The Windows tree: GoogleTest built from Debian's sources with the cross compiler, and every
# program of the tree run under Wine, in a prefix of the tree's own, when CTest starts it.

set(QTM614_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest's sources (Debian's googletest package)")
if(NOT EXISTS ${QTM614_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing at ${QTM614_GOOGLETEST_SOURCE}: "
                      "install Debian's googletest package (scripts/install-deps.sh --windows)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QTM614_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                 SYSTEM)

# The Wine prefix lives in the build tree and is made by the first program that runs in it.
set(QTM614_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/tests/windows/wine_run.sh ${QTM614_WINE_PREFIX})

# Cross-build for 32-bit Windows with Debian's mingw-w64 (the posix-threads g++, whose std::thread
# and std::mutex work). The runtime is linked statically, so the programs need only Windows' DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QTM614_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${QTM614_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${QTM614_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QTM614_MINGW_PREFIX}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${QTM614_MINGW_PREFIX}-gcc-ar-posix ${QTM614_MINGW_PREFIX}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${QTM614_MINGW_PREFIX}-gcc-ranlib-posix ${QTM614_MINGW_PREFIX}-ranlib
             REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QTM614_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Single precision at every float step: SSE arithmetic instead of the x87 unit's excess precision.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Fails unless the program imports nothing beyond the DLLs that every Windows has: the runtime is
# linked in, so a copy of the program runs on a machine without mingw's DLLs.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
set(windows_dlls advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
    ole32.dll shell32.dll user32.dll)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${dump}")
if(NOT entries)
  message(FATAL_ERROR "${PROGRAM} shows no import table")
endif()
foreach(entry ${entries})
  string(REPLACE "DLL Name: " "" dll "${entry}")
  string(TOLOWER "${dll}" dll)
  list(FIND windows_dlls "${dll}" known)
  if(known EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which Windows does not have")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

# Fails when a source file includes a header of a layer it may not use: arrows point down only,
# only the toolkit backends include a toolkit's headers, and only the system layers the Win32 API.
# The one check of the source tree's includes: the program, the libraries and the tools (code that
# ships) are checked; tests and benchmarks may include anything, and no code that ships includes
# them or the driver library's test doubles (platform/tmex/testing).
# cmake -DROOT=<source tree> -P check_layers.cmake

# Layer: the layers whose headers its files may include (itself always). A layer that no line
# names is used by no other layer.
set(allowed_conversions "platform/clock;platform/msgbox;platform/strtoint")
# The 1-Wire layer reads two fields of the main window and declares them itself (window_fields.h):
# nothing of the window's other state, so none of the layers that state is made of.
set(allowed_onewire "platform/tmex;platform/strtoint")
set(allowed_readings "conversions;platform/gui;platform/clock")
# The program entry names the library's messages.
set(allowed_app
    "readings;onewire;conversions;platform/gui;platform/inifile;platform/csvlog;platform/tmex;platform/clock;platform/msgbox;platform/strtoint")
set(allowed_platform/gui "platform/clock;platform/msgbox")
set(allowed_platform/gui/headless "platform/gui;platform/clock;platform/msgbox")
set(allowed_platform/gui/qt "platform/gui;platform/clock;platform/msgbox")
set(allowed_platform/gui/win32 "platform/gui;platform/clock;platform/msgbox;platform/winapi")
set(allowed_platform/inifile "platform/winapi")
set(allowed_platform/clock "")
set(allowed_platform/winapi "")
set(allowed_platform/msgbox "")
set(allowed_platform/strtoint "")
set(allowed_platform/csvlog "")
set(allowed_platform/tmex "platform/clock;platform/winapi")
set(allowed_platform/tmex/testing "platform/tmex;platform/clock;platform/winapi")
# The bus scanner, the logger and the adapter emulator, over the driver library.
set(allowed_tools "platform/tmex;platform/csvlog;platform/clock;platform/strtoint;platform/winapi")
# Folders that may include Qt's headers, the Win32 window headers, and <windows.h> (the system
# layers: files, clock, serial ports, libraries).
set(qt_folders "platform/gui/qt")
set(win32_window_folders "platform/gui/win32")
# (tools: console programs, which may speak to a Windows console.)
set(win32_folders
    "platform/gui/win32;platform/winapi;platform/clock;platform/inifile;platform/tmex;tools")
set(layers app readings onewire conversions platform/gui/headless platform/gui/qt
    platform/gui/win32 platform/gui platform/inifile platform/csvlog platform/clock platform/msgbox
    platform/strtoint platform/tmex/testing platform/tmex platform/winapi tools tests bench)
# The layers whose files are checked.
set(checked_folders app readings onewire conversions platform tools)

# The layer of a file: the longest layer folder its path starts with.
function(layer_of path out)
  set(found "")
  foreach(layer ${layers})
    string(LENGTH "${layer}" length)
    string(LENGTH "${found}" longest)
    if(path MATCHES "^${layer}/" AND length GREATER longest)
      set(found ${layer})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults 0)
# Only the source folders: a build tree may hold a Wine prefix, whose drive links lead to /.
set(sources "")
foreach(folder ${checked_folders})
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
foreach(source ${sources})
  layer_of(${source} layer)
  if(NOT layer)
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    if(line MATCHES "<" AND (header MATCHES "^Q" OR header MATCHES "^qt"))
      set(may qt_folders)
    elseif(line MATCHES "<" AND header MATCHES "^(winuser|commctrl|windowsx)")
      set(may win32_window_folders)
    elseif(line MATCHES "<" AND header MATCHES "^windows")
      set(may win32_folders)
    else()
      set(may "")
    endif()
    if(may)
      list(FIND ${may} ${layer} allowed)
      if(allowed EQUAL -1)
        message("${source} includes <${header}>, a toolkit or system header outside its layers")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "\"")
      continue()
    endif()
    layer_of(${header} target)
    if(NOT target OR target STREQUAL layer)
      continue()
    endif()
    list(FIND allowed_${layer} ${target} ok)
    if(ok EQUAL -1)
      message("${source} includes \"${header}\": ${layer} may not use ${target}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
message("layers kept")

# Fails when a source file includes a header of a layer it may not use: arrows point down only,
# only the toolkit backends include a toolkit's headers, and only the system layers the Win32 API.
# cmake -DROOT=<source tree> -P check_layers.cmake

# Folder: the folders whose headers its files may include (itself always).
set(allowed_conversions "platform/clock;platform/msgbox;platform/strtoint")
# The 1-Wire layer reads two fields of the main window and declares them itself (window_fields.h):
# nothing of the window's other state, so none of the layers that state is made of.
set(allowed_onewire "platform/tmex;platform/strtoint")
set(allowed_readings "conversions;platform/gui;platform/clock")
# The program entry names the library's messages.
set(allowed_app
    "readings;onewire;conversions;platform/gui;platform/inifile;platform/tmex;platform/clock;platform/msgbox;platform/strtoint")
set(allowed_platform/gui "platform/clock;platform/msgbox")
set(allowed_platform/gui/headless "platform/gui;platform/clock;platform/msgbox")
set(allowed_platform/gui/qt "platform/gui;platform/clock;platform/msgbox")
set(allowed_platform/gui/win32 "platform/gui;platform/clock;platform/msgbox;platform/winapi")
set(allowed_platform/inifile "platform/winapi")
set(allowed_platform/clock "")
set(allowed_platform/winapi "")
set(allowed_platform/msgbox "")
set(allowed_platform/strtoint "")
set(allowed_platform/tmex "platform/clock;platform/strtoint;platform/winapi")
# Folders that may include Qt's headers, the Win32 window headers, and <windows.h> (the system
# layers: files, clock, serial ports, libraries).
set(qt_folders "platform/gui/qt")
set(win32_window_folders "platform/gui/win32")
set(win32_folders
    "platform/gui/win32;platform/winapi;platform/clock;platform/inifile;platform/tmex")
set(layers app readings onewire conversions platform/gui/headless platform/gui/qt
    platform/gui/win32 platform/gui platform/inifile platform/clock platform/msgbox
    platform/strtoint platform/tmex platform/winapi)

# The layer of a file: the longest layer folder its path starts with.
function(layer_of path out)
  set(found "")
  foreach(layer ${layers})
    if(path MATCHES "^${layer}/" AND NOT found)
      set(found ${layer})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults 0)
# Only the source folders: a build tree may hold a Wine prefix, whose drive links lead to /.
set(sources "")
foreach(folder app readings onewire conversions platform)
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

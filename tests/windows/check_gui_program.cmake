# Fails unless the program is built for the GUI subsystem (no console window opens with it) and
# carries a manifest that declares it DPI-unaware, so that Windows scales its pixel layout.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P check_gui_program.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
if(NOT dump MATCHES "Subsystem[ \t]+0*2[ \t]+\\(Windows GUI\\)")
  message(FATAL_ERROR "${PROGRAM} is not built for the GUI subsystem")
endif()
file(READ ${PROGRAM} bytes HEX)
string(HEX "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">false</dpiAware>" wanted)
string(FIND "${bytes}" "${wanted}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} carries no manifest that declares it DPI-unaware")
endif()
message(STATUS "GUI subsystem, DPI-unaware manifest")

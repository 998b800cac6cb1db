# Runs a program and fails unless it exits with 0 and its output matches a regular expression.
#   cmake "-DCOMMAND=emulator;program;args" -DEXPECT=regex -P run_and_match.cmake
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE status TIMEOUT 60)
message(STATUS "output:\n${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output does not match ${EXPECT}")
endif()

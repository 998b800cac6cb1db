# Runs a program and fails unless it exits with STATUS (0 when not given) and its standard output
# (or, with -DSTREAM=stderr, its standard error) matches a regular expression.
#   cmake "-DCOMMAND=emulator;program;args" -DEXPECT=regex [-DSTATUS=n] [-DSTREAM=stderr]
#         -P run_and_match.cmake
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE status TIMEOUT 60)
message(STATUS "output:\n${output}${errors}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, not ${STATUS}")
endif()
set(text "${output}")
if(STREAM STREQUAL "stderr")
  set(text "${errors}")
endif()
if(NOT text MATCHES "${EXPECT}")
  message(FATAL_ERROR "the ${STREAM} output does not match ${EXPECT}")
endif()

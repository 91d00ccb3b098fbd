# Starts the wine server of the test prefix (WINEPREFIX from the
# environment) and waits until Windows programs run there: the first run
# creates the prefix, which takes Wine tens of seconds.
#   cmake -DWINESERVER=... -DWINE=... -DPROBE=hostrun.exe -DLOG=file -P wine_start.cmake
# Output goes to LOG, not to pipes: the server and Wine's own services stay
# running after this script and would hold a pipe open.
# The server works in the prefix folder, so that comes first.
file(MAKE_DIRECTORY $ENV{WINEPREFIX})
execute_process(COMMAND ${WINESERVER} -p60 RESULT_VARIABLE status
  INPUT_FILE /dev/null OUTPUT_FILE ${LOG}.server ERROR_FILE ${LOG}.server)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineserver -p60 failed (${status})")
endif()
execute_process(COMMAND ${WINE} ${PROBE} --help RESULT_VARIABLE status
  INPUT_FILE /dev/null OUTPUT_FILE ${LOG} ERROR_FILE ${LOG}.err)
file(READ ${LOG} out)
file(READ ${LOG}.err err)
if(NOT status EQUAL 0 OR NOT out MATCHES "usage")
  message(FATAL_ERROR "hostrun.exe --help under Wine failed (${status}):\n${out}\n${err}")
endif()
message(STATUS "Wine is up: ${PROBE} runs")

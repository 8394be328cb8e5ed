# Checks dibconvert end to end (run by CTest with TOOL, DATA and WORK set).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} ${DATA}/bmpsuite/g/pal8rle.bmp ${WORK}/good.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/good.png)
  message(FATAL_ERROR "a valid BMP did not convert (exit ${rc})")
endif()
file(READ ${WORK}/good.png head LIMIT 8 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the output is not a PNG: ${head}")
endif()

execute_process(COMMAND ${TOOL} ${DATA}/bmpsuite/b/badbitcount.bmp ${WORK}/bad.png
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "DIB is invalid" OR EXISTS ${WORK}/bad.png)
  message(FATAL_ERROR "a rejected BMP gave exit ${rc}, error '${err}'")
endif()

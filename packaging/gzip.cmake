# cmake -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip.cmake
# Compresses as Debian wants documentation compressed: the most compression,
# and neither the file's name nor its time in the header, so the same input
# always gives the same bytes.
execute_process(
  COMMAND gzip -9 -n -c
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${status}")
endif()

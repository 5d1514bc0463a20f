# Writes OUTPUT, a C++ source holding the bytes of INPUT as the array NAME
# (viewerIconFile unless told) and its length as NAMESize.
if(NOT NAME)
  set(NAME viewerIconFile)
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
# Sixteen bytes (32 hex digits) a line.
set(lines "")
set(start 0)
while(start LESS hexLength)
  string(SUBSTRING "${hex}" ${start} 32 chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," chunk "${chunk}")
  string(APPEND lines "    ${chunk}\n")
  math(EXPR start "${start} + 32")
endwhile()
file(WRITE "${OUTPUT}"
  "// Generated from viewer.ico at build time.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char ${NAME}[];\n"
  "extern const std::size_t ${NAME}Size;\n\n"
  "const unsigned char ${NAME}[] = {\n${lines}};\n"
  "const std::size_t ${NAME}Size = ${size};\n")

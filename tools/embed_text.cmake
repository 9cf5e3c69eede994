# Writes a C++ source that holds the bytes of INPUT as the array NAME (with a NAME_SIZE count),
# so that a text the program must never be without is built into it.
# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAME=<identifier> -P embed_text.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR count "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Made from ${INPUT} at build time.\n#include <cstddef>\n\n"
  "extern const unsigned char ${NAME}[] = {${bytes}0};\n"
  "extern const std::size_t ${NAME}_SIZE = ${count};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

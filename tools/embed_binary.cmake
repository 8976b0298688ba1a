# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> [-DALIGNMENT=<n>] -P embed_binary.cmake
# Writes a C++ source defining `extern "C" const unsigned char <SYMBOL>[]` and
# `<SYMBOL>_size` with the bytes of INPUT; ALIGNMENT aligns the array to n bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(alignment "")
if(ALIGNMENT)
  set(alignment "alignas(${ALIGNMENT}) ")
endif()
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n"
  "extern \"C\" ${alignment}const unsigned char ${SYMBOL}[] = {${bytes} 0};\n"
  "extern \"C\" const unsigned long ${SYMBOL}_size = ${size};\n")

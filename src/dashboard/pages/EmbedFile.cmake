# Writes a file's bytes as a C++ array, so a program carries the file without
# reading it at run time:
#   cmake -DINPUT=file -DOUTPUT=header.h -DNAME=Namespace -P EmbedFile.cmake
# gives namespace Namespace { inline constexpr unsigned char bytes[] = {...}; }
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from ${INPUT} by EmbedFile.cmake: edit that file instead.\n"
     "#pragma once\n\nnamespace ${NAME} {\n\ninline constexpr unsigned char bytes[] = {\n    "
     "${bytes}\n};\n\n} // namespace ${NAME}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

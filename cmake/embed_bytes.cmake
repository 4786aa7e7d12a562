# cmake -DINPUT=FILE -DOUTPUT=FILE.cc -DHEADER=web/x.h -DNAMESPACE=web -DFUNCTION=name -P embed_bytes.cmake
# Writes a C++ source whose function returns the input file's bytes, so that the program
# carries the file and needs no file system.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${hex}")
file(WRITE ${OUTPUT}.tmp
     "// Generated from ${INPUT} by embed_bytes.cmake.\n"
     "#include \"${HEADER}\"\n\n"
     "namespace ${NAMESPACE} {\n\n"
     "std::string_view ${FUNCTION}() {\n"
     "  static constexpr char kBytes[] = {\n    ${chars}'\\0'};\n"
     "  return {kBytes, ${length}};\n"
     "}\n\n"
     "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

# cmake -DOUTPUT=file.cpp -DBASE=dir -DFILES=a,b -DHEADER=x/y.h -DNAMESPACE=leafcast::x
#       -P embed_assets.cmake
# Writes a C++ source with the bytes of each file under BASE, so the program
# carries its pages and scripts and needs nothing beside the executable. HEADER
# declares, in NAMESPACE, the struct EmbeddedAsset {name, bytes} and the
# function EmbeddedAssets() that the source defines.
set(body "// Generated from ${BASE}; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n")
set(table "")
set(index 0)
string(REPLACE "," ";" FILES "${FILES}")
foreach(name IN LISTS FILES)
  file(READ "${BASE}/${name}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char kAsset${index}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${name}\", std::string_view(kAsset${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nconst std::vector<EmbeddedAsset>& EmbeddedAssets() {\n  static const std::vector<EmbeddedAsset> assets = {\n${table}  };\n  return assets;\n}\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

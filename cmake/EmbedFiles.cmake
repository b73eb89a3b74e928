# Writes a C++ header that holds the bytes of each given file as a std::string_view, so pages and
# scripts stay real files in the source tree and still ship inside the binary.
# Usage: cmake -DOUTPUT=<header> -DNAMESPACE=<ns> -DFILES=<file;file...> -P EmbedFiles.cmake
# A file "share-page.js" becomes the constant kSharePageJs.
cmake_minimum_required(VERSION 3.25)

set(text "// Generated from the files named below; edit those, not this header.\n#pragma once\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
foreach(file IN LISTS FILES)
  get_filename_component(base "${file}" NAME)
  string(REGEX REPLACE "[^A-Za-z0-9]+" ";" words "${base}")
  set(name "k")
  foreach(word IN LISTS words)
    string(SUBSTRING "${word}" 0 1 first)
    string(SUBSTRING "${word}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    string(APPEND name "${first}${rest}")
  endforeach()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # 32 bytes per line of hexadecimal escapes; each escape ends at the next backslash.
  string(REPEAT "[0-9a-f]" 64 line_of_digits)
  string(REGEX REPLACE "(${line_of_digits})" "\\1\n" lines "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" lines "${lines}")
  string(REPLACE "\n" "\"\n    \"" lines "${lines}")
  set(lines "    \"${lines}\"\n")
  string(APPEND text "\n// ${base}\ninline constexpr std::string_view ${name}{\n${lines}    , ${size}};\n")
endforeach()
string(APPEND text "\n}  // namespace ${NAMESPACE}\n")

# Rewrite only on change, so dependants rebuild only when a file really changed.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE "${OUTPUT}" "${text}")
endif()

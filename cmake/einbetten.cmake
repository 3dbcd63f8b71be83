# Script mode: turns a file into a C++ header holding its bytes, so that the
# program carries its pages and icons and reads nothing from disk at run time.
# -DEINGABE=<file> -DAUSGABE=<header> -DNAME=<identifier> [-DVORLAGE=ON plus
# the @VARIABLES@ to fill in]
if(VORLAGE)
  configure_file("${EINGABE}" "${AUSGABE}.quelle" @ONLY)
  set(_quelle "${AUSGABE}.quelle")
else()
  set(_quelle "${EINGABE}")
endif()
file(READ "${_quelle}" _hex HEX)
string(LENGTH "${_hex}" _n)
math(EXPR _bytes "${_n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _liste "${_hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" _liste "${_liste}")
file(WRITE "${AUSGABE}.neu" "// Generated from ${EINGABE}; do not edit.
#pragma once
#include <string_view>
namespace orvel::eingebettet {
inline constexpr unsigned char ${NAME}_bytes[${_bytes} + 1] = {
${_liste}0};
inline const std::string_view ${NAME}{reinterpret_cast<const char*>(${NAME}_bytes), ${_bytes}};
}  // namespace orvel::eingebettet
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${AUSGABE}.neu" "${AUSGABE}")

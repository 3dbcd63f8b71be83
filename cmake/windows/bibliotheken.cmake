# The cross-built libraries of the Windows program (scripts/windows_bibliotheken.sh),
# under the target names the Linux build gets from pkg-config, so that the
# libraries' own CMake files read the same on both systems. Static archives
# want the defines that drop their DLL import decorations.
find_package(nlohmann_json 3.10 REQUIRED)

function(_orvel_win_bibliothek name archiv)
  cmake_parse_arguments(A "" "" "DEFINES;LIBS" ${ARGN})
  set(pfad "${ORVEL_WIN_PREFIX}/lib/${archiv}")
  if(NOT EXISTS "${pfad}")
    message(FATAL_ERROR "${pfad} fehlt: erst scripts/windows_bibliotheken.sh ausführen")
  endif()
  add_library(PkgConfig::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${name} PROPERTIES
    IMPORTED_LOCATION "${pfad}"
    INTERFACE_INCLUDE_DIRECTORIES "${ORVEL_WIN_PREFIX}/include"
    INTERFACE_COMPILE_DEFINITIONS "${A_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${A_LIBS}")
endfunction()

_orvel_win_bibliothek(ICU libicuuc.a DEFINES U_STATIC_IMPLEMENTATION)
_orvel_win_bibliothek(SODIUM libsodium.a DEFINES SODIUM_STATIC)
_orvel_win_bibliothek(CURL libcurl.a DEFINES CURL_STATICLIB
                      LIBS ws2_32 crypt32 secur32 bcrypt advapi32 iphlpapi)
_orvel_win_bibliothek(LIBZIP libzip.a DEFINES ZIP_STATIC LIBS z advapi32 bcrypt)

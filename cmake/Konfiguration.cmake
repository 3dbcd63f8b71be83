# Turns the application configuration (JSON) into a header of constants, so
# that nothing of it is read at run time. Re-runs whenever the file changes.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORVEL_KONFIGURATION}")
file(READ "${ORVEL_KONFIGURATION}" _k)
get_filename_component(ORVEL_KONFIGURATION_DIR "${ORVEL_KONFIGURATION}" DIRECTORY)

# A C++ string literal for any UTF-8 text: a raw literal with a delimiter that
# cannot occur in configuration values.
function(_orvel_literal out text)
  set(${out} "R\"orvel(${text})orvel\"" PARENT_SCOPE)
endfunction()

function(_orvel_wert out)
  string(JSON _v GET "${_k}" ${ARGN})
  _orvel_literal(_l "${_v}")
  set(${out} "${_l}" PARENT_SCOPE)
endfunction()

function(_orvel_liste out)
  string(JSON _n LENGTH "${_k}" ${ARGN})
  set(_items "")
  if(_n GREATER 0)
    math(EXPR _last "${_n} - 1")
    foreach(_i RANGE ${_last})
      string(JSON _v GET "${_k}" ${ARGN} ${_i})
      _orvel_literal(_l "${_v}")
      list(APPEND _items "${_l}")
    endforeach()
  endif()
  list(JOIN _items ", " _joined)
  set(${out} "std::array<std::string_view, ${_n}>{${_joined}}" PARENT_SCOPE)
endfunction()

set(_zeilen "")
macro(_konstante name)
  _orvel_wert(_l ${ARGN})
  string(APPEND _zeilen "inline constexpr std::string_view ${name} = ${_l};\n")
endmacro()
macro(_liste name)
  _orvel_liste(_l ${ARGN})
  string(APPEND _zeilen "inline constexpr auto ${name} = ${_l};\n")
endmacro()

_konstante(produkt_name produktName)
_konstante(version version)
_konstante(kennung kennung)
_konstante(beschreibung beschreibung)
_konstante(paket_name paketName)
_konstante(firmen_name firma)
_konstante(basis_domain basisDomain)
_konstante(beispiel_firma beispielFirma)
_konstante(inhalt_schema inhalt schema)
_konstante(startseite inhalt startseite)
_liste(eigene_urspruenge inhalt eigeneUrspruenge)
_liste(oeffner_bereich berechtigungen oeffnerBereich)
_liste(updater_endpoints updater endpoints)
# A build that would announce updates it can never verify is refused here,
# before any user downloads a release in vain.
string(JSON _pubkey GET "${_k}" updater pubkey)
string(STRIP "${_pubkey}" _pubkey)
if(_pubkey STREQUAL "")
  message(FATAL_ERROR "${ORVEL_KONFIGURATION}: updater.pubkey ist leer. Ohne öffentlichen "
                      "Schlüssel lässt sich kein Update prüfen.")
endif()
_konstante(updater_pubkey updater pubkey)
_konstante(updater_install_modus updater windows installMode)

# The engine's developer tools, its own context menu and status bar: for the
# demo and test builds only; a configuration that says nothing ships without.
string(JSON _werkzeuge ERROR_VARIABLE _err GET "${_k}" sicherheit entwicklerwerkzeuge)
if(NOT _err AND _werkzeuge)
  string(APPEND _zeilen "inline constexpr bool entwicklerwerkzeuge = true;\n")
else()
  string(APPEND _zeilen "inline constexpr bool entwicklerwerkzeuge = false;\n")
endif()

# Command permissions: one allow and one deny name per command.
string(JSON _n LENGTH "${_k}" berechtigungen befehle)
math(EXPR _last "${_n} - 1")
set(_befehle "")
foreach(_i RANGE ${_last})
  _orvel_wert(_b berechtigungen befehle ${_i} befehl)
  _orvel_wert(_e berechtigungen befehle ${_i} erlauben)
  _orvel_wert(_v berechtigungen befehle ${_i} verbieten)
  list(APPEND _befehle "Befehlsrecht{${_b}, ${_e}, ${_v}}")
endforeach()
list(JOIN _befehle ",\n    " _befehle)
string(APPEND _zeilen "inline constexpr std::array<Befehlsrecht, ${_n}> befehlsrechte{\n    ${_befehle}};\n")

# Grants: which windows and origins hold which permissions.
string(JSON _n LENGTH "${_k}" berechtigungen freigaben)
math(EXPR _last "${_n} - 1")
set(_freigaben "")
foreach(_i RANGE ${_last})
  _orvel_liste(_f berechtigungen freigaben ${_i} fenster)
  _orvel_liste(_u berechtigungen freigaben ${_i} urspruenge)
  _orvel_liste(_r berechtigungen freigaben ${_i} rechte)
  string(APPEND _zeilen "inline constexpr auto freigabe_${_i}_fenster = ${_f};\n")
  string(APPEND _zeilen "inline constexpr auto freigabe_${_i}_urspruenge = ${_u};\n")
  string(APPEND _zeilen "inline constexpr auto freigabe_${_i}_rechte = ${_r};\n")
  list(APPEND _freigaben "Freigabe{freigabe_${_i}_fenster, freigabe_${_i}_urspruenge, freigabe_${_i}_rechte}")
endforeach()
list(JOIN _freigaben ",\n    " _freigaben)
string(APPEND _zeilen "inline constexpr std::array<Freigabe, ${_n}> freigaben{\n    ${_freigaben}};\n")

# A throwaway certificate that the demo and test builds trust for a fixed
# list of hosts (the file relative to the configuration). A production
# configuration has none, so a production build trusts exactly the system's
# store and has no way to ignore TLS errors.
set(_pem "")
set(_hosts "std::array<std::string_view, 0>{}")
string(JSON _datei ERROR_VARIABLE _err GET "${_k}" tls zertifikat)
if(NOT _err)
  cmake_path(ABSOLUTE_PATH _datei BASE_DIRECTORY "${ORVEL_KONFIGURATION_DIR}")
  file(READ "${_datei}" _pem)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_datei}")
  _orvel_liste(_hosts tls hosts)
endif()
_orvel_literal(_l "${_pem}")
string(APPEND _zeilen "inline constexpr std::string_view test_zertifikat_pem = ${_l};\n")
string(APPEND _zeilen "inline constexpr auto test_zertifikat_hosts = ${_hosts};\n")

set(ORVEL_KONFIGURATION_ZEILEN "${_zeilen}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/konfiguration.h.in"
               "${CMAKE_BINARY_DIR}/generated/konfiguration.h" @ONLY)

# Values the build itself needs (program name, desktop file).
string(JSON ORVEL_PAKET_NAME GET "${_k}" paketName)
string(JSON ORVEL_PRODUKT_NAME GET "${_k}" produktName)
string(JSON ORVEL_KENNUNG GET "${_k}" kennung)
string(JSON ORVEL_VERSION GET "${_k}" version)
string(JSON ORVEL_BESCHREIBUNG GET "${_k}" beschreibung)
string(JSON _ui GET "${_k}" inhalt ordner)
cmake_path(ABSOLUTE_PATH _ui BASE_DIRECTORY "${ORVEL_KONFIGURATION_DIR}" OUTPUT_VARIABLE ORVEL_UI_DIR)

add_library(orvel_konfiguration INTERFACE)
target_include_directories(orvel_konfiguration INTERFACE "${CMAKE_BINARY_DIR}/generated")

string(JSON ORVEL_BASIS_DOMAIN GET "${_k}" basisDomain)
string(JSON ORVEL_BEISPIEL_FIRMA GET "${_k}" beispielFirma)

# orvel_einbetten(<target> <file> <name> [VORLAGE]): the file's bytes as
# orvel::eingebettet::<name> in the generated header <name>.h.
function(orvel_einbetten target datei name)
  set(_aus "${CMAKE_BINARY_DIR}/generated/${name}.h")
  set(_vorlage OFF)
  if("VORLAGE" IN_LIST ARGN)
    set(_vorlage ON)
  endif()
  add_custom_command(
    OUTPUT "${_aus}"
    COMMAND ${CMAKE_COMMAND} -DEINGABE=${datei} -DAUSGABE=${_aus} -DNAME=${name}
            -DVORLAGE=${_vorlage} -DORVEL_BASIS_DOMAIN=${ORVEL_BASIS_DOMAIN}
            -DORVEL_BEISPIEL_FIRMA=${ORVEL_BEISPIEL_FIRMA}
            -P "${PROJECT_SOURCE_DIR}/cmake/einbetten.cmake"
    DEPENDS "${datei}" "${PROJECT_SOURCE_DIR}/cmake/einbetten.cmake" "${ORVEL_KONFIGURATION}"
    VERBATIM)
  target_sources(${target} PRIVATE "${_aus}")
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/generated")
endfunction()

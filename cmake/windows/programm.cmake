# The Windows program: the shell on the Win32 host, with its version, icon,
# manifest and installer kind as resources.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" _ "${ORVEL_VERSION}")
# Cached, because orvel_setup() below also runs in the tests' folder.
set(ORVEL_VERSION_KOMMA "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
set(ORVEL_VERSION_PUNKT "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.0" CACHE INTERNAL "")
string(JSON _firma GET "${_k}" firma)
set(ORVEL_FIRMA "${_firma}" CACHE INTERNAL "")
set(ORVEL_ICON "${PROJECT_SOURCE_DIR}/icons/icon.ico" CACHE INTERNAL "")
set(ORVEL_MANIFEST "${CMAKE_BINARY_DIR}/generated/programm.manifest")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programm.manifest.in ${ORVEL_MANIFEST} @ONLY)
# One program per installer kind: the kind is a resource, so that an update
# fetches the same kind of installer that put the copy in place.
foreach(art nsis msi)
  set(ORVEL_INSTALLER_ART ${art})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programm.rc.in
                 ${CMAKE_BINARY_DIR}/generated/programm-${art}.rc @ONLY)
endforeach()
set(ORVEL_PROGRAMM_RC ${CMAKE_BINARY_DIR}/generated/programm-nsis.rc CACHE INTERNAL "")

# Authenticode: every program, the setup program, its uninstaller and the
# package carry the maker's signature. Certificate and key are the maker's,
# kept outside the repository like the update key; without them the files
# stay unsigned (a developer's build).
set(ORVEL_SIGNATUR_ZERTIFIKAT "" CACHE FILEPATH "Code-signing certificate with its chain (PEM)")
set(ORVEL_SIGNATUR_SCHLUESSEL "" CACHE FILEPATH "The code-signing certificate's key (PEM)")
set(ORVEL_ZEITSTEMPEL "" CACHE STRING "RFC 3161 timestamp server for the signatures, if any")
set(ORVEL_SIGNIEREN_SH ${PROJECT_SOURCE_DIR}/packaging/windows/signieren.sh CACHE INTERNAL "")
if(ORVEL_SIGNATUR_ZERTIFIKAT AND ORVEL_SIGNATUR_SCHLUESSEL)
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  set(ORVEL_SIGNATUR_UMGEBUNG ${CMAKE_COMMAND} -E env
      ORVEL_SIGNATUR_ZERTIFIKAT=${ORVEL_SIGNATUR_ZERTIFIKAT}
      ORVEL_SIGNATUR_SCHLUESSEL=${ORVEL_SIGNATUR_SCHLUESSEL}
      ORVEL_ZEITSTEMPEL=${ORVEL_ZEITSTEMPEL} CACHE INTERNAL "")
  set(ORVEL_SIGNIEREN ${ORVEL_SIGNATUR_UMGEBUNG} sh ${ORVEL_SIGNIEREN_SH} CACHE INTERNAL "")
  set(ORVEL_NSIS_SIGNIEREN "-DSIGNIEREN=${ORVEL_SIGNIEREN_SH}" CACHE INTERNAL "")
else()
  message(STATUS "Ohne Authenticode-Zertifikat: die Windows-Dateien bleiben unsigniert")
  set(ORVEL_SIGNATUR_UMGEBUNG "" CACHE INTERNAL "")
  set(ORVEL_SIGNIEREN "" CACHE INTERNAL "")
  set(ORVEL_NSIS_SIGNIEREN "" CACHE INTERNAL "")
endif()
function(orvel_signiert ziel)
  if(ORVEL_SIGNIEREN)
    add_custom_command(TARGET ${ziel} POST_BUILD COMMAND ${ORVEL_SIGNIEREN} $<TARGET_FILE:${ziel}>
                       VERBATIM)
  endif()
endfunction()

add_executable(orvel_desktop WIN32 main_win.cpp ${ORVEL_PROGRAMM_RC})
set_target_properties(orvel_desktop PROPERTIES OUTPUT_NAME "${ORVEL_PAKET_NAME}")
target_link_options(orvel_desktop PRIVATE -municode)
target_link_libraries(orvel_desktop PRIVATE orvel_shell orvel_host_win)
orvel_signiert(orvel_desktop)

# The same program for the Windows Installer package, under the same name in
# a folder of its own.
add_executable(orvel_desktop_msi WIN32 main_win.cpp ${CMAKE_BINARY_DIR}/generated/programm-msi.rc)
set_target_properties(orvel_desktop_msi PROPERTIES OUTPUT_NAME "${ORVEL_PAKET_NAME}"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/msi)
target_link_options(orvel_desktop_msi PRIVATE -municode)
target_link_libraries(orvel_desktop_msi PRIVATE orvel_shell orvel_host_win)
orvel_signiert(orvel_desktop_msi)

# What both installers say on a machine without the WebView2 Runtime.
set(ORVEL_WEBVIEW2_FEHLT "${ORVEL_PRODUKT_NAME} braucht die Microsoft Edge WebView2 Runtime, die auf diesem Computer fehlt. Sie ist kostenlos bei Microsoft erhältlich: https://developer.microsoft.com/microsoft-edge/webview2/ (Evergreen Bootstrapper). Bitte installieren Sie sie und starten Sie danach die Installation erneut." CACHE INTERNAL "")

# The setup program (NSIS), with WebView2Loader.dll beside the program.
# orvel_setup(<target> <program target> <output>) also serves the tests,
# which package a stand-in under the program's name.
find_program(MAKENSIS makensis REQUIRED)
set(ORVEL_WEBVIEW2_LOADER "${ORVEL_WIN_PREFIX}/bin/WebView2Loader.dll" CACHE INTERNAL "")
function(orvel_setup ziel programm ausgabe)
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${ORVEL_SIGNATUR_UMGEBUNG} ${MAKENSIS} -V2 -NOCD ${ORVEL_NSIS_SIGNIEREN}
            "-DPRODUKT=${ORVEL_PRODUKT_NAME}" "-DVERSION=${ORVEL_VERSION}"
            "-DVERSION4=${ORVEL_VERSION_PUNKT}" "-DKENNUNG=${ORVEL_KENNUNG}" "-DFIRMA=${ORVEL_FIRMA}"
            "-DPROGRAMM_NAME=${ORVEL_PAKET_NAME}.exe" "-DPROGRAMM=$<TARGET_FILE:${programm}>"
            "-DLOADER=${ORVEL_WEBVIEW2_LOADER}" "-DICON=${ORVEL_ICON}" "-DAUSGABE=${ausgabe}"
            "-DWEBVIEW2_FEHLT=${ORVEL_WEBVIEW2_FEHLT}"
            ${PROJECT_SOURCE_DIR}/packaging/windows/setup.nsi
    DEPENDS ${programm} ${PROJECT_SOURCE_DIR}/packaging/windows/setup.nsi
    VERBATIM)
  add_custom_target(${ziel} ALL DEPENDS ${ausgabe})
endfunction()
orvel_setup(orvel_setup orvel_desktop
            ${CMAKE_BINARY_DIR}/${ORVEL_PAKET_NAME}-${ORVEL_VERSION}-setup.exe)

# The Windows Installer package (wixl), per user, into the folder the setup
# program uses, with the same files. orvel_msi(<target> <program target>
# <output>) also serves the tests, which package a stand-in.
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
function(orvel_msi ziel programm ausgabe)
  # wixl takes the files by relative names only: they are gathered beside
  # the source.
  set(ordner ${CMAKE_CURRENT_BINARY_DIR}/${ziel})
  set(ORVEL_MSI_PROGRAMM "${ORVEL_PAKET_NAME}.exe")
  set(ORVEL_MSI_LOADER "WebView2Loader.dll")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/paket.wxs.in ${ordner}/paket.wxs @ONLY)
  # The shortcut's AppUserModelID (the program's own), in a table wixl does
  # not write: added to the finished package.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/verknuepfung.idt.in
                 ${ordner}/MsiShortcutProperty.idt @ONLY)
  # Refused on a machine without the WebView2 Runtime: a launch condition,
  # which wixl does not write either. The import replaces the table, so it
  # carries wixl's downgrade row as well (the text of paket.wxs.in's).
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/startbedingung.idt.in
                 ${ordner}/LaunchCondition.idt @ONLY)
  # Signed last: msibuild's change would break the signature.
  set(signieren)
  if(ORVEL_SIGNIEREN)
    set(signieren COMMAND ${ORVEL_SIGNIEREN} ${ausgabe})
  endif()
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${programm}> ${ordner}/${ORVEL_PAKET_NAME}.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVEL_WEBVIEW2_LOADER} ${ordner}/WebView2Loader.dll
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVEL_ICON} ${ordner}/programm.ico
    COMMAND ${WIXL} -a x64 -o ${ausgabe} paket.wxs
    COMMAND ${MSIBUILD} ${ausgabe} -i MsiShortcutProperty.idt
    COMMAND ${MSIBUILD} ${ausgabe} -i LaunchCondition.idt
    ${signieren}
    WORKING_DIRECTORY ${ordner}
    DEPENDS ${programm} ${ordner}/paket.wxs ${ordner}/MsiShortcutProperty.idt ${ORVEL_ICON}
            ${ordner}/LaunchCondition.idt
    VERBATIM)
  add_custom_target(${ziel} ALL DEPENDS ${ausgabe})
endfunction()
orvel_msi(orvel_msi orvel_desktop_msi ${CMAKE_BINARY_DIR}/${ORVEL_PAKET_NAME}-${ORVEL_VERSION}.msi)

# The loader beside the program, as the setup program installs it.
add_custom_command(TARGET orvel_desktop POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVEL_WEBVIEW2_LOADER}
                           $<TARGET_FILE_DIR:orvel_desktop>/WebView2Loader.dll)

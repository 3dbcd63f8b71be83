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

add_executable(orvel_desktop WIN32 main_win.cpp ${ORVEL_PROGRAMM_RC})
set_target_properties(orvel_desktop PROPERTIES OUTPUT_NAME "${ORVEL_PAKET_NAME}")
target_link_options(orvel_desktop PRIVATE -municode)
target_link_libraries(orvel_desktop PRIVATE orvel_shell orvel_host_win)

# The same program for the Windows Installer package, under the same name in
# a folder of its own.
add_executable(orvel_desktop_msi WIN32 main_win.cpp ${CMAKE_BINARY_DIR}/generated/programm-msi.rc)
set_target_properties(orvel_desktop_msi PROPERTIES OUTPUT_NAME "${ORVEL_PAKET_NAME}"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/msi)
target_link_options(orvel_desktop_msi PRIVATE -municode)
target_link_libraries(orvel_desktop_msi PRIVATE orvel_shell orvel_host_win)

# The setup program (NSIS), with WebView2Loader.dll beside the program.
# orvel_setup(<target> <program target> <output>) also serves the tests,
# which package a stand-in under the program's name.
find_program(MAKENSIS makensis REQUIRED)
set(ORVEL_WEBVIEW2_LOADER "${ORVEL_WIN_PREFIX}/bin/WebView2Loader.dll" CACHE INTERNAL "")
function(orvel_setup ziel programm ausgabe)
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${MAKENSIS} -V2 -NOCD
            "-DPRODUKT=${ORVEL_PRODUKT_NAME}" "-DVERSION=${ORVEL_VERSION}"
            "-DVERSION4=${ORVEL_VERSION_PUNKT}" "-DKENNUNG=${ORVEL_KENNUNG}" "-DFIRMA=${ORVEL_FIRMA}"
            "-DPROGRAMM_NAME=${ORVEL_PAKET_NAME}.exe" "-DPROGRAMM=$<TARGET_FILE:${programm}>"
            "-DLOADER=${ORVEL_WEBVIEW2_LOADER}" "-DICON=${ORVEL_ICON}" "-DAUSGABE=${ausgabe}"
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
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${programm}> ${ordner}/${ORVEL_PAKET_NAME}.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVEL_WEBVIEW2_LOADER} ${ordner}/WebView2Loader.dll
    COMMAND ${WIXL} -a x64 -o ${ausgabe} paket.wxs
    COMMAND ${MSIBUILD} ${ausgabe} -i MsiShortcutProperty.idt
    WORKING_DIRECTORY ${ordner}
    DEPENDS ${programm} ${ordner}/paket.wxs ${ordner}/MsiShortcutProperty.idt
    VERBATIM)
  add_custom_target(${ziel} ALL DEPENDS ${ausgabe})
endfunction()
orvel_msi(orvel_msi orvel_desktop_msi ${CMAKE_BINARY_DIR}/${ORVEL_PAKET_NAME}-${ORVEL_VERSION}.msi)

# The loader beside the program, as the setup program installs it.
add_custom_command(TARGET orvel_desktop POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVEL_WEBVIEW2_LOADER}
                           $<TARGET_FILE_DIR:orvel_desktop>/WebView2Loader.dll)

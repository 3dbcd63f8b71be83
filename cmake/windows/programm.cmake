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
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programm.rc.in
               ${CMAKE_BINARY_DIR}/generated/programm.rc @ONLY)
set(ORVEL_PROGRAMM_RC ${CMAKE_BINARY_DIR}/generated/programm.rc CACHE INTERNAL "")

add_executable(orvel_desktop WIN32 main_win.cpp ${ORVEL_PROGRAMM_RC})
set_target_properties(orvel_desktop PROPERTIES OUTPUT_NAME "${ORVEL_PAKET_NAME}")
target_link_options(orvel_desktop PRIVATE -municode)
target_link_libraries(orvel_desktop PRIVATE orvel_shell orvel_host_win)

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

# The loader beside the program, as the setup program installs it.
add_custom_command(TARGET orvel_desktop POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVEL_WEBVIEW2_LOADER}
                           $<TARGET_FILE_DIR:orvel_desktop>/WebView2Loader.dll)

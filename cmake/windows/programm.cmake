# The Windows program: the shell on the Win32 host, with its version, icon,
# manifest and installer kind as resources.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" _ "${ORVEL_VERSION}")
set(ORVEL_VERSION_KOMMA "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
set(ORVEL_VERSION_PUNKT "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.0")
string(JSON ORVEL_FIRMA GET "${_k}" firma)
set(ORVEL_ICON "${PROJECT_SOURCE_DIR}/icons/icon.ico")
set(ORVEL_MANIFEST "${CMAKE_BINARY_DIR}/generated/programm.manifest")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programm.manifest.in ${ORVEL_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/programm.rc.in
               ${CMAKE_BINARY_DIR}/generated/programm.rc @ONLY)
set(ORVEL_PROGRAMM_RC ${CMAKE_BINARY_DIR}/generated/programm.rc CACHE INTERNAL "")

add_executable(orvel_desktop WIN32 main_win.cpp ${ORVEL_PROGRAMM_RC})
set_target_properties(orvel_desktop PROPERTIES OUTPUT_NAME "${ORVEL_PAKET_NAME}")
target_link_options(orvel_desktop PRIVATE -municode)
target_link_libraries(orvel_desktop PRIVATE orvel_shell orvel_host_win)

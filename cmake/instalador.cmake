# The Windows program as users get it, from this build's cambiolo.exe: a per-user
# installer made with NSIS (`--target instalador`) and a portable zip (`--target
# portable`), both named with the project's version and both built with the program.
# Given a code-signing certificate, the program, the installer and its uninstaller are
# signed with osslsigncode. The steps themselves are cmake/empaquetar_windows.cmake.
find_program(CAMBIOLO_MAKENSIS makensis REQUIRED)
set(CAMBIOLO_FIRMA_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file with the code-signing certificate, its chain and its key; empty: nothing is signed")
set(CAMBIOLO_FIRMA_CONTRASENA "" CACHE FILEPATH
    "File holding the PKCS#12 file's password (the password itself never enters the build)")
set(CAMBIOLO_FIRMA_SELLO "" CACHE STRING
    "Address of an RFC 3161 time-stamp server for the signatures; empty: not time-stamped")
set(CAMBIOLO_OSSLSIGNCODE "")
if(CAMBIOLO_FIRMA_PKCS12)
  find_program(CAMBIOLO_OSSLSIGNCODE_RUTA osslsigncode REQUIRED)
  set(CAMBIOLO_OSSLSIGNCODE ${CAMBIOLO_OSSLSIGNCODE_RUTA})
endif()

# What the tests take too: the program as shipped, the installer, the zip, its text, and
# the steps and their settings other than signing.
set(CAMBIOLO_ENVIADO ${CMAKE_BINARY_DIR}/paquete_windows/cambiolo.exe)
set(CAMBIOLO_INSTALADOR ${CMAKE_BINARY_DIR}/Cambiolo-${PROJECT_VERSION}-instalador.exe)
set(CAMBIOLO_PORTABLE ${CMAKE_BINARY_DIR}/Cambiolo-${PROJECT_VERSION}-portable.zip)
set(CAMBIOLO_EMPAQUETAR ${PROJECT_SOURCE_DIR}/cmake/empaquetar_windows.cmake)
set(CAMBIOLO_EMPAQUETAR_AJUSTES
    -DVERSION=${PROJECT_VERSION}
    -DMAKENSIS=${CAMBIOLO_MAKENSIS}
    -DNSI=${PROJECT_SOURCE_DIR}/recursos/windows/instalador.nsi
    -DICONO=${CAMBIOLO_CARPETA_ICONO}/Cambiolo.ico
    -DID_APLICACION=${CAMBIOLO_ID_APLICACION})
set(cambiolo_empaquetar ${CMAKE_COMMAND} ${CAMBIOLO_EMPAQUETAR_AJUSTES}
    -DOSSLSIGNCODE=${CAMBIOLO_OSSLSIGNCODE}
    -DFIRMA_PKCS12=${CAMBIOLO_FIRMA_PKCS12}
    -DFIRMA_CONTRASENA=${CAMBIOLO_FIRMA_CONTRASENA}
    -DFIRMA_SELLO=${CAMBIOLO_FIRMA_SELLO})
set(CAMBIOLO_LEAME ${CMAKE_BINARY_DIR}/paquete_windows/LEAME.txt)

# The short Spanish text beside the portable program, with Windows line ends.
configure_file(${PROJECT_SOURCE_DIR}/recursos/windows/LEAME.txt.in ${CAMBIOLO_LEAME} @ONLY
               NEWLINE_STYLE CRLF)

add_custom_command(
  OUTPUT ${CAMBIOLO_ENVIADO}
  COMMAND ${cambiolo_empaquetar} -DPASO=programa -DPROGRAMA=$<TARGET_FILE:cambiolo>
          -DDESTINO=${CAMBIOLO_ENVIADO} -P ${CAMBIOLO_EMPAQUETAR}
  DEPENDS cambiolo ${CAMBIOLO_EMPAQUETAR} ${CAMBIOLO_FIRMA_PKCS12}
  COMMENT "The program to ship")
add_custom_command(
  OUTPUT ${CAMBIOLO_INSTALADOR}
  COMMAND ${cambiolo_empaquetar} -DPASO=instalador -DPROGRAMA=${CAMBIOLO_ENVIADO}
          -DDESTINO=${CAMBIOLO_INSTALADOR} -P ${CAMBIOLO_EMPAQUETAR}
  DEPENDS ${CAMBIOLO_ENVIADO} ${CAMBIOLO_EMPAQUETAR} ${PROJECT_SOURCE_DIR}/recursos/windows/instalador.nsi
          ${PROJECT_SOURCE_DIR}/recursos/windows/acceso_directo.nsh
          ${CAMBIOLO_CARPETA_ICONO}/Cambiolo.ico
  COMMENT "Making Cambiolo-${PROJECT_VERSION}-instalador.exe")
add_custom_command(
  OUTPUT ${CAMBIOLO_PORTABLE}
  COMMAND ${cambiolo_empaquetar} -DPASO=portable -DPROGRAMA=${CAMBIOLO_ENVIADO}
          -DLEAME=${CAMBIOLO_LEAME} -DDESTINO=${CAMBIOLO_PORTABLE} -P ${CAMBIOLO_EMPAQUETAR}
  DEPENDS ${CAMBIOLO_ENVIADO} ${CAMBIOLO_LEAME} ${CAMBIOLO_EMPAQUETAR}
  COMMENT "Making Cambiolo-${PROJECT_VERSION}-portable.zip")
add_custom_target(instalador ALL DEPENDS ${CAMBIOLO_INSTALADOR})
add_dependencies(instalador icono_cambiolo)
add_custom_target(portable ALL DEPENDS ${CAMBIOLO_PORTABLE})

# cmake -DPASO=<step> ... -P empaquetar_windows.cmake: one step of making the Windows
# program's installer and zip (cmake/instalador.cmake runs them; the signing test runs
# them with a certificate of its own).
#   programa    PROGRAMA copied to DESTINO, signed there when FIRMA_PKCS12 is given
#   instalador  makensis on NSI with PROGRAMA, ICONO, ID_APLICACION, into DESTINO; with
#               FIRMA_PKCS12 the uninstaller and the installer signed as NSIS writes them
#   portable    PROGRAMA and LEAME in a folder "Cambiolo" of the zip DESTINO
#   firmar      ARCHIVO signed in place
# Signing takes FIRMA_PKCS12, FIRMA_CONTRASENA (a file with the password, read by
# osslsigncode itself, so the password is on no command line), FIRMA_SELLO (an RFC 3161
# server, optional) and OSSLSIGNCODE.
cmake_minimum_required(VERSION 3.25)

# Escribir(<file> <what> <command>...): runs the command, which writes <file>.nuevo, and
# puts that in the file's place only once the command has succeeded.
function(Escribir archivo que)
  file(REMOVE ${archivo}.nuevo)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    file(REMOVE ${archivo}.nuevo)
    message(FATAL_ERROR "${que} failed (${r})")
  endif()
  file(RENAME ${archivo}.nuevo ${archivo})
endfunction()

function(Firmar archivo)
  # Authenticode over SHA-256: Windows has deprecated SHA-1 signatures. osslsigncode
  # writes a new file, which replaces the old one once whole.
  set(orden ${OSSLSIGNCODE} sign -pkcs12 ${FIRMA_PKCS12} -n Cambiolo -h sha256)
  if(FIRMA_CONTRASENA)
    list(APPEND orden -readpass ${FIRMA_CONTRASENA})
  endif()
  if(FIRMA_SELLO)
    list(APPEND orden -ts ${FIRMA_SELLO})
  endif()
  Escribir(${archivo} osslsigncode ${orden} -in ${archivo} -out ${archivo}.nuevo)
endfunction()

if(FIRMA_PKCS12 AND NOT OSSLSIGNCODE)
  message(FATAL_ERROR "signing needs osslsigncode (OSSLSIGNCODE)")
endif()

if(PASO STREQUAL "programa")
  get_filename_component(carpeta ${DESTINO} DIRECTORY)
  file(MAKE_DIRECTORY ${carpeta})
  file(COPY_FILE ${PROGRAMA} ${DESTINO}.nuevo)
  if(FIRMA_PKCS12)
    Firmar(${DESTINO}.nuevo)
  endif()
  file(RENAME ${DESTINO}.nuevo ${DESTINO})

elseif(PASO STREQUAL "instalador")
  get_filename_component(carpeta_nsi ${NSI} DIRECTORY)
  set(orden ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
      -DVERSION=${VERSION} -DPROGRAMA=${PROGRAMA} -DICONO=${ICONO}
      -DID_APLICACION=${ID_APLICACION} -DSALIDA=${DESTINO}.nuevo)
  if(FIRMA_PKCS12)
    # NSIS runs this through the shell, with the file's name for "%1".
    set(firmar "\"${CMAKE_COMMAND}\" \"-DOSSLSIGNCODE=${OSSLSIGNCODE}\"")
    string(APPEND firmar " \"-DFIRMA_PKCS12=${FIRMA_PKCS12}\" \"-DFIRMA_CONTRASENA=${FIRMA_CONTRASENA}\"")
    string(APPEND firmar " \"-DFIRMA_SELLO=${FIRMA_SELLO}\" \"-DARCHIVO=%1\" -DPASO=firmar")
    string(APPEND firmar " -P \"${CMAKE_CURRENT_LIST_FILE}\"")
    list(APPEND orden "-DFIRMAR=${firmar}")
  endif()
  Escribir(${DESTINO} makensis ${orden} ${NSI})

elseif(PASO STREQUAL "portable")
  get_filename_component(trabajo ${DESTINO} DIRECTORY)
  set(trabajo ${trabajo}/portable.tmp)
  file(REMOVE_RECURSE ${trabajo})
  file(MAKE_DIRECTORY ${trabajo}/Cambiolo)
  file(COPY_FILE ${PROGRAMA} ${trabajo}/Cambiolo/cambiolo.exe)
  file(COPY_FILE ${LEAME} ${trabajo}/Cambiolo/LEAME.txt)
  Escribir(${DESTINO} "the zip" ${CMAKE_COMMAND} -E chdir ${trabajo}
           ${CMAKE_COMMAND} -E tar cf ${DESTINO}.nuevo --format=zip Cambiolo)
  file(REMOVE_RECURSE ${trabajo})

elseif(PASO STREQUAL "firmar")
  Firmar(${ARCHIVO})

else()
  message(FATAL_ERROR "unknown step \"${PASO}\"")
endif()

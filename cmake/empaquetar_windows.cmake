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

function(Firmar archivo)
  # Authenticode over SHA-256, the only digest Windows 10 and 11 accept for a new
  # signature. osslsigncode writes a new file; it replaces the old one only once whole.
  set(orden ${OSSLSIGNCODE} sign -pkcs12 ${FIRMA_PKCS12} -n Cambiolo -h sha256)
  if(FIRMA_CONTRASENA)
    list(APPEND orden -readpass ${FIRMA_CONTRASENA})
  endif()
  if(FIRMA_SELLO)
    list(APPEND orden -ts ${FIRMA_SELLO})
  endif()
  file(REMOVE ${archivo}.firmado)
  execute_process(COMMAND ${orden} -in ${archivo} -out ${archivo}.firmado
                  RESULT_VARIABLE r OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
  if(NOT r EQUAL 0)
    file(REMOVE ${archivo}.firmado)
    message(FATAL_ERROR "osslsigncode could not sign ${archivo}:\n${salida}")
  endif()
  file(RENAME ${archivo}.firmado ${archivo})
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
  file(REMOVE ${DESTINO}.nuevo)
  execute_process(COMMAND ${orden} ${NSI} RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    file(REMOVE ${DESTINO}.nuevo)
    message(FATAL_ERROR "makensis failed (${r})")
  endif()
  file(RENAME ${DESTINO}.nuevo ${DESTINO})

elseif(PASO STREQUAL "portable")
  get_filename_component(trabajo ${DESTINO} DIRECTORY)
  set(trabajo ${trabajo}/portable.tmp)
  file(REMOVE_RECURSE ${trabajo})
  file(MAKE_DIRECTORY ${trabajo}/Cambiolo)
  file(COPY_FILE ${PROGRAMA} ${trabajo}/Cambiolo/cambiolo.exe)
  file(COPY_FILE ${LEAME} ${trabajo}/Cambiolo/LEAME.txt)
  file(REMOVE ${DESTINO}.nuevo)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${DESTINO}.nuevo --format=zip Cambiolo
                  WORKING_DIRECTORY ${trabajo} RESULT_VARIABLE r)
  file(REMOVE_RECURSE ${trabajo})
  if(NOT r EQUAL 0)
    file(REMOVE ${DESTINO}.nuevo)
    message(FATAL_ERROR "the zip could not be made (${r})")
  endif()
  file(RENAME ${DESTINO}.nuevo ${DESTINO})

elseif(PASO STREQUAL "firmar")
  Firmar(${ARCHIVO})

else()
  message(FATAL_ERROR "unknown step \"${PASO}\"")
endif()

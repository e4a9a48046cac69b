# The Debian package, made by CPack from this build: `cmake --build --preset release
# --target package`.
# Everything installed goes into one package under /usr; the libraries it needs come
# from the program file (dpkg-shlibdeps), the event sound from the desktop's theme.
set(CAMBIOLO_MANTENEDOR "korvex <cambiolo@korvex.invalid>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cambiolo)
set(CPACK_PACKAGE_VENDOR korvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CAMBIOLO_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcanberra and ALSA's library are loaded by name when the first sound plays, so
# dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0, libasound2, sound-theme-freedesktop")
# The toolkit's own texts in Spanish, and ALSA through PulseAudio or PipeWire.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libasound2-plugins")
# The synopsis; CPack puts it on the first line, before the long description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watches the US dollar quote and records every change")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Cambiolo reads the buying and selling prices of the US dollar from an
exchange-rate page over HTTPS once a minute (or every 2 to 60 minutes) and
shows them in a small window and in the desktop's tray. Every change is
written to a dated journal kept across restarts, with a sound and a desktop
notification; a history window charts both prices from that journal.
.
`cambiolo --estado` prints the last confirmed prices for status bars
(waybar, polybar, i3blocks), as text or JSON.")

# What Debian asks of every package beside the program: the licence and the changes.
string(REPLACE "-" "~" CAMBIOLO_VERSION_PAQUETE "${PROJECT_VERSION}")
set(CAMBIOLO_VERSION_PAQUETE "${CAMBIOLO_VERSION_PAQUETE}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(cambios ${CMAKE_BINARY_DIR}/paquete/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/recursos/linux/debian/changelog.in ${cambios} @ONLY)
execute_process(COMMAND gzip -9n -c ${cambios} OUTPUT_FILE ${cambios}.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/recursos/linux/debian/copyright ${cambios}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cambiolo COMPONENT documentacion)

include(CPack)

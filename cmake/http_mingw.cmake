# What the page fetch needs in the Windows build: OpenSSL built for mingw-w64 by
# scripts/openssl_mingw.sh, and the build machine's Boost headers (Asio and Beast are
# headers only and serve both systems).

# OPENSSL_ROOT_DIR names the build (scripts/pruebas_windows.sh passes it); without it,
# the newest one in the user's cache.
if(NOT OPENSSL_ROOT_DIR)
  if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_cache "$ENV{XDG_CACHE_HOME}")
  else()
    set(_cache "$ENV{HOME}/.cache")
  endif()
  file(GLOB _hechas "${_cache}/cambiolo/openssl-mingw64-*/.completo")
  list(SORT _hechas COMPARE NATURAL ORDER DESCENDING)
  list(GET _hechas 0 _hecha)
  if(_hecha)
    get_filename_component(_carpeta "${_hecha}" DIRECTORY)
    set(OPENSSL_ROOT_DIR "${_carpeta}" CACHE PATH "OpenSSL built for mingw-w64")
  endif()
endif()
if(NOT EXISTS "${OPENSSL_ROOT_DIR}/.completo")
  message(FATAL_ERROR "No OpenSSL for mingw-w64 (OPENSSL_ROOT_DIR=\"${OPENSSL_ROOT_DIR}\"): "
                      "run scripts/openssl_mingw.sh, or configure with CAMBIOLO_HTTP=OFF")
endif()
# The toolchain looks for libraries under the compiler's own root only; the cache is
# one more root.
list(APPEND CMAKE_FIND_ROOT_PATH "${OPENSSL_ROOT_DIR}")
set(OPENSSL_USE_STATIC_LIBS TRUE)
find_package(OpenSSL REQUIRED)
# A static libcrypto calls into Winsock, the certificate store and the registry.
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY
             INTERFACE_LINK_LIBRARIES ws2_32 crypt32 user32 advapi32)

# Boost through a folder that holds only boost/: /usr/include itself would put the
# build machine's C library headers before mingw-w64's.
set(_boost "${CMAKE_BINARY_DIR}/boost-solo")
file(MAKE_DIRECTORY "${_boost}")
if(NOT EXISTS "${_boost}/boost")
  file(CREATE_LINK /usr/include/boost "${_boost}/boost" SYMBOLIC)
endif()
if(NOT EXISTS "${_boost}/boost/version.hpp")
  message(FATAL_ERROR "No Boost headers in /usr/include/boost (package libboost-dev)")
endif()
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_boost}")

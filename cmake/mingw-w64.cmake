# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant,
# which std::thread and std::mutex need); the programs run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread linked in, so a program runs without the compiler's
# DLLs beside it (a Windows machine has none of them).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run through Wine. Its 64-bit loader is not on PATH in Debian's wine64
# package; WINE64 picks another one.
if(DEFINED ENV{WINE64})
  set(_wine "$ENV{WINE64}")
else()
  find_program(_wine NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT _wine)
    find_program(_wine NAMES wine64 wine)
  endif()
endif()
if(_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_wine}")
endif()

# Cross build for Windows x64 with the MinGW-w64 compilers (Debian package
# g++-mingw-w64-x86-64). Used by the "windows" preset:
#   cmake --preset windows && cmake --build --preset windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RIG_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Prefix of the MinGW-w64 tools")
set(CMAKE_C_COMPILER ${RIG_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${RIG_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${RIG_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RIG_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)


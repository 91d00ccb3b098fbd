# Cross build for Linux arm64 with Debian's cross compilers
# (g++-aarch64-linux-gnu). Used by the "arm64" preset:
#   cmake --preset arm64 && cmake --build --preset arm64
# The arm64 libraries of the multiarch system (dpkg --add-architecture arm64)
# sit in /usr/lib/aarch64-linux-gnu; programs built here run with
# `qemu-aarch64 -L /`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(RIG_AARCH64_PREFIX aarch64-linux-gnu CACHE STRING "Prefix of the arm64 cross tools")
set(CMAKE_C_COMPILER ${RIG_AARCH64_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${RIG_AARCH64_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${RIG_AARCH64_PREFIX} /usr/lib/${RIG_AARCH64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

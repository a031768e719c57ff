# Cross build for aarch64-linux-gnu with Debian's cross compiler and the target's
# multiarch libraries (/usr/lib/aarch64-linux-gnu, installed as <package>:arm64).
# Programs built here (tests) run under qemu-user with the target's own
# multiarch loader and libraries (libc6, libstdc++6 of the target arch in
# /lib/aarch64-linux-gnu). Not "-L /usr/aarch64-linux-gnu": that older cross libc is then
# mixed with the newer multiarch one the loader finds through ld.so.cache, and
# the first thread a program starts never runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# Debian multiarch has no sysroot: the compiler searches /usr/include/aarch64-linux-gnu
# and /usr/lib/aarch64-linux-gnu itself. Libraries and CMake package files are taken
# only from the target's directories, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Cross build for arm-linux-gnueabihf with Debian's cross compiler and the target's
# multiarch libraries (/usr/lib/arm-linux-gnueabihf, installed as <package>:armhf).
# Programs built here (tests) run under qemu-user with the target's own
# multiarch loader and libraries (libc6, libstdc++6 of the target arch in
# /lib/arm-linux-gnueabihf). Not "-L /usr/arm-linux-gnueabihf": that older cross libc is then
# mixed with the newer multiarch one the loader finds through ld.so.cache, and
# the first thread a program starts never runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

# Debian multiarch has no sysroot: the compiler searches /usr/include/arm-linux-gnueabihf
# and /usr/lib/arm-linux-gnueabihf itself. Libraries and CMake package files are taken
# only from the target's directories, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Cross build for ${CROSS_TRIPLE} with Debian's cross compiler and the target's
# multiarch libraries (/usr/lib/${CROSS_TRIPLE}, installed as <package>:<arch>).
# Included by the per-target toolchain files, which set CROSS_TRIPLE,
# CROSS_PROCESSOR and CROSS_QEMU.
# Programs built here (tests) run under qemu-user with the target's own
# multiarch loader and libraries (libc6, libstdc++6 of the target arch in
# /lib/${CROSS_TRIPLE}). Not "-L /usr/${CROSS_TRIPLE}": that older cross libc is then
# mixed with the newer multiarch one the loader finds through ld.so.cache, and
# the first thread a program starts never runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLE})
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU})

# Debian multiarch has no sysroot: the compiler searches /usr/include/${CROSS_TRIPLE}
# and /usr/lib/${CROSS_TRIPLE} itself. Libraries and CMake package files are taken
# only from the target's directories, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

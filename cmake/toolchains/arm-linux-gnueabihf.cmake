# Cross build for arm-linux-gnueabihf (armhf): Debian's cross compiler, the armhf
# multiarch libraries, tests under qemu-arm.
set(CROSS_TRIPLE arm-linux-gnueabihf)
set(CROSS_PROCESSOR arm)
set(CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
# 64-bit file offsets, as Android's 32-bit C library offers them: packages and
# settings files past 2 GiB stay readable (stat, lseek, pread, mmap).
set(CMAKE_C_FLAGS_INIT -D_FILE_OFFSET_BITS=64)
set(CMAKE_CXX_FLAGS_INIT -D_FILE_OFFSET_BITS=64)

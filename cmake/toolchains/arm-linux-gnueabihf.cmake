# Cross build for arm-linux-gnueabihf (armhf): Debian's cross compiler, the armhf
# multiarch libraries, tests under qemu-arm.
set(CROSS_TRIPLE arm-linux-gnueabihf)
set(CROSS_PROCESSOR arm)
set(CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)

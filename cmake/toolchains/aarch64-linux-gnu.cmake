# Cross build for aarch64-linux-gnu (arm64): Debian's cross compiler, the arm64
# multiarch libraries, tests under qemu-aarch64.
set(CROSS_TRIPLE aarch64-linux-gnu)
set(CROSS_PROCESSOR aarch64)
set(CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)

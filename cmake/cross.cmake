# What only a cross build for the phones' processors (arm64, 32-bit ARM;
# cmake/toolchains/*.cmake) adds to the device configuration it builds: the
# target's binutils and Android ABI for the product checks of libgame.so
# (tests/device/product.cmake). Test programs run under qemu-user through the
# toolchain's CMAKE_CROSSCOMPILING_EMULATOR.
get_filename_component(cross_bin ${CMAKE_CXX_COMPILER} DIRECTORY)
find_program(CROSS_READELF ${CMAKE_LIBRARY_ARCHITECTURE}-readelf HINTS ${cross_bin} REQUIRED)
find_program(CROSS_NM ${CMAKE_LIBRARY_ARCHITECTURE}-nm HINTS ${cross_bin} REQUIRED)
set(PRODUCT_READELF ${CROSS_READELF})
set(PRODUCT_NM ${CROSS_NM})
if(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  set(PRODUCT_ABI arm64-v8a)
else()
  set(PRODUCT_ABI armeabi-v7a)
endif()
set(PRODUCT_LABELS cross)

# Cross builds for the phones' processors (arm64, 32-bit ARM): the engine's
# core, the game and libgame.so (with the OpenGL ES 2.0 renderer), and every
# test program whose sources include nothing of SDL, run under qemu-user through
# the toolchain's CMAKE_CROSSCOMPILING_EMULATOR (cmake/toolchains/*.cmake). Included by the
# top-level CMakeLists.txt after the core modules when cross compiling.

# The ARM builds' warnings (DEVICE_WARNINGS, cmake/device_library.cmake).
set(CROSS_WARNINGS ${DEVICE_WARNINGS})
foreach(m ${ENGINE_CORE_MODULES})
  target_compile_options(${m} PRIVATE ${CROSS_WARNINGS})
endforeach()

# Assets: generated here by the host's generator, as in the native build.
set(ASSETS_DIR ${CMAKE_BINARY_DIR}/Resources)
file(GLOB_RECURSE ASSET_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assets/*.py)
add_custom_command(OUTPUT ${ASSETS_DIR}/manifest.txt
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/assets/generate.py --out ${ASSETS_DIR}
  DEPENDS ${ASSET_TOOL_SOURCES} COMMENT "Generating game assets")
add_custom_target(assets ALL DEPENDS ${ASSETS_DIR}/manifest.txt)

include(${CMAKE_SOURCE_DIR}/cmake/host_common.cmake)
target_compile_options(engine_host_common PRIVATE ${CROSS_WARNINGS})

# The recorders of tests and hosts (on the engine's observer hooks).
engine_module(recorders engine/recorders PUBLIC engine_base PRIVATE engine_director engine_jni)
target_compile_options(engine_recorders PRIVATE ${CROSS_WARNINGS})

# As in the native build: gamecode for our programs (with the hosts' GameHost
# compiled into each), libgame.so from the game's objects on the core alone.
file(GLOB GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/*.cpp)
list(REMOVE_ITEM GAME_SOURCES ${CMAKE_SOURCE_DIR}/Classes/GameHost.cpp)
add_library(gamecode OBJECT ${GAME_SOURCES})
target_include_directories(gamecode PUBLIC ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(gamecode PUBLIC engine_core engine_device engine_host_common engine_recorders)
target_sources(gamecode INTERFACE ${CMAKE_SOURCE_DIR}/Classes/GameHost.cpp)
target_compile_options(gamecode PRIVATE ${CROSS_WARNINGS})

# The device library as the native build makes it: the game on the core and
# the OpenGL ES 2.0 renderer, every symbol resolved at link time.
engine_module(render_gles engine/render/gles PUBLIC engine_render PkgConfig::GLES)
target_compile_options(engine_render_gles PRIVATE ${CROSS_WARNINGS})
engine_module(device engine/device PUBLIC engine_jni engine_director
              PRIVATE engine_base engine_input engine_render engine_render_gles PkgConfig::GLES)
target_compile_options(engine_device PRIVATE ${CROSS_WARNINGS})
file(GLOB JNI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jni/*.cpp)
add_library(game SHARED ${JNI_SOURCES} $<TARGET_OBJECTS:gamecode>)
target_include_directories(game PRIVATE ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(game PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,engine_device> engine_core engine_render_gles)
device_library(game)
target_compile_options(game PRIVATE ${CROSS_WARNINGS})

# ---------------------------------------------------------------- tests
enable_testing()
find_package(GTest REQUIRED)

# The ARM libgame.so read as a phone's loader would (tests/device/check_product.sh),
# with the target's binutils: no SDL, no host or test machinery, and GL's libraries.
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
include(${CMAKE_SOURCE_DIR}/tests/device/product.cmake)

set(SDL_FREE_TEST_LABEL cross)
include(${CMAKE_SOURCE_DIR}/cmake/sdl_free_tests.cmake)

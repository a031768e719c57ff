# Cross builds for the phones' processors (arm64, 32-bit ARM): the engine's
# core, the game and libgame.so (with the OpenGL ES 2.0 renderer), and every
# test program whose sources include nothing of SDL, run under qemu-user through
# the toolchain's CMAKE_CROSSCOMPILING_EMULATOR (cmake/toolchains/*.cmake). Included by the
# top-level CMakeLists.txt after the core modules when cross compiling.

# The warnings that find what only ARM shows: char signedness and 32-bit
# size_t/long arithmetic (sign and conversion), alignment of casted pointers.
# Errors, so that the ARM builds stay warning-free.
set(CROSS_WARNINGS -Wsign-compare -Wcast-align=strict -Werror)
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

# The hosts' SDL-free part (the dump's JSON writer and shared host code), which
# the game's dump fields are written with.
set(HOST_COMMON_ROOT ${ENGINE_INCLUDE_ROOTS}/host_common)
file(REMOVE_RECURSE ${HOST_COMMON_ROOT})
file(MAKE_DIRECTORY ${HOST_COMMON_ROOT}/engine/host)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine/host/Host.h ${HOST_COMMON_ROOT}/engine/host/Host.h SYMBOLIC)
add_library(engine_host_common STATIC ${CMAKE_SOURCE_DIR}/engine/host/HostCommon.cpp)
target_include_directories(engine_host_common PUBLIC ${HOST_COMMON_ROOT})
target_link_libraries(engine_host_common PUBLIC engine_base PRIVATE engine_director engine_scene engine_audio engine_jni)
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
target_link_libraries(gamecode PUBLIC engine_core engine_host_common engine_recorders)
target_sources(gamecode INTERFACE ${CMAKE_SOURCE_DIR}/Classes/GameHost.cpp)
target_compile_options(gamecode PRIVATE ${CROSS_WARNINGS})

# The device library as the native build makes it: the game on the core and
# the OpenGL ES 2.0 renderer, every symbol resolved at link time.
engine_module(render_gles engine/render/gles PUBLIC engine_render PkgConfig::GLES)
target_compile_options(engine_render_gles PRIVATE ${CROSS_WARNINGS})
file(GLOB JNI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/jni/*.cpp)
add_library(game SHARED ${JNI_SOURCES} $<TARGET_OBJECTS:gamecode>)
target_include_directories(game PRIVATE ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(game PRIVATE engine_core engine_render_gles)
target_link_options(game PRIVATE -Wl,--no-undefined)
target_compile_options(game PRIVATE ${CROSS_WARNINGS})

# ---------------------------------------------------------------- tests
enable_testing()
find_package(GTest REQUIRED)

# The ARM libgame.so read as a phone's loader would (tests/device/check_product.sh),
# with the target's binutils: no SDL, no host or test machinery, and GL's libraries.
get_filename_component(cross_bin ${CMAKE_CXX_COMPILER} DIRECTORY)
find_program(CROSS_READELF ${CMAKE_LIBRARY_ARCHITECTURE}-readelf HINTS ${cross_bin} REQUIRED)
find_program(CROSS_NM ${CMAKE_LIBRARY_ARCHITECTURE}-nm HINTS ${cross_bin} REQUIRED)
add_test(NAME product_library
  COMMAND env READELF=${CROSS_READELF} NM=${CROSS_NM} ${CMAKE_SOURCE_DIR}/tests/device/check_product.sh
          $<TARGET_FILE:game> libEGL.so.1 libGLESv2.so.2)
set_tests_properties(product_library PROPERTIES TIMEOUT 60 LABELS cross)

# Test sources that include SDL (drawing through the software renderer, the
# SDL hosts and mixer) cannot be built here; they are listed at configure time.
function(cross_sdl_free out)
  set(kept "")
  set(left "")
  foreach(src ${ARGN})
    file(STRINGS ${src} sdl_lines REGEX "^#include [<\"](SDL|engine/render/sdl/|engine/audio/sdl/)")
    if(sdl_lines)
      get_filename_component(leaf ${src} NAME)
      list(APPEND left ${leaf})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  if(left)
    message(STATUS "cross: left out (they include SDL): ${left}")
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(cross_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE gamecode engine_core GTest::gtest PkgConfig::LIBZIP)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}" TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${name} assets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS cross)
endfunction()

file(GLOB src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/engine/*.cpp)
cross_sdl_free(src ${src})
cross_test(engine_tests TIMEOUT 600 SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)

file(GLOB src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/*.cpp)
cross_sdl_free(src ${src})
cross_test(game_tests TIMEOUT 900 SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
           ${CMAKE_SOURCE_DIR}/tests/support/GameHarness.cpp)

# Memory, stored progress and bad touches (the renderer extremes draw through
# SDL and stay out); the callback hand-over in a program of its own, as in the
# native build (it counts the launches of its process).
set(src ${CMAKE_SOURCE_DIR}/tests/stress/test_memory.cpp ${CMAKE_SOURCE_DIR}/tests/stress/test_stored_progress.cpp
        ${CMAKE_SOURCE_DIR}/tests/stress/test_bad_touches.cpp ${CMAKE_SOURCE_DIR}/tests/stress/test_renderer_extremes.cpp)
cross_sdl_free(src ${src})
cross_test(stress_tests TIMEOUT 900 SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
           ${CMAKE_SOURCE_DIR}/tests/support/GameHarness.cpp)
# As in the native build: glibc's per-thread cache off for the live heap figures.
set_tests_properties(stress_tests PROPERTIES ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.tcache_count=0")
cross_test(stress_handover TIMEOUT 600 SOURCES ${CMAKE_SOURCE_DIR}/tests/stress/test_handover.cpp
           ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp ${CMAKE_SOURCE_DIR}/tests/support/GameHarness.cpp)

# A short seeded random play on the null renderer.
add_executable(stress_runner ${CMAKE_SOURCE_DIR}/tests/stress/stress_runner.cpp ${CMAKE_SOURCE_DIR}/tests/support/GameHarness.cpp)
target_link_libraries(stress_runner PRIVATE gamecode engine_core GTest::gtest PkgConfig::LIBZIP)
target_include_directories(stress_runner PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(stress_runner PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}" STRESS_NO_SDL)
add_dependencies(stress_runner assets)
add_test(NAME stress_random_play COMMAND stress_runner --seed 18 --events 1500)
set_tests_properties(stress_random_play PROPERTIES TIMEOUT 600 LABELS cross)

# Every test program whose sources include nothing of SDL, for the device
# configuration (-DGAME_DEVICE=ON), which has no SDL: the clang + libc++ stage
# and the ARM cross builds (run under qemu-user).
# SDL_FREE_TEST_LABEL labels them (cross, device).
# Test sources that include SDL (drawing through the software renderer, the
# SDL hosts and mixer) are left out; they are listed at configure time.
function(sdl_free_sources out)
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
    message(STATUS "${SDL_FREE_TEST_LABEL}: left out (they include SDL): ${left}")
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# sdl_free_test(NAME [HARNESS] TIMEOUT S SOURCES ...): on test_main (its
# sources as test_unit_code), and with HARNESS on the game harness.
function(sdl_free_test name)
  cmake_parse_arguments(T "HARNESS" "TIMEOUT" "SOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE test_main test_unit_code gamecode gamehost engine_core GTest::gtest PkgConfig::LIBZIP)
  if(T_HARNESS)
    target_link_libraries(${name} PRIVATE game_harness)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}" TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${name} assets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${SDL_FREE_TEST_LABEL})
endfunction()

file(GLOB src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/engine/*.cpp)
sdl_free_sources(src ${src})
sdl_free_test(engine_tests TIMEOUT 600 SOURCES ${src})

file(GLOB src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/*.cpp)
sdl_free_sources(src ${src})
sdl_free_test(game_tests HARNESS TIMEOUT 900 SOURCES ${src})

# Memory, stored progress and bad touches (the renderer extremes draw through
# SDL and stay out); the callback hand-over in a program of its own, as in the
# native build (it counts the launches of its process).
set(src ${CMAKE_SOURCE_DIR}/tests/stress/test_memory.cpp ${CMAKE_SOURCE_DIR}/tests/stress/test_stored_progress.cpp
        ${CMAKE_SOURCE_DIR}/tests/stress/test_bad_touches.cpp ${CMAKE_SOURCE_DIR}/tests/stress/test_renderer_extremes.cpp)
sdl_free_sources(src ${src})
sdl_free_test(stress_tests HARNESS TIMEOUT 900 SOURCES ${src})
# As in the native build: glibc's per-thread cache off for the live heap figures.
set_tests_properties(stress_tests PROPERTIES ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.tcache_count=0")
sdl_free_test(stress_handover HARNESS TIMEOUT 600 SOURCES ${CMAKE_SOURCE_DIR}/tests/stress/test_handover.cpp)

# A short seeded random play on the null renderer.
add_executable(stress_runner ${CMAKE_SOURCE_DIR}/tests/stress/stress_runner.cpp)
target_link_libraries(stress_runner PRIVATE game_harness gamecode gamehost engine_core GTest::gtest PkgConfig::LIBZIP)
target_include_directories(stress_runner PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(stress_runner PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}" STRESS_NO_SDL)
add_dependencies(stress_runner assets)
add_test(NAME stress_random_play COMMAND stress_runner --seed 18 --events 1500)
set_tests_properties(stress_random_play PROPERTIES TIMEOUT 600 LABELS ${SDL_FREE_TEST_LABEL})

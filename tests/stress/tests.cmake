# The game under load, faults and bad input: seeded random play with the
# game's invariants checked after every frame (stress_runner), memory over many
# level cycles and stored progress on bad disks (stress_tests), Java callbacks
# handed over between threads (stress_handover_tests) and valgrind.
set(STRESS_DIR ${CMAKE_CURRENT_LIST_DIR})

# A program on the game harness (the whole game in process, generated assets).
function(stress_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE game_harness gamecode gamehost engine GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}")
  add_dependencies(${name} assets)
endfunction()

stress_program(stress_runner ${STRESS_DIR}/stress_runner.cpp)
target_link_libraries(stress_runner PRIVATE PkgConfig::LIBZIP)  # makes the package it plays from

# 20,000 events under the sanitizers (ASan reports and leaks end the run);
# the plain build plays a shorter, different seed so both stay quick.
if(SANITIZE)
  add_test(NAME stress_random_play COMMAND stress_runner --seed 20261223 --events 20000)
  set_tests_properties(stress_random_play PROPERTIES TIMEOUT 600)
else()
  add_test(NAME stress_random_play COMMAND stress_runner --seed 7 --events 5000)
  set_tests_properties(stress_random_play PROPERTIES TIMEOUT 300)
endif()

# The same play drawn through the SDL software renderer (every 20th frame), so
# the drawing of stretched, squeezed and odd scenes runs under the sanitizers.
if(SANITIZE)
  add_test(NAME stress_random_play_drawn COMMAND stress_runner --sdl --seed 611 --events 2500)
else()
  add_test(NAME stress_random_play_drawn COMMAND stress_runner --sdl --seed 620 --events 2000)
endif()
set_tests_properties(stress_random_play_drawn PROPERTIES TIMEOUT 300)

# The checker itself: each broken invariant, injected half-way, must end the
# run with the seed, the event index and what broke.
if(NOT SANITIZE AND NOT TSAN)
  foreach(fault score hints stack panel label settings launch)
    add_test(NAME stress_catches_${fault} COMMAND stress_runner --seed 3 --events 600 --inject ${fault})
  endforeach()
  set_tests_properties(stress_catches_score PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: score changed by 3")
  set_tests_properties(stress_catches_hints PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: hint_global is -1")
  set_tests_properties(stress_catches_stack PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: director stack holds 4 scenes")
  set_tests_properties(stress_catches_panel PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: level 3 shows 15 panel pictures")
  set_tests_properties(stress_catches_label PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: level 3 shows score")
  set_tests_properties(stress_catches_settings PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: stored settings unreadable: .*corrupt")
  set_tests_properties(stress_catches_launch PROPERTIES PASS_REGULAR_EXPRESSION "FAILED at event 300 of seed 3: launched with score -?[0-9]+ from stored a=")
endif()

# Memory, the renderer under stretched scenes, stored progress and bad touches.
stress_program(stress_tests ${STRESS_DIR}/test_memory.cpp ${STRESS_DIR}/test_renderer_extremes.cpp
               ${STRESS_DIR}/test_stored_progress.cpp ${STRESS_DIR}/test_bad_touches.cpp)
target_link_libraries(stress_tests PRIVATE test_main test_unit_code)
add_test(NAME stress_tests COMMAND stress_tests)
# glibc's per-thread cache keeps freed blocks that malloc's figures count as in
# use (up to 20 KB more after the first rounds on 32-bit ARM): off, so that the
# live heap of the memory test is the game's alone.
set_tests_properties(stress_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.tcache_count=0")

# The program under valgrind memcheck (plain build only: valgrind and the
# sanitizers do not mix).
if(TARGET hidden-objects AND NOT SANITIZE AND NOT TSAN)
  add_test(NAME stress_valgrind_smoke
           COMMAND ${STRESS_DIR}/valgrind_smoke.sh $<TARGET_FILE:hidden-objects> ${ASSETS_DIR})
  set_tests_properties(stress_valgrind_smoke PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  add_test(NAME stress_valgrind_renderer
           COMMAND ${STRESS_DIR}/valgrind_renderer.sh $<TARGET_FILE:stress_tests> $<TARGET_FILE:hidden-objects> ${ASSETS_DIR})
  set_tests_properties(stress_valgrind_renderer PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()

# Java callbacks from a second thread handed over to the engine thread; the
# ThreadSanitizer build (-DTSAN=ON) needs only this target.
stress_program(stress_handover_tests ${STRESS_DIR}/test_handover.cpp)
target_link_libraries(stress_handover_tests PRIVATE test_main test_unit_code)
add_test(NAME stress_handover COMMAND stress_handover_tests)
set_tests_properties(stress_handover PROPERTIES TIMEOUT 300)

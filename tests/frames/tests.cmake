# Frames on demand checked on the game's pictures (tests/frames/frames_check.cpp):
# seeded random play whose left-out frames must show the last drawn picture,
# and each screen's picture after a wait the same on demand as every frame.
if(TARGET engine_render_sdl)
  add_executable(frames_check ${CMAKE_CURRENT_LIST_DIR}/frames_check.cpp)
  target_link_libraries(frames_check PRIVATE game_harness gamecode gamehost engine GTest::gtest)
  target_include_directories(frames_check PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(frames_check PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}")
  add_dependencies(frames_check assets)
  add_test(NAME frames_on_demand COMMAND frames_check --seed 25 --events 300)
  set_tests_properties(frames_on_demand PROPERTIES TIMEOUT 600)
  # The check itself: an engine that always says "only after input" must fail it.
  add_test(NAME frames_catches_never COMMAND frames_check --seed 25 --events 300 --inject never)
  set_tests_properties(frames_catches_never PROPERTIES
                       PASS_REGULAR_EXPRESSION "FAILED at event [0-9]+ of seed 25: frame [0-9]+ was left out \\(the engine said only after input")
endif()

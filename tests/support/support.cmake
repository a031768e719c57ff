# Test support, compiled once per tree and linked by every test program that
# needs it: the shared test entry (test_main) and the game scenario harness
# (game_harness: the whole game in process on the generated assets). Object
# libraries, so each program takes every object whole, as if it were its own
# source.
# The unit and scenario test programs' own sources at -Og (test_unit_code):
# the engine and the game they test keep the build's optimisation, and a test
# unit, mostly GoogleTest's macros, compiles in a third of its -O2 time. Not
# for programs whose own code does the heavy work (the GL tests' picture
# comparisons, the random-play runners).
add_library(test_unit_code INTERFACE)
if(NOT CMAKE_BUILD_TYPE STREQUAL Debug)
  target_compile_options(test_unit_code INTERFACE -Og)
endif()

add_library(test_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
target_include_directories(test_main PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(test_main PUBLIC engine_base GTest::gtest)

add_library(game_harness OBJECT ${CMAKE_CURRENT_LIST_DIR}/GameHarness.cpp)
target_include_directories(game_harness PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(game_harness PUBLIC gamehost GTest::gtest)
target_compile_definitions(game_harness PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}")
add_dependencies(game_harness assets)

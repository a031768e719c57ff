# The game scenario fixture goes into the game test binary.
if(TARGET game_tests)
  target_sources(game_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/GameHarness.cpp)
endif()

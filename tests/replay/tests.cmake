# A session recorded through the device's natives and replayed by the headless
# host: the same final dump, and a fault planted in the game met at the same
# frame in both (tests/replay/session_tool.cpp, check_replay.sh).
if(TARGET hidden-objects AND NOT TSAN AND NOT FUZZ)
  add_executable(session_tool ${CMAKE_CURRENT_LIST_DIR}/session_tool.cpp)
  target_link_libraries(session_tool PRIVATE gamecode gamehost engine)
  target_include_directories(session_tool PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(session_tool PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}")
  add_dependencies(session_tool assets)
  add_test(NAME session_replay
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_replay.sh roundtrip $<TARGET_FILE:session_tool> $<TARGET_FILE:hidden-objects>
            ${ASSETS_DIR})
  add_test(NAME session_replay_fault
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_replay.sh fault $<TARGET_FILE:session_tool> $<TARGET_FILE:hidden-objects>
            ${ASSETS_DIR})
  set_tests_properties(session_replay session_replay_fault PROPERTIES TIMEOUT 240)
endif()

# The level's fields of the headless dump, read through the real program.
if(TARGET hidden-objects)
  add_test(NAME level_dump_headless
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_level_dump.py
            $<TARGET_FILE:hidden-objects> ${ASSETS_DIR})
  set_tests_properties(level_dump_headless PROPERTIES TIMEOUT 120)
endif()
if(TARGET hidden-objects)
  add_test(NAME level_playthrough_headless
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_playthrough.py
            $<TARGET_FILE:hidden-objects> ${ASSETS_DIR})
  set_tests_properties(level_playthrough_headless PROPERTIES TIMEOUT 300)
endif()

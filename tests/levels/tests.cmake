# The level's fields of the headless dump, and a play-through, read through
# the real program.
if(TARGET hidden-objects)
  set(program_and_assets $<TARGET_FILE:hidden-objects> ${ASSETS_DIR})
  add_test(NAME level_dump_headless
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_level_dump.py ${program_and_assets})
  add_test(NAME level_playthrough_headless
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_playthrough.py ${program_and_assets})
  set_tests_properties(level_dump_headless PROPERTIES TIMEOUT 120)
  set_tests_properties(level_playthrough_headless PROPERTIES TIMEOUT 300)
endif()

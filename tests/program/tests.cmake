# The hidden-objects program, played headless through a script.
if(TARGET hidden-objects)
  add_test(NAME program_headless
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/program/check_program.py
            $<TARGET_FILE:hidden-objects> ${ASSETS_DIR})
  set_tests_properties(program_headless PROPERTIES TIMEOUT 120)
endif()

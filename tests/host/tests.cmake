# The headless host driven by scripts, against a tiny engine-only application.
add_executable(host_test_app ${CMAKE_CURRENT_LIST_DIR}/HostTestApp.cpp)
target_link_libraries(host_test_app PRIVATE engine)
foreach(group Script Conversation Desktop DesktopWindow)
  add_test(NAME host_${group}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/host_tests.py $<TARGET_FILE:host_test_app> ${group})
endforeach()

# The game program's window under Xvfb against its own headless picture.
if(TARGET hidden-objects)
  add_test(NAME host_GameWindow
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/host_tests.py $<TARGET_FILE:host_test_app> GameWindow)
  set_tests_properties(host_GameWindow PROPERTIES TIMEOUT 180
                       ENVIRONMENT "HIDDEN_OBJECTS=$<TARGET_FILE:hidden-objects>;HIDDEN_OBJECTS_ASSETS=${ASSETS_DIR}")
endif()

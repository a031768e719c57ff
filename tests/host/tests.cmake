# The headless host driven by scripts, against a tiny engine-only application.
add_executable(host_test_app ${CMAKE_CURRENT_LIST_DIR}/HostTestApp.cpp)
target_link_libraries(host_test_app PRIVATE engine)
foreach(group Script Conversation Desktop DesktopWindow)
  add_test(NAME host_${group}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/host_tests.py $<TARGET_FILE:host_test_app> ${group})
endforeach()

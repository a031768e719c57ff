# The layer order is enforced by the include roots (see the engine section of
# CMakeLists.txt); this test keeps it so: for every engine module it
# preprocesses an include of every other module's header and of a game header
# with exactly the module's include path. Cheap, and about the build, not the
# code, so the sanitizer builds skip it.
if(NOT SANITIZE AND NOT TSAN)
  foreach(module ${ENGINE_MODULES})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers/${module}.includes
         CONTENT "$<JOIN:$<TARGET_PROPERTY:${module},INCLUDE_DIRECTORIES>,\n>\n")
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers/${module}.links
         CONTENT "$<JOIN:$<TARGET_PROPERTY:${module},LINK_LIBRARIES>,\n>\n")
  endforeach()
  add_test(NAME engine_layers
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_layers.py
                   ${CMAKE_CXX_COMPILER} ${CMAKE_BINARY_DIR}/layers ${ENGINE_INCLUDE_ROOTS} ${CMAKE_SOURCE_DIR})
  set_tests_properties(engine_layers PROPERTIES TIMEOUT 120)
endif()

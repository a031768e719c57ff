# The engine's singletons at exit (engine/README.md, "Lifetimes"): a layer
# released by an exit handler after every function-local static has gone.
# The sanitizers watch it in their build, valgrind memcheck in the plain one.
add_executable(lifetime_exit_order ${CMAKE_CURRENT_LIST_DIR}/exit_order.cpp)
target_link_libraries(lifetime_exit_order PRIVATE engine_core)
target_include_directories(lifetime_exit_order PRIVATE ${CMAKE_SOURCE_DIR})
if(SANITIZE OR TSAN)
  add_test(NAME lifetime_exit_order COMMAND lifetime_exit_order)
else()
  add_test(NAME lifetime_exit_order
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/under_valgrind.sh $<TARGET_FILE:lifetime_exit_order>)
  set_tests_properties(lifetime_exit_order PROPERTIES SKIP_RETURN_CODE 77)
endif()
set_tests_properties(lifetime_exit_order PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION "exit handler done"
                     FAIL_REGULAR_EXPRESSION "ERROR: AddressSanitizer|Invalid read|Invalid write|runtime error")

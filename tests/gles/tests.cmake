# The OpenGL ES 2.0 renderer on Mesa (surfaceless EGL, llvmpipe): the renderer
# against the software one, screens and states of the game drawn by both, and
# a context lost and made anew.
set(GLES_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
add_executable(gles_tests ${GLES_TEST_DIR}/test_gles_renderer.cpp ${GLES_TEST_DIR}/test_gles_screens.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/GameHarness.cpp ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(gles_tests PRIVATE gamecode engine GTest::gtest PkgConfig::GLES)
target_include_directories(gles_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
target_compile_definitions(gles_tests PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}")
add_dependencies(gles_tests assets)
add_test(NAME gles_tests COMMAND gles_tests)
set_tests_properties(gles_tests PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless" TIMEOUT 600)

# The hosts with the GL renderer: headless `--renderer gles` against software,
# and the play command's window under Xvfb drawn through GL.
if(TARGET hidden-objects)  # host_test_app comes from tests/host
  add_test(NAME gles_hosts
           COMMAND /usr/bin/python3 ${GLES_TEST_DIR}/check_gl_hosts.py $<TARGET_FILE:hidden-objects> ${ASSETS_DIR}
                   $<TARGET_FILE:host_test_app> HeadlessRenderer GlWindow)
  set_tests_properties(gles_hosts PROPERTIES TIMEOUT 240)
endif()

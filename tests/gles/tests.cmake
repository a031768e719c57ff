# The OpenGL ES 2.0 renderer on Mesa (surfaceless EGL, llvmpipe): the renderer
# against the software one, screens and states of the game drawn by both, and
# a context lost and made anew. Every GL test asks Mesa for OpenGL ES 2.0
# itself (GLSL ES 1.00), not the 3.2 it gives a version-2 request.
set(GLES_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(GLES_TEST_ENV EGL_PLATFORM=surfaceless MESA_GLES_VERSION_OVERRIDE=2.0)
# The comparison's own tests run first: as the last ones, a few milliseconds
# after the last GL context went, LeakSanitizer's exit check crashed (its
# tracer, signal 11) under ctest on two cores, every run; ending on a GL test
# it does not.
add_executable(gles_tests ${GLES_TEST_DIR}/test_picture_comparison.cpp ${GLES_TEST_DIR}/test_gles_renderer.cpp
               ${GLES_TEST_DIR}/test_gles_screens.cpp ${GLES_TEST_DIR}/test_gles_on_phone_gpus.cpp)
target_link_libraries(gles_tests PRIVATE test_main game_harness gamecode gamehost engine GTest::gtest PkgConfig::GLES)
target_include_directories(gles_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
target_compile_definitions(gles_tests PRIVATE TEST_ASSETS_DIR="${ASSETS_DIR}")
add_dependencies(gles_tests assets)
# The suites that need a shim run below, each with its own.
set(GLES_SHIM_SUITES SameAddressContext.*:SmallTextureLimit.*:Rgb565Surface.*)
add_test(NAME gles_tests COMMAND gles_tests --gtest_filter=-${GLES_SHIM_SUITES})
set_tests_properties(gles_tests PROPERTIES ENVIRONMENT "${GLES_TEST_ENV}" TIMEOUT 600)

# Shims for what a phone's GPU and surface do and Mesa does not
# (tests/gles/shims), preloaded into the GL tests that need them.
foreach(shim SameContextShim TextureLimitShim Rgb565Shim)
  add_library(${shim} SHARED ${GLES_TEST_DIR}/shims/${shim}.cpp)
  target_link_libraries(${shim} PRIVATE PkgConfig::GLES ${CMAKE_DL_LIBS})
endforeach()
# A shim ahead of an ASan runtime: the sanitizer's own checks stay as the
# test command sets them.
set(GLES_SHIM_ENV ${GLES_TEST_ENV})
if(SANITIZE)
  list(APPEND GLES_SHIM_ENV "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1")
endif()
# A new context at the old one's address: the renderer's own tests, and a
# level after its context is lost.
add_test(NAME gles_same_address_context
         COMMAND gles_tests --gtest_filter=SameAddressContext.*:GlesScreens.ALevelAfterAContextLossLooksAsBefore)
set_tests_properties(gles_same_address_context PROPERTIES TIMEOUT 300
                     ENVIRONMENT "${GLES_SHIM_ENV};LD_PRELOAD=$<TARGET_FILE:SameContextShim>")
add_test(NAME gles_small_texture_limit COMMAND gles_tests --gtest_filter=SmallTextureLimit.*)
set_tests_properties(gles_small_texture_limit PROPERTIES TIMEOUT 600
                     ENVIRONMENT "${GLES_SHIM_ENV};LD_PRELOAD=$<TARGET_FILE:TextureLimitShim>;SHIM_MAX_TEXTURE_SIZE=2048")
add_test(NAME gles_rgb565_surface COMMAND gles_tests --gtest_filter=Rgb565Surface.*)
set_tests_properties(gles_rgb565_surface PROPERTIES TIMEOUT 300
                     ENVIRONMENT "${GLES_SHIM_ENV};LD_PRELOAD=$<TARGET_FILE:Rgb565Shim>")

# The shaders as OpenGL ES 2.0 takes them (GLSL ES 1.00), checked by glslang.
find_program(GLSLANG_VALIDATOR glslangValidator)
if(GLSLANG_VALIDATOR)
  add_test(NAME gles_shaders_es100
           COMMAND /usr/bin/python3 ${GLES_TEST_DIR}/check_shaders.py ${GLSLANG_VALIDATOR}
                   ${CMAKE_SOURCE_DIR}/engine/render/gles/GlesRenderer.cpp)
endif()

# The hosts with the GL renderer: headless `--renderer gles` against software,
# and the play command's window under Xvfb drawn through GL.
if(TARGET hidden-objects)  # host_test_app comes from tests/host
  add_test(NAME gles_hosts
           COMMAND /usr/bin/python3 ${GLES_TEST_DIR}/check_gl_hosts.py $<TARGET_FILE:hidden-objects> ${ASSETS_DIR}
                   $<TARGET_FILE:host_test_app> HeadlessRenderer GlWindow)
  set_tests_properties(gles_hosts PROPERTIES TIMEOUT 240 ENVIRONMENT "MESA_GLES_VERSION_OVERRIDE=2.0")
endif()

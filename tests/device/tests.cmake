# The shipped library, read as a device's loader would: no SDL, no test or host
# machinery (tests/device/check_product.sh), and the checker proved able to
# fail on a library that has both.
set(PRODUCT_CHECK ${CMAKE_SOURCE_DIR}/tests/device/check_product.sh)
# With the GL renderer in it, it needs what a phone's GL drawing needs.
set(GAME_REQUIRED_NEEDED libEGL.so.1 libGLESv2.so.2)
if(NOT SANITIZE AND NOT TSAN AND NOT FUZZ)
  if(NOT CMAKE_CROSSCOMPILING)  # cmake/cross.cmake sets the target's
    set(PRODUCT_READELF readelf)
    set(PRODUCT_NM nm)
    set(PRODUCT_ABI x86_64)
    set(PRODUCT_LABELS product)
  endif()
  include(${CMAKE_SOURCE_DIR}/tests/device/product.cmake)
  if(TARGET PkgConfig::SDL2)
    add_library(product_check_fixture SHARED ${CMAKE_SOURCE_DIR}/tests/device/fixture/LeakyLibrary.cpp)
    target_link_libraries(product_check_fixture PRIVATE PkgConfig::SDL2)
    add_test(NAME product_check_catches
      COMMAND bash -c "out=$(\"$0\" \"$1\" 2>&1); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && grep -q 'needs SDL' <<<\"$out\" && grep -q 'takes SDL symbols' <<<\"$out\" && grep -q 'defines test or host machinery' <<<\"$out\""
              ${PRODUCT_CHECK} $<TARGET_FILE:product_check_fixture>)
  endif()
endif()

# The renderer chosen at nativeInit and the game it starts, one process per
# case (the choice is made once a process).
if(TARGET engine_host AND NOT TSAN AND NOT FUZZ)
  add_executable(device_renderer_tests ${CMAKE_SOURCE_DIR}/tests/device/test_device_renderer.cpp)
  target_include_directories(device_renderer_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(device_renderer_tests PRIVATE test_main test_unit_code engine GTest::gtest PkgConfig::GLES)
  foreach(case WithoutAContextTheNullRendererTakesTheSurfaceSize
               AContextGivesTheGlRendererWhichKeepsOrRemakesItsObjects AHostsRendererIsLeftAlone
               AnImpossibleFirstSizeStillGivesTheGlRendererAndTheNextSizeReachesIt
               NativeInitStartsTheGameTheLoadHookNamedOnTheChosenRenderer)
    add_test(NAME device_renderer_${case} COMMAND device_renderer_tests --gtest_filter=DeviceRenderer.${case})
    set_tests_properties(device_renderer_${case} PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless")
  endforeach()
endif()

# The logger's Android path (logcat), built here against the NDK's log
# interface (tests/device/android): its own copy of the logger, compiled as an
# Android build compiles it (AndroidLogBuild.cpp), before the base library's in
# the link.
if(NOT ANDROID AND NOT FUZZ AND TARGET GTest::gtest)
  add_executable(android_log_tests ${CMAKE_SOURCE_DIR}/tests/device/test_android_log.cpp
                 ${CMAKE_SOURCE_DIR}/tests/device/AndroidLogBuild.cpp)
  target_include_directories(android_log_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/device/android)
  target_link_libraries(android_log_tests PRIVATE test_main test_unit_code engine_base GTest::gtest)
  add_test(NAME android_log COMMAND android_log_tests)
endif()

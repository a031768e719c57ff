# Java-host tests: the library loaded into a real JVM with Java stand-ins for
# the app's classes (tests/java/run_java_tests.sh). Not under the sanitizers:
# the JVM does not run with an instrumented library loaded late.
find_package(Java COMPONENTS Development Runtime)
if(Java_FOUND AND NOT SANITIZE AND NOT TSAN)
  add_library(bridgeprobe SHARED ${CMAKE_SOURCE_DIR}/tests/java/BridgeProbe.cpp)
  target_include_directories(bridgeprobe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes ${JNI_INCLUDE_DIRS})
  target_link_libraries(bridgeprobe PRIVATE game engine_recorders)
  add_test(NAME java_host
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/run_java_tests.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:bridgeprobe> ${ASSETS_DIR})
  set_tests_properties(java_host PROPERTIES ENVIRONMENT "HIDDEN_OBJECTS_TRACKING_ID=UA-4242-7" TIMEOUT 120)
  # One level played from Java through the engine's natives, with callbacks
  # from a second Java thread (tests/java/play).
  add_library(playprobe SHARED ${CMAKE_SOURCE_DIR}/tests/java/play/PlayProbe.cpp)
  target_include_directories(playprobe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes ${JNI_INCLUDE_DIRS})
  target_link_libraries(playprobe PRIVATE game engine_recorders)
  add_test(NAME java_play
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/play/run_java_play.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR})
  set_tests_properties(java_play PROPERTIES TIMEOUT 180)
  # The library as a device runs it: assets from a package the test builds,
  # the writable directory from Java, damaged packages, sound through Java,
  # injected frame time (tests/java/device).
  add_test(NAME java_device
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/device/run_java_device.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR})
  set_tests_properties(java_device PROPERTIES TIMEOUT 240)
  # 60 s of callbacks from a second Java thread while frames are drawn.
  add_test(NAME java_flood
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/device/run_java_device.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR} flood)
  set_tests_properties(java_flood PROPERTIES TIMEOUT 180)
endif()
# Level 1 played from Java through GL, with an EGL context of the test's own
# current on the thread that calls the natives (tests/java/gl). Needs the GLES
# renderer in libgame.so and the headless host for the reference pictures.
if(Java_FOUND AND NOT SANITIZE AND NOT TSAN AND TARGET engine_render_gles AND TARGET hidden-objects)
  pkg_check_modules(EGL_GLES REQUIRED IMPORTED_TARGET egl glesv2)
  add_library(eglhelper SHARED ${CMAKE_SOURCE_DIR}/tests/java/gl/EglHelper.cpp)
  target_include_directories(eglhelper PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(eglhelper PRIVATE PkgConfig::EGL_GLES)
  add_test(NAME java_gl
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/gl/run_java_gl.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:hidden-objects> $<TARGET_FILE:eglhelper>
            $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR})
  set_tests_properties(java_gl PROPERTIES TIMEOUT 240 ENVIRONMENT "MESA_GLES_VERSION_OVERRIDE=2.0")
  # A level paused and resumed three times, each with a new context at the
  # old one's address (tests/gles/shims preloaded into the JVM).
  add_test(NAME java_gl_context
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/gl/run_java_gl_context.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:hidden-objects> $<TARGET_FILE:eglhelper>
            $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR} $<TARGET_FILE:SameContextShim>)
  set_tests_properties(java_gl_context PROPERTIES TIMEOUT 240)
endif()

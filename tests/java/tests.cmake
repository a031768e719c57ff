# Java-host tests: the library loaded into a real JVM with Java stand-ins for
# the app's classes (tests/java/run_java_tests.sh). Not under the sanitizers:
# the JVM does not run with an instrumented library loaded late.
find_package(Java COMPONENTS Development Runtime)
# A probe library reaches the running game only through libgame.so's exports
# (jni/libgame.exports): it links the recorders' archive alone, so a name
# missing from the list fails its link instead of pulling in a second engine.
function(java_probe name source)
  add_library(${name} SHARED ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes ${JNI_INCLUDE_DIRS})
  target_link_libraries(${name} PRIVATE game $<TARGET_FILE:engine_recorders>)
  add_dependencies(${name} engine_recorders)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()
if(Java_FOUND AND NOT SANITIZE AND NOT TSAN)
  java_probe(bridgeprobe ${CMAKE_SOURCE_DIR}/tests/java/BridgeProbe.cpp)
  add_test(NAME java_host
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/run_java_tests.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:bridgeprobe> ${ASSETS_DIR})
  set_tests_properties(java_host PROPERTIES ENVIRONMENT "HIDDEN_OBJECTS_TRACKING_ID=UA-4242-7" TIMEOUT 120)
  # One level played from Java through the engine's natives, with callbacks
  # from a second Java thread (tests/java/play).
  java_probe(playprobe ${CMAKE_SOURCE_DIR}/tests/java/play/PlayProbe.cpp)
  add_test(NAME java_play
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/play/run_java_play.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR})
  set_tests_properties(java_play PROPERTIES TIMEOUT 180)
  # The library as a device runs it: assets from a package the test builds,
  # the writable directory from Java, damaged packages, sound through Java,
  # injected frame time (tests/java/device).
  # An EGL context of the test's own (tests/java/gl): the font case draws its
  # labels through GL, so fonts are read as a phone reads them.
  pkg_check_modules(EGL_GLES REQUIRED IMPORTED_TARGET egl glesv2)
  add_library(eglhelper SHARED ${CMAKE_SOURCE_DIR}/tests/java/gl/EglHelper.cpp)
  target_include_directories(eglhelper PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(eglhelper PRIVATE PkgConfig::EGL_GLES)
  add_test(NAME java_device
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/device/run_java_device.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR}
            all $<TARGET_FILE:eglhelper>)
  set_tests_properties(java_device PROPERTIES TIMEOUT 240)
  # 10 s of callbacks from a second Java thread while frames are drawn, with a
  # writable directory (JAVA_FLOOD_SECONDS=60 in the environment: the long run).
  add_test(NAME java_flood
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/device/run_java_device.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR} flood)
  set_tests_properties(java_flood PROPERTIES TIMEOUT 180)
  # Level 1 from a shell that draws frames on demand, against one that draws
  # every vsync (tests/java/frames).
  add_library(framesprobe SHARED ${CMAKE_SOURCE_DIR}/tests/java/frames/FramesProbe.cpp)
  target_include_directories(framesprobe PRIVATE ${CMAKE_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
  target_link_libraries(framesprobe PRIVATE game)
  add_test(NAME java_frames
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/frames/run_java_frames.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:game> $<TARGET_FILE:playprobe> $<TARGET_FILE:framesprobe>
            ${ASSETS_DIR})
  set_tests_properties(java_frames PROPERTIES TIMEOUT 240)
endif()
# Level 1 played from Java through GL, with an EGL context of the test's own
# current on the thread that calls the natives (tests/java/gl). Needs the GLES
# renderer in libgame.so and the headless host for the reference pictures.
if(Java_FOUND AND NOT SANITIZE AND NOT TSAN AND TARGET engine_render_gles AND TARGET hidden-objects)
  add_test(NAME java_gl
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/gl/run_java_gl.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:hidden-objects> $<TARGET_FILE:eglhelper>
            $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR})
  set_tests_properties(java_gl PROPERTIES TIMEOUT 240)
  # A level paused and resumed three times, each with a new context at the
  # old one's address (tests/gles/shims preloaded into the JVM).
  add_test(NAME java_gl_context
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/gl/run_java_gl.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:hidden-objects> $<TARGET_FILE:eglhelper>
            $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR}
            GlContextDriver context.script 1280x800 $<TARGET_FILE:SameContextShim>)
  set_tests_properties(java_gl_context PROPERTIES TIMEOUT 240)
  # A new surface size after a context loss: taps where the picture shows
  # things take effect, pictures match the software renderer's at that size.
  add_test(NAME java_gl_resize
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/gl/run_java_gl.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:hidden-objects> $<TARGET_FILE:eglhelper>
            $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR}
            GlResizeDriver reference.script 1920x1080,800x1280)
  set_tests_properties(java_gl_resize PROPERTIES TIMEOUT 240)
  # A seeded random session of more than two minutes recorded by the library
  # in the JVM, replayed by the headless host: the same final state and
  # pictures (tests/java/replay).
  add_test(NAME java_replay
    COMMAND ${CMAKE_SOURCE_DIR}/tests/java/replay/run_java_replay.sh ${Java_JAVAC_EXECUTABLE} ${Java_JAVA_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/tests/java $<TARGET_FILE:hidden-objects> $<TARGET_FILE:eglhelper>
            $<TARGET_FILE:game> $<TARGET_FILE:playprobe> ${ASSETS_DIR})
  set_tests_properties(java_replay PROPERTIES TIMEOUT 300)
endif()

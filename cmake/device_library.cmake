# libgame.so as an app's NDK build makes it, the same in every build here
# (native, device configuration, ARM): included after the game and library
# targets are made.
#
# The warnings that find what only ARM shows: char signedness and 32-bit
# size_t/long arithmetic (sign and conversion), alignment of casted pointers.
# Errors, so that the device builds stay warning-free. Clang has no
# -Wcast-align=strict: its -Wcast-align warns on every target, as GCC's strict
# form does.
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
  set(DEVICE_WARNINGS -Wsign-compare -Wcast-align -Werror)
else()
  set(DEVICE_WARNINGS -Wsign-compare -Wcast-align=strict -Werror)
endif()

# Exports: the explicit list of jni/libgame.exports, nothing else (the
# library's internals cannot clash with another library's in the app, and the
# loader has 60-odd symbols to bind, not 2,500). Every symbol resolved at link
# time. Load segments aligned for 16 KB pages, which Android requires of 64-bit
# libraries (the NDK: -Wl,-z,max-page-size=16384).
set(GAME_EXPORTS ${CMAKE_SOURCE_DIR}/jni/libgame.exports)
set(GAME_PAGE_SIZE 16384)
# Hidden visibility where no name of the list lives: the library's own JNI
# sources and the modules no test reaches (the compiler then binds their calls
# directly); inline functions hidden everywhere in the library.
set(GAME_HIDDEN_MODULES engine_input engine_audio engine_audio_java engine_actions engine_render_gles)
function(device_library target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  foreach(m ${ENGINE_CORE_MODULES} engine_render_gles engine_device gamecode)
    set_target_properties(${m} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
  foreach(m ${GAME_HIDDEN_MODULES})
    set_target_properties(${m} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  endforeach()
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--version-script=${GAME_EXPORTS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${GAME_EXPORTS})
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    target_link_options(${target} PRIVATE -Wl,-z,max-page-size=${GAME_PAGE_SIZE})
  endif()
endfunction()

# The C++ standard library the build links: the product check expects it.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <version>\n#ifndef _LIBCPP_VERSION\n#error\n#endif\nint main() {}" GAME_LIBCXX)
if(GAME_LIBCXX)
  set(GAME_CXX_RUNTIME libc++)
else()
  set(GAME_CXX_RUNTIME libstdc++)
endif()

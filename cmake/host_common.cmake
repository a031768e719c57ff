# The hosts' SDL-free part (the dump's JSON writer and shared host code), which
# the game's dump fields are written with.
set(HOST_COMMON_ROOT ${ENGINE_INCLUDE_ROOTS}/host_common)
file(REMOVE_RECURSE ${HOST_COMMON_ROOT})
file(MAKE_DIRECTORY ${HOST_COMMON_ROOT}/engine/host)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine/host/Host.h ${HOST_COMMON_ROOT}/engine/host/Host.h SYMBOLIC)
add_library(engine_host_common STATIC ${CMAKE_SOURCE_DIR}/engine/host/HostCommon.cpp)
target_include_directories(engine_host_common PUBLIC ${HOST_COMMON_ROOT})
target_link_libraries(engine_host_common PUBLIC engine_base engine_director PRIVATE engine_scene engine_audio engine_jni)


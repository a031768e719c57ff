# The shipped library read as a phone's loader and an NDK build would see it,
# in the native and the ARM builds (cmake/cross.cmake sets the target's
# binutils and ABI): no SDL, no test or host machinery, GL's libraries, the
# build's C++ standard library, exactly the export list, 16 KB load segments
# on 64-bit ABIs (tests/device/check_product.sh); nothing from the C library
# above API 21 (tests/device/check_api_level.sh, with the table of Android's C
# library beside the checkout). Each check is also seen to fail on a fixture.
#   PRODUCT_READELF, PRODUCT_NM: binutils for the target; PRODUCT_ABI: its
#   Android ABI; PRODUCT_LABELS: ctest labels.
set(PRODUCT_CHECK ${CMAKE_SOURCE_DIR}/tests/device/check_product.sh)
set(API_LEVEL_CHECK ${CMAKE_SOURCE_DIR}/tests/device/check_api_level.sh)
set(BIONIC_API_TABLE ${CMAKE_SOURCE_DIR}/../shared/android/bionic-api-levels.tsv)
set(GAME_MIN_API 21)  # jni/README.md: android-21
set(PRODUCT_ENV env READELF=${PRODUCT_READELF} NM=${PRODUCT_NM})
set(PRODUCT_OPTIONS --exports ${GAME_EXPORTS} --stdlib ${GAME_CXX_RUNTIME})
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND PRODUCT_OPTIONS --page-size ${GAME_PAGE_SIZE})
endif()
# Runs a check that must fail (exit 1) and print each of the given lines.
set(EXPECT_FAILURE ${CMAKE_SOURCE_DIR}/tests/device/expect_failure.sh)

add_test(NAME product_library
  COMMAND ${PRODUCT_ENV} ${PRODUCT_CHECK} ${PRODUCT_OPTIONS} $<TARGET_FILE:game> libEGL.so.1 libGLESv2.so.2)
add_test(NAME product_api_level
  COMMAND ${PRODUCT_ENV} ${API_LEVEL_CHECK} ${PRODUCT_ABI} ${GAME_MIN_API} ${BIONIC_API_TABLE} $<TARGET_FILE:game>)

# libgame.so as it was linked before: no export list, 4 KB pages.
add_library(game_unlisted SHARED ${JNI_SOURCES} $<TARGET_OBJECTS:gamecode>)
target_include_directories(game_unlisted PRIVATE ${CMAKE_SOURCE_DIR}/Classes)
target_link_libraries(game_unlisted PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,engine_device> engine_core engine_render_gles)
target_link_options(game_unlisted PRIVATE -Wl,--no-undefined -Wl,-z,max-page-size=4096 -Wl,-z,common-page-size=4096)
add_library(getrandom_fixture SHARED ${CMAKE_SOURCE_DIR}/tests/device/fixture/GetrandomLibrary.cpp)
set(unlisted_lines "exports what its list does not name")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND unlisted_lines "has load segments aligned below ${GAME_PAGE_SIZE} bytes")
endif()
add_test(NAME product_check_catches_unlisted_exports
  COMMAND ${EXPECT_FAILURE} ${unlisted_lines} --
          ${PRODUCT_ENV} ${PRODUCT_CHECK} ${PRODUCT_OPTIONS} $<TARGET_FILE:game_unlisted>)
add_test(NAME product_api_level_catches_getrandom
  COMMAND ${EXPECT_FAILURE} "getrandom: from API 28" --
          ${PRODUCT_ENV} ${API_LEVEL_CHECK} ${PRODUCT_ABI} ${GAME_MIN_API} ${BIONIC_API_TABLE}
          $<TARGET_FILE:getrandom_fixture>)
# The C++ standard library: the same library read as the other one's build.
if(GAME_CXX_RUNTIME STREQUAL libc++)
  set(other_runtime libstdc++)
else()
  set(other_runtime libc++)
endif()
add_test(NAME product_check_catches_the_other_stdlib
  COMMAND ${EXPECT_FAILURE} "does not need ${other_runtime}" "needs the other C++ standard library" --
          ${PRODUCT_ENV} ${PRODUCT_CHECK} --stdlib ${other_runtime} $<TARGET_FILE:game>)
set_tests_properties(product_library product_api_level product_check_catches_unlisted_exports
                     product_api_level_catches_getrandom product_check_catches_the_other_stdlib PROPERTIES TIMEOUT 60 LABELS "${PRODUCT_LABELS}")

# The asset generator's own test (two runs byte for byte, names, forms and
# level geometry). It runs no C++ code, so the sanitizer builds skip it.
if(NOT SANITIZE AND NOT TSAN)
  add_test(NAME assets_generator COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/assets/test_generator.py)
  set_tests_properties(assets_generator PROPERTIES TIMEOUT 240)
endif()

# test_assets_manifest.cpp (in engine_tests) loads every generated file through
# the engine, and opens fonts with FreeType and sounds with SDL_mixer directly.
if(TARGET engine_tests)
  add_dependencies(engine_tests assets)
  target_link_libraries(engine_tests PRIVATE PkgConfig::SDL2)
endif()

# libFuzzer targets for the particle property-list reader and the PNG reader, built only with
# -DFUZZ=ON and clang. The ctest entry fuzzes for a bounded time, starting
# from the seed corpus in fuzz/corpus (new finds go to the build directory).
if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FUZZ=ON needs clang (CC=clang CXX=clang++)")
  endif()
  set(FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # The engine code under test carries the coverage instrumentation too.
  foreach(module ${ENGINE_CORE_MODULES})
    target_compile_options(${module} PRIVATE ${FUZZ_FLAGS})
  endforeach()
  add_executable(particle_plist_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/particle_plist_fuzzer.cpp)
  target_compile_options(particle_plist_fuzzer PRIVATE ${FUZZ_FLAGS})
  target_link_libraries(particle_plist_fuzzer PRIVATE engine_core engine_recorders)  # the log capture it reads
  target_link_options(particle_plist_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)

  set(FUZZ_WORK_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/particle_plist)
  file(MAKE_DIRECTORY ${FUZZ_WORK_CORPUS})
  set(FUZZ_SECONDS 20 CACHE STRING "How long the fuzz test runs")
  add_test(NAME particle_plist_fuzz
    COMMAND particle_plist_fuzzer
      -max_total_time=${FUZZ_SECONDS} -max_len=8192 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
      -dict=${CMAKE_SOURCE_DIR}/fuzz/particle_plist.dict
      ${FUZZ_WORK_CORPUS} ${CMAKE_SOURCE_DIR}/fuzz/corpus/particle_plist)
  set_tests_properties(particle_plist_fuzz PROPERTIES TIMEOUT 120 LABELS fuzz)

  # The PNG reader (both decoders and the writer), from small pictures of every
  # kind; -rss_limit_mb leaves room for the largest picture the bounds allow.
  add_executable(png_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/png_fuzzer.cpp)
  target_compile_options(png_fuzzer PRIVATE ${FUZZ_FLAGS})
  target_link_libraries(png_fuzzer PRIVATE engine_render)
  target_link_options(png_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  set(PNG_WORK_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/png)
  file(MAKE_DIRECTORY ${PNG_WORK_CORPUS})
  add_test(NAME png_fuzz
    COMMAND png_fuzzer
      -max_total_time=${FUZZ_SECONDS} -max_len=4096 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
      -dict=${CMAKE_SOURCE_DIR}/fuzz/png.dict
      ${PNG_WORK_CORPUS} ${CMAKE_SOURCE_DIR}/fuzz/corpus/png)
  set_tests_properties(png_fuzz PROPERTIES TIMEOUT 120 LABELS fuzz)
endif()

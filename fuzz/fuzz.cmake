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
  set(FUZZ_SECONDS 20 CACHE STRING "How long the fuzz test runs")

  # fuzz_target(NAME CORPUS MAX_LEN LIBRARIES...): fuzz/NAME_fuzzer.cpp on
  # LIBRARIES, and the ctest NAME_fuzz from fuzz/corpus/CORPUS with fuzz/CORPUS.dict.
  function(fuzz_target name corpus max_len)
    add_executable(${name}_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzzer.cpp)
    target_compile_options(${name}_fuzzer PRIVATE ${FUZZ_FLAGS})
    target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    set(work_corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${corpus})
    file(MAKE_DIRECTORY ${work_corpus})
    add_test(NAME ${name}_fuzz
      COMMAND ${name}_fuzzer
        -max_total_time=${FUZZ_SECONDS} -max_len=${max_len} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
        -dict=${CMAKE_SOURCE_DIR}/fuzz/${corpus}.dict
        ${work_corpus} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${corpus})
    set_tests_properties(${name}_fuzz PROPERTIES TIMEOUT 120 LABELS fuzz)
  endfunction()

  fuzz_target(particle_plist particle_plist 8192 engine_core engine_recorders)  # the log capture it reads
  # The PNG reader (both decoders and the writer), from small pictures of every
  # kind; -rss_limit_mb leaves room for the largest picture the bounds allow.
  fuzz_target(png png 4096 engine_render)
endif()

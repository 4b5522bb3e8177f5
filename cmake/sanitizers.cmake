# Compiler flags of the sanitizer and fuzzing builds. The sanitizers apply to
# every target so that the library and the tests agree. A fuzzing build
# (clang) also instruments the program's code for libFuzzer's coverage
# (tsv_fuzz_instrument below): the same library objects then serve the tests,
# linked with GoogleTest, and the fuzz targets, linked with libFuzzer. The
# sanitizer runtime answers the coverage hooks in binaries without libFuzzer.
if(TSV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TSV_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
if(TSV_SANITIZE OR TSV_FUZZ)
  # _GLIBCXX_ASSERTIONS makes the standard library check what the sanitizers
  # cannot see, such as reading an empty std::optional.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
  # gcc's "undefined" leaves out float-cast-overflow (clang's includes it): a
  # double too large for the integer it is cast to would pass unseen.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fsanitize=float-cast-overflow
                        -fno-sanitize-recover=float-cast-overflow)
  endif()
endif()
if(TSV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# libFuzzer's coverage instrumentation, without the functions that
# cmake/coverage-ignore.txt names. Clang does not list that file among a
# file's dependencies: its digest, in a definition, makes an edit rebuild the
# instrumented code.
set(tsv_coverage_ignore ${CMAKE_CURRENT_LIST_DIR}/coverage-ignore.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tsv_coverage_ignore})
file(MD5 ${tsv_coverage_ignore} tsv_coverage_ignore_digest)
set(tsv_fuzz_hooks -fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${tsv_coverage_ignore}
    -DTSV_COVERAGE_IGNORE=${tsv_coverage_ignore_digest})

# Adds libFuzzer's coverage instrumentation to the code of `target` in a
# fuzzing build; does nothing in other builds.
function(tsv_fuzz_instrument target)
  if(TSV_FUZZ)
    target_compile_options(${target} PRIVATE ${tsv_fuzz_hooks})
  endif()
endfunction()

# The same for the files named only: each builds on its own, without the
# precompiled header of its target (made without the hooks). The hooks cost
# every file that has them build time and every test run time, so a layer
# the fuzz targets hardly reach instruments just the files they reach.
function(tsv_fuzz_instrument_sources)
  if(TSV_FUZZ)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES
      COMPILE_OPTIONS "${tsv_fuzz_hooks}" SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

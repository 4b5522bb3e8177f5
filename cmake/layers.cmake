# The program's code as one static library per layer, lowest first. A layer
# links the layers below it PUBLIC and the system libraries its code calls
# PRIVATE, so Qt's headers reach only the layers that use Qt in their own
# headers; tessavorin_core is the whole (every layer and every system library)
# for the program, the probe, the tests, the benchmarks and the fuzz targets.
#
# A layer's code must not call into a layer above it. Each layer therefore
# gets a link check, <layer>_link_check: an executable made of all of the
# layer's objects and only what the layer links, so a reference to a symbol
# of a higher layer fails to link (scripts/check-layers refuses the include
# itself). The checks build with the target tsv_layer_links.

add_custom_target(tsv_layer_links)

# The sources of a layer made with UNITY build in batches of TSV_UNITY_BATCH
# files compiled as one (a unity build), so the headers they share are parsed
# once a batch rather than once a file. Batches follow the file names, so a
# new file moves later files into other batches: in such a layer, names at
# file scope (also in anonymous namespaces, and static functions) must be
# unique within the whole layer (a command's title is resize_title, not
# title). 0 builds every file on its own.
set(TSV_UNITY_BATCH 16 CACHE STRING "Program sources compiled as one (0: each on its own)")

# tsv_add_layer(NAME [UNITY] FOLDERS folder... [EXCLUDE file...] [SOURCES file...]
#               [FUZZED file...] [PUBLIC lib...] [PRIVATE lib...] [PRECOMPILE header...])
# Makes the static library NAME of the .cpp and .c files under FOLDERS (minus
# EXCLUDE, plus SOURCES) and its link check. With TSV_PCH its sources build
# over a precompiled header of PRECOMPILE (cmake/precompiled_headers.cmake);
# with UNITY, in batches (above). In a fuzzing build its code gets libFuzzer's
# coverage hooks, or, when FUZZED names files, only those: the only files of
# the layer a fuzz target reaches (cmake/sanitizers.cmake).
function(tsv_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "UNITY" "" "FOLDERS;EXCLUDE;SOURCES;FUZZED;PUBLIC;PRIVATE;PRECOMPILE")
  set(sources ${layer_SOURCES})
  foreach(folder IN LISTS layer_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${folder_sources})
  endforeach()
  if(layer_EXCLUDE)
    list(REMOVE_ITEM sources ${layer_EXCLUDE})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${layer_PUBLIC} PRIVATE ${layer_PRIVATE})
  if(layer_FUZZED)
    tsv_fuzz_instrument_sources(${layer_FUZZED})
  else()
    tsv_fuzz_instrument(${name})
  endif()
  if(TSV_PCH AND layer_PRECOMPILE)
    tsv_precompile(${name} ${layer_PRECOMPILE})
  endif()
  if(layer_UNITY AND TSV_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${TSV_UNITY_BATCH})
  endif()

  set(main ${CMAKE_BINARY_DIR}/generated/layer_link_main.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(${name}_link_check EXCLUDE_FROM_ALL ${main})
  target_link_libraries(${name}_link_check PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  add_dependencies(tsv_layer_links ${name}_link_check)
endfunction()

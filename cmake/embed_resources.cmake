# Text resources compiled into the catalogue layer without Qt: every
# resources/*.sql file becomes <build>/generated/resources/<name>.inc, a C++
# raw string literal that code includes (that folder is on the include path) as
#   static const char text[] =
#   #include "<name>.inc"
#   ;
# The files are regenerated whenever CMake runs, and CMake runs again when a
# .sql file changes.
file(GLOB TSV_TEXT_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.sql)
foreach(resource IN LISTS TSV_TEXT_RESOURCES)
  get_filename_component(resource_name ${resource} NAME)
  file(READ ${resource} resource_text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/resources/${resource_name}.inc
       CONTENT "R\"tsvres(${resource_text})tsvres\"\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resource})
endforeach()

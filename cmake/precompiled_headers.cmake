# Precompiled headers of the standard library and Qt for the program's code.
# Most of a source file's build time is spent reading the standard headers
# and, above the catalogue layer, Qt's: a precompiled header reads them once
# per target. Only headers that never change go in (a change to one of the
# program's headers would rebuild every file). They are on in the CI build;
# the other builds compile each file with only what it includes, which keeps
# a missing include visible there.
option(TSV_PCH "Precompile the standard and Qt headers of the program's libraries" OFF)

# The standard headers most of the program's files include.
set(TSV_PCH_STD <algorithm> <array> <atomic> <cstdint> <cstring> <functional>
    <map> <memory> <mutex> <optional> <span> <stdexcept> <string> <string_view>
    <unordered_map> <utility> <variant> <vector>)
# The Qt headers most files of the layers that draw include.
set(TSV_PCH_QT <QColor> <QFontMetrics> <QImage> <QLineEdit> <QObject>
    <QPainter> <QPoint> <QPointer> <QRect> <QString> <QWidget>)

# ccache caches builds with precompiled headers only when told to accept them.
set(tsv_pch_launcher)
if(CCACHE_PROGRAM)
  set(tsv_pch_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()

# Gives the C++ sources of `target` a precompiled header of the headers
# named after it, and the ccache settings that go with one.
function(tsv_precompile target)
  set(headers)
  foreach(header IN LISTS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  tsv_pch_launch(${target})
endfunction()

# Makes ccache accept the precompiled header `target` is built with.
function(tsv_pch_launch target)
  if(tsv_pch_launcher)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${tsv_pch_launcher}")
  endif()
endfunction()

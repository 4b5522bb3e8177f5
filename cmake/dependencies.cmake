# The system libraries the program is built on, all from Debian packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets OpenGL PrintSupport DBus)

# The locate dialog's map runs in Qt WebEngine (qt6-webengine-dev), on by
# default where it is installed. Only the program and the map's own test link
# it; without it the dialog shows the map's fallback text.
find_package(Qt6 QUIET COMPONENTS WebEngineWidgets)
option(TSV_WEB_MAP "Show the locate dialog's map in Qt WebEngine" ${Qt6WebEngineWidgets_FOUND})
if(TSV_WEB_MAP AND NOT Qt6WebEngineWidgets_FOUND)
  message(FATAL_ERROR "TSV_WEB_MAP needs Qt WebEngine (Debian: qt6-webengine-dev)")
endif()

pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
                  libavformat libavcodec libavutil libswscale libswresample)
# FFmpeg's headers only: the program opens its libraries when media is first
# needed (media/ffmpeg_library.h) and links none of them, so no start maps
# the demuxers' and codecs' libraries.
add_library(tsv_ffmpeg_headers INTERFACE)
target_include_directories(tsv_ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(tsv_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
target_link_libraries(tsv_ffmpeg_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg libjpeg)
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
# libraw_r.so brings its own OpenMP runtime (it needs libgomp). The
# "-fopenmp" of its pkg-config file would have clang link a second one,
# libomp, into every program: two runtimes in one process, and libomp's
# start-up aborts where /dev/shm cannot be written. Nothing here uses
# OpenMP itself, so the flag is dropped.
get_target_property(tsv_libraw_link_options PkgConfig::LIBRAW INTERFACE_LINK_OPTIONS)
if(tsv_libraw_link_options)
  list(REMOVE_ITEM tsv_libraw_link_options -fopenmp)
  set_target_properties(PkgConfig::LIBRAW PROPERTIES INTERFACE_LINK_OPTIONS "${tsv_libraw_link_options}")
endif()
pkg_check_modules(EXEMPI REQUIRED IMPORTED_TARGET exempi-2.0)
# Exempi's headers only: the program opens it when it first writes or reads
# XMP through the toolkit (metadata/exempi_library.h).
add_library(tsv_exempi_headers INTERFACE)
target_include_directories(tsv_exempi_headers SYSTEM INTERFACE ${EXEMPI_INCLUDE_DIRS})
target_compile_options(tsv_exempi_headers INTERFACE ${EXEMPI_CFLAGS_OTHER})
target_link_libraries(tsv_exempi_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# libcurl's headers only: the program opens it when it first goes on the web
# (web/curl_library.h).
add_library(tsv_curl_headers INTERFACE)
target_include_directories(tsv_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_compile_options(tsv_curl_headers INTERFACE ${CURL_CFLAGS_OTHER})
target_link_libraries(tsv_curl_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# libpulse's headers only: the program opens it when sound is first played
# (media/pulse_library.h).
add_library(tsv_pulse_headers INTERFACE)
target_include_directories(tsv_pulse_headers SYSTEM INTERFACE ${PULSE_INCLUDE_DIRS})
target_compile_options(tsv_pulse_headers INTERFACE ${PULSE_CFLAGS_OTHER})
target_link_libraries(tsv_pulse_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
# libsane's headers only: the program opens it when it first looks for a
# scanner (platform/sane_library.h).
add_library(tsv_sane_headers INTERFACE)
target_include_directories(tsv_sane_headers SYSTEM INTERFACE ${SANE_INCLUDE_DIRS})
target_compile_options(tsv_sane_headers INTERFACE ${SANE_CFLAGS_OTHER})
target_link_libraries(tsv_sane_headers INTERFACE ${CMAKE_DL_LIBS})

# TSV_QT_LIBRARIES: Qt, for platform/ and the user-interface layers only.
# TSV_SYSTEM_LIBRARIES: every other system library. TSV_LIBRARIES: both.
set(TSV_QT_LIBRARIES
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::OpenGL Qt6::PrintSupport Qt6::DBus)
set(TSV_SYSTEM_LIBRARIES
  PkgConfig::SQLITE tsv_ffmpeg_headers PkgConfig::TURBOJPEG PkgConfig::LIBRAW
  tsv_exempi_headers PkgConfig::EXPAT PkgConfig::OPENSSL PkgConfig::HUNSPELL
  PkgConfig::ZLIB PkgConfig::MINIZIP tsv_curl_headers PkgConfig::LIBSECRET
  PkgConfig::PNG PkgConfig::TIFF tsv_pulse_headers PkgConfig::GIO tsv_sane_headers
  gif Threads::Threads)
set(TSV_LIBRARIES ${TSV_QT_LIBRARIES} ${TSV_SYSTEM_LIBRARIES})

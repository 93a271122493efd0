# The Windows build: DOODLIX.SCR, a 64-bit GUI program cross-compiled with MinGW-w64 (toolchain
# cmake/mingw-w64-x86_64.cmake, preset "windows"), statically linked so that it runs alone.
# Included by the top-level CMakeLists.txt instead of the Linux parts. Text comes from glyphs
# baked at build time (no FreeType on Windows), and there is no PNG writer (no libpng).

include(${CMAKE_SOURCE_DIR}/cmake/native_tools.cmake)

include(${CMAKE_SOURCE_DIR}/cmake/targets.cmake)
set(DOODLIX_SAVER_ICO ${DOODLIX_GENERATED}/saver_icon.ico)
set(DOODLIX_RC_OBJECT ${DOODLIX_GENERATED}/doodlix_rc.o)

# The same libraries as the Linux build: the layer, the glyphs baked by the native baker, the core
# and the Win32 host.
doodlix_add_version()
doodlix_add_layer()
doodlix_add_text_baked(${DOODLIX_BAKE_FONT} ${DOODLIX_FONT_DIR} doodlix_native_tools)
doodlix_add_core()
doodlix_add_host(win32 LIBRARIES doodlix_run doodlix_text_baked user32 gdi32 winmm)

add_custom_command(
  OUTPUT ${DOODLIX_SAVER_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DOODLIX_GENERATED}
  COMMAND ${DOODLIX_MAKE_ICONS} ${CMAKE_SOURCE_DIR}/core/resources/saver_icon.xpm ${DOODLIX_SAVER_ICO}
  DEPENDS doodlix_native_tools ${DOODLIX_MAKE_ICONS} ${CMAKE_SOURCE_DIR}/core/resources/saver_icon.xpm
  COMMENT "Making the saver's icons"
  VERBATIM)
# The program's own sound, to go beside DOODLIX.SCR.
doodlix_add_fanfare(${DOODLIX_SYNTH_FANFARE} ${CMAKE_BINARY_DIR}/TADA.WAV doodlix_native_tools)
# The resources and the manifest carry the version of project(VERSION). Compiled by hand rather
# than as an RC source, so that the C++ warning options never reach windres, which finds the icon
# and the manifest through -I.
set(DOODLIX_SCR_DIR ${CMAKE_SOURCE_DIR}/apps/doodlix-scr)
configure_file(${DOODLIX_SCR_DIR}/doodlix.rc.in ${DOODLIX_GENERATED}/doodlix.rc @ONLY)
configure_file(${DOODLIX_SCR_DIR}/doodlix.manifest.in ${DOODLIX_GENERATED}/doodlix.manifest @ONLY)
add_custom_command(
  OUTPUT ${DOODLIX_RC_OBJECT}
  COMMAND ${CMAKE_RC_COMPILER} -I ${DOODLIX_GENERATED} -O coff -i ${DOODLIX_GENERATED}/doodlix.rc
          -o ${DOODLIX_RC_OBJECT}
  DEPENDS ${DOODLIX_GENERATED}/doodlix.rc ${DOODLIX_GENERATED}/doodlix.manifest ${DOODLIX_SAVER_ICO}
  COMMENT "Compiling the resources"
  VERBATIM)

# DOODLIX.SCR: apps/doodlix-scr/ on the Win32 host.
doodlix_add_app(doodlix_scr doodlix-scr scr_main.cpp WIN32 SOURCES ${DOODLIX_RC_OBJECT}
                LIBRARIES doodlix_win32_host)
# One file that needs no DLL of the compiler's; symbols stripped; no link time in its header, so
# that one commit always gives the same file.
target_link_options(doodlix_scr PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
set_target_properties(doodlix_scr PROPERTIES OUTPUT_NAME DOODLIX SUFFIX .SCR)

# The stand-in for Windows' Screen Saver Settings that the Wine tests drive (a console program:
# its commands come on standard input).
add_executable(doodlix_settings_standin ${CMAKE_SOURCE_DIR}/tests/windows/settings_standin.cpp)
target_link_libraries(doodlix_settings_standin PRIVATE user32 gdi32)
target_link_options(doodlix_settings_standin PRIVATE -municode -static -static-libgcc -static-libstdc++ -s)
set_target_properties(doodlix_settings_standin PROPERTIES OUTPUT_NAME settings-standin)
# The hook it sets on the saver's thread to destroy a window of the saver as the system would.
add_library(doodlix_destroy_hook SHARED ${CMAKE_SOURCE_DIR}/tests/windows/destroy_hook.cpp)
target_link_libraries(doodlix_destroy_hook PRIVATE user32)
target_link_options(doodlix_destroy_hook PRIVATE -static -static-libgcc -static-libstdc++ -s)
set_target_properties(doodlix_destroy_hook PROPERTIES OUTPUT_NAME destroy-hook PREFIX "")

# The download: DOODLIX.SCR, its TADA.WAV, the licence and a short README.txt (both with the line
# ends of Windows, which older Notepads need to show more than one long line) in one zip,
# build/windows/doodlix-<version>-windows-x64.zip. Every entry gets the time of the last commit
# (as the build was configured) and a mode of its own, so that one commit always gives the same
# file, whatever the builder's umask.
set(DOODLIX_ZIP_DIR ${CMAKE_BINARY_DIR}/zip)
set(DOODLIX_ZIP ${CMAKE_BINARY_DIR}/doodlix-${PROJECT_VERSION}-windows-x64.zip)
configure_file(${CMAKE_SOURCE_DIR}/apps/doodlix-scr/README.txt ${DOODLIX_ZIP_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${DOODLIX_ZIP_DIR}/LICENSE @ONLY NEWLINE_STYLE CRLF)
# The time of every entry: SOURCE_DATE_EPOCH from the packager, else the last commit's.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DOODLIX_ZIP_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE DOODLIX_ZIP_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT DOODLIX_ZIP_EPOCH)
    set(DOODLIX_ZIP_EPOCH 1767225600)  # 2026-01-01, for a tree without its history
  endif()
endif()
# The files are packed by cmake/windows_zip.cmake, which sets their modes and times (see there).
set(DOODLIX_ZIP_FILES $<TARGET_FILE:doodlix_scr> ${CMAKE_BINARY_DIR}/TADA.WAV ${DOODLIX_ZIP_DIR}/LICENSE
                      ${DOODLIX_ZIP_DIR}/README.txt)
add_custom_command(
  OUTPUT ${DOODLIX_ZIP}
  COMMAND ${CMAKE_COMMAND} -DZIP=${DOODLIX_ZIP} -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage -DEPOCH=${DOODLIX_ZIP_EPOCH}
          "-DFILES=${DOODLIX_ZIP_FILES}" -P ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
  DEPENDS doodlix_scr ${DOODLIX_ZIP_FILES} ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
  COMMENT "Packing the Windows download"
  VERBATIM)
add_custom_target(doodlix_windows_zip ALL DEPENDS ${DOODLIX_ZIP})

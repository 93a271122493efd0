# The include rules of the tree, as a CTest test (cmake -DSOURCE_DIR=... -P check_includes.cmake):
# - the core (startup/, saver/, about/) includes only the layer's public headers, and no host
#   header, SDL, X11, XCB, windows.h, <chrono>, <thread>, or file and environment functions;
# - the layer's own files (ui/*.h, ui/*.cpp) include no host header (ui/<host>/...; ui/icons/ holds
#   the layer's images) and no window system;
# - nothing under ui/ includes the program (startup/, saver/, about/, resources/).
# Prints every violation as "FILE: RULE" and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR must name the tree to check")
endif()

set(public_ui_headers ui/app.h ui/controls.h ui/entry.h ui/form.h ui/geometry.h ui/image.h ui/winapi.h)
set(window_systems "^(SDL|SDL2/|X11/|xcb/|xkbcommon/|windows\\.h|winuser\\.h|wingdi\\.h|mmsystem\\.h)")
set(core_banned_std "^(chrono|thread|fstream|filesystem|cstdio|stdio\\.h|cstdlib|stdlib\\.h|unistd\\.h|fcntl\\.h)$")
set(core_banned_calls "(getenv|setenv|putenv|fopen|freopen|std::ifstream|std::ofstream|std::fstream)[ \t]*[(<]")

set(violations 0)
macro(violation file rule)
  message("${file}: ${rule}")
  math(EXPR violations "${violations} + 1")
endmacro()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/startup/*.h ${SOURCE_DIR}/startup/*.cpp ${SOURCE_DIR}/saver/*.h ${SOURCE_DIR}/saver/*.cpp
     ${SOURCE_DIR}/about/*.h ${SOURCE_DIR}/about/*.cpp ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  string(REGEX MATCH "^[^/]+" top ${file})
  string(REGEX MATCH "^ui/[^/]+/" host_folder ${file})
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    string(REGEX MATCH "^ui/[^/]+/" inc_host ${inc})
    if(inc_host STREQUAL "ui/icons/")  # the layer's own images, not a host
      set(inc_host "")
    endif()
    if(top STREQUAL "ui")
      if(inc MATCHES "^(startup|saver|about|resources)/")
        violation(${file} "ui/ includes the program: ${inc}")
      endif()
      if(NOT host_folder)
        if(inc_host)
          violation(${file} "a layer file includes a host header: ${inc}")
        endif()
        if(inc MATCHES "${window_systems}")
          violation(${file} "a layer file includes a window system: ${inc}")
        endif()
      endif()
    else()
      if(inc MATCHES "^ui/" AND NOT inc IN_LIST public_ui_headers)
        violation(${file} "the core includes a header that is not the layer's public face: ${inc}")
      endif()
      if(inc MATCHES "${window_systems}")
        violation(${file} "the core includes a window system: ${inc}")
      endif()
      if(inc MATCHES "${core_banned_std}")
        violation(${file} "the core includes <${inc}>, which reaches past the layer")
      endif()
    endif()
  endforeach()
  if(NOT top STREQUAL "ui")
    file(STRINGS ${SOURCE_DIR}/${file} calls REGEX "${core_banned_calls}")
    foreach(call IN LISTS calls)
      string(STRIP "${call}" call)
      violation(${file} "the core calls a file or environment function: ${call}")
    endforeach()
  endif()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include rule violation(s)")
endif()
message("include rules kept")

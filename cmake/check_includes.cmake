# The include rules the compiler cannot keep, as a CTest test (cmake -DSOURCE_DIR=... -P
# check_includes.cmake). The include roots already stop the core from reaching anything of ui/
# but its public face (ui/include/), and core/forbidden.h poisons the clock, random numbers, the
# environment, files, the console and threads there. What is left are the system's own headers,
# which every target reaches, and the source root, which the layer and the hosts share:
# - the core (core/) includes no window system and no system header (<filesystem>, <unistd.h>, ...);
# - the layer's own files (ui/*, ui/include/ui/*) include no host header (ui/<host>/...; ui/icons/
#   holds the layer's images) and no window system;
# - a host (ui/<host>/) includes no other host's header; ui/desktop/ (sound, session, keys) is shared
#   by the desktop hosts, and includes no host itself;
# - nothing under ui/ includes the program (core/) or an app (apps/).
# Prints every violation as "FILE: RULE" and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR must name the tree to check")
endif()

set(window_systems "^(SDL|SDL2/|X11/|xcb/|xkbcommon/|wayland-|windows\\.h|winuser\\.h|wingdi\\.h|mmsystem\\.h)")
set(core_banned_system "^(filesystem|unistd\\.h|fcntl\\.h|sys/.*|dlfcn\\.h|pthread\\.h|signal\\.h|csignal)$")

set(violations 0)
macro(violation file rule)
  message("${file}: ${rule}")
  math(EXPR violations "${violations} + 1")
endmacro()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
     ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  string(REGEX MATCH "^[^/]+" top ${file})
  string(REGEX MATCH "^ui/[^/]+/" host_folder ${file})
  if(host_folder STREQUAL "ui/include/" OR host_folder STREQUAL "ui/icons/")
    set(host_folder "")
  endif()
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
      if(inc MATCHES "^(core|apps)/")
        violation(${file} "ui/ includes the program or an app: ${inc}")
      endif()
      if(NOT host_folder)
        if(inc_host)
          violation(${file} "a layer file includes a host header: ${inc}")
        endif()
        if(inc MATCHES "${window_systems}")
          violation(${file} "a layer file includes a window system: ${inc}")
        endif()
      elseif(inc_host AND NOT inc_host STREQUAL host_folder AND NOT inc_host STREQUAL "ui/desktop/")
        violation(${file} "a host includes another host's header: ${inc}")
      endif()
    else()
      if(inc MATCHES "${window_systems}")
        violation(${file} "the core includes a window system: ${inc}")
      endif()
      if(inc MATCHES "${core_banned_system}")
        violation(${file} "the core includes <${inc}>, which reaches past the layer")
      endif()
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include rule violation(s)")
endif()
message("include rules kept")

# The include rules the compiler cannot keep, as a CTest test (cmake -DSOURCE_DIR=... -P
# check_includes.cmake). The include roots already stop the core from reaching anything of ui/
# but its public face (ui/include/), and core/forbidden.h poisons the clock, random numbers, the
# environment, files, the console and threads there. What is left are the system's own headers,
# which every target reaches, and the source root, which the layer and the hosts share:
# - the core (core/) includes no window system and no system header (<filesystem>, <unistd.h>, ...);
# - the pure layer (ui/layer/, ui/include/ui/) includes nothing of the run boundary (ui/run/), the
#   host kit (ui/kit/) or a host (ui/hosts/), and no window system;
# - the run boundary (ui/run/) includes no host kit, no host and no window system;
# - the host kit (ui/kit/) includes no host;
# - a host (ui/hosts/<host>/) includes no other host's header;
# - nothing under ui/ includes the program (core/) or an app (apps/).
# The rules name parts, not hosts: a new host folder under ui/hosts/ is covered as it is.
# Prints every violation as "FILE: RULE" and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR must name the tree to check")
endif()

set(window_systems "^(SDL|SDL2/|X11/|xcb/|xkbcommon/|wayland-|windows\\.h|winuser\\.h|wingdi\\.h|mmsystem\\.h)")
set(core_banned_system "^(filesystem|unistd\\.h|fcntl\\.h|sys/.*|dlfcn\\.h|pthread\\.h|signal\\.h|csignal)$")

# The parts of ui/ under the hosts: what a message calls a file of each, the parts it may not
# include, and whether a window system is barred from it.
set(layer_says "a layer file")
set(layer_bans "^(run|kit|hosts/)")
set(layer_no_window_system TRUE)
set(run_says "the run boundary")
set(run_bans "^(kit|hosts/)")
set(run_no_window_system TRUE)
set(kit_says "the host kit")
set(kit_bans "^hosts/")
set(kit_no_window_system FALSE)

set(violations 0)
macro(violation file rule)
  message("${file}: ${rule}")
  math(EXPR violations "${violations} + 1")
endmacro()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
     ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp)
# The part of ui/ a path is in: layer (with the public face), run, kit, or hosts/<host>.
function(ui_part path out)
  if(path MATCHES "^ui/hosts/([^/]+)/")
    set(${out} "hosts/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^ui/(layer|include|run|kit)/")
    set(part ${CMAKE_MATCH_1})
    if(part STREQUAL "include")
      set(part layer)
    endif()
    set(${out} ${part} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

foreach(file IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  string(REGEX MATCH "^[^/]+" top ${file})
  ui_part(${file} part)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(inc ${CMAKE_MATCH_1})
    ui_part(${inc} inc_part)
    if(top STREQUAL "ui")
      if(inc MATCHES "^(core|apps)/")
        violation(${file} "ui/ includes the program or an app: ${inc}")
      endif()
      if(part MATCHES "^(layer|run|kit)$")
        if(inc_part MATCHES "${${part}_bans}")
          violation(${file} "${${part}_says} includes a host header: ${inc}")
        endif()
        if(${part}_no_window_system AND inc MATCHES "${window_systems}")
          violation(${file} "${${part}_says} includes a window system: ${inc}")
        endif()
      elseif(inc_part MATCHES "^hosts/" AND NOT inc_part STREQUAL part)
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

# The libraries of the tree, defined once: the Linux build (CMakeLists.txt), the Windows build
# (cmake/windows.cmake) and the build machine's tools of the Windows build (cmake/native-tools/)
# all call these functions. Include roots keep the boundaries:
#   ui/include     the layer's public face (ui/app.h, ui/form.h, ...): all the core may include;
#   core/          the program's own headers (startup/, saver/, about/, resources/);
#   the source root, for the layer itself, the hosts, the apps, the tools and the tests only
#                  (ui/layer/host.h, ui/run/..., ui/kit/..., ui/hosts/<host>/..., apps/...);
#                  the core never gets it.
# The core is compiled with core/forbidden.h forced in, and the pure layer with ui/layer/forbidden.h:
# both forbid calls to the clock, random numbers, the environment, files, the console, threads and
# ending the process (ui/include/ui/forbidden_calls.h).

set(DOODLIX_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH DOODLIX_ROOT)
set(DOODLIX_GENERATED ${CMAKE_BINARY_DIR}/generated)

# The version header, from project(VERSION) alone: the core's about text and the apps' --version
# and resources read it.
function(doodlix_add_version)
  configure_file(${DOODLIX_ROOT}/cmake/templates/version.h.in
                 ${DOODLIX_GENERATED}/version/doodlix_version.h @ONLY)
  add_library(doodlix_version INTERFACE)
  target_include_directories(doodlix_version INTERFACE ${DOODLIX_GENERATED}/version)
endfunction()

# The layer's sources that need neither a glyph source nor the forms: what the build machine's
# tools of the Windows build draw with.
set(DOODLIX_DRAWING_SOURCES ui/layer/draw_target.cpp ui/layer/image.cpp ui/layer/surface.cpp
    ui/layer/surface_target.cpp ui/layer/text.cpp)

# doodlix_layer: the pure layer (ui/layer/: forms, controls, timers, the one loop, drawing through
# the hosts' targets), compiled with ui/layer/forbidden.h forced in, so that it reads no clock,
# environment or file. Public: ui/include. Its own headers and the host interface are for what links
# doodlix_ui_internal (the run boundary, the host kit, the glyph sources, the hosts, the apps, the
# tools and the tests).
function(doodlix_add_layer_from sources)
  add_library(doodlix_layer STATIC ${sources})
  target_include_directories(doodlix_layer PUBLIC ${DOODLIX_ROOT}/ui/include PRIVATE ${DOODLIX_ROOT})
  doodlix_keep_layer_boundary(doodlix_layer)
  add_library(doodlix_ui_internal INTERFACE)
  target_include_directories(doodlix_ui_internal INTERFACE ${DOODLIX_ROOT})
  target_link_libraries(doodlix_ui_internal INTERFACE doodlix_layer)
endfunction()

# The whole layer, for the programs, one library a part: the pure layer (doodlix_layer), the run
# boundary (doodlix_run: ui/run/, starting the program on a host, trace and record files, sound
# search) and what the hosts share (doodlix_kit: ui/kit/). The apps link the run boundary, the
# hosts the kit.
function(doodlix_add_layer)
  file(GLOB layer_sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/ui/layer/*.cpp)
  doodlix_add_layer_from("${layer_sources}")
  # The glyph sources are libraries of their own; each host links the one it draws with.
  file(GLOB run_sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/ui/run/*.cpp)
  list(FILTER run_sources EXCLUDE REGEX "/text_freetype\\.cpp$")
  add_library(doodlix_run STATIC ${run_sources})
  target_link_libraries(doodlix_run PUBLIC doodlix_ui_internal)
  file(GLOB kit_sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/ui/kit/*.cpp)
  list(FILTER kit_sources EXCLUDE REGEX "/text_baked\\.cpp$")
  add_library(doodlix_kit STATIC ${kit_sources})
  target_link_libraries(doodlix_kit PUBLIC doodlix_ui_internal)
endfunction()

# The drawing part of the layer alone, for the build machine's tools (font baker, icon maker).
function(doodlix_add_drawing_layer)
  list(TRANSFORM DOODLIX_DRAWING_SOURCES PREPEND ${DOODLIX_ROOT}/ OUTPUT_VARIABLE sources)
  doodlix_add_layer_from("${sources}")
endfunction()

# Text through FreeType over the font files: the simulation host's, and the font baker's.
function(doodlix_add_text_freetype font_dir)
  add_library(doodlix_text_freetype STATIC ${DOODLIX_ROOT}/ui/run/text_freetype.cpp)
  target_compile_definitions(doodlix_text_freetype PRIVATE DOODLIX_FONT_DIR="${font_dir}")
  target_link_libraries(doodlix_text_freetype PUBLIC doodlix_ui_internal PkgConfig::FREETYPE)
endfunction()

# The glyphs baked at build time by `baker` (a target or a program of the build machine), which
# the desktop and Windows hosts draw: they link no FreeType and open no font file.
function(doodlix_add_text_baked baker font_dir)
  set(baked ${DOODLIX_GENERATED}/baked_font_data.cpp)
  add_custom_command(
    OUTPUT ${baked}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOODLIX_GENERATED}
    COMMAND ${baker} ${baked} ${font_dir}
    DEPENDS ${baker} ${ARGN}
    COMMENT "Baking the program's glyphs"
    VERBATIM)
  add_library(doodlix_text_baked STATIC ${DOODLIX_ROOT}/ui/kit/text_baked.cpp ${baked})
  target_link_libraries(doodlix_text_baked PUBLIC doodlix_ui_internal)
endfunction()

# The program's own TADA.WAV, written by `synth` (a target or a program of the build machine)
# into `output`; the target doodlix_tada_wav makes it.
function(doodlix_add_fanfare synth output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${synth} ${output}
    DEPENDS ${synth} ${ARGN}
    COMMENT "Synthesising TADA.WAV"
    VERBATIM)
  add_custom_target(doodlix_tada_wav ALL DEPENDS ${output})
endfunction()

# The program: its images (doodlix_resources), the core (start-up, saver window, about window)
# and its entry point (ui::CreateProgram), an object library so that every executable that links
# it has the program the layer asks for.
function(doodlix_add_core)
  file(GLOB resource_sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/core/resources/*.cpp)
  file(GLOB resource_images CONFIGURE_DEPENDS ${DOODLIX_ROOT}/core/resources/*.xpm)
  add_library(doodlix_resources STATIC ${resource_sources})
  target_include_directories(doodlix_resources PUBLIC ${DOODLIX_ROOT}/core)
  set_source_files_properties(${resource_sources} PROPERTIES OBJECT_DEPENDS "${resource_images}")
  target_link_libraries(doodlix_resources PUBLIC doodlix_layer)
  doodlix_keep_core_boundary(doodlix_resources)

  file(GLOB core_sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/core/startup/*.cpp ${DOODLIX_ROOT}/core/saver/*.cpp
       ${DOODLIX_ROOT}/core/about/*.cpp)
  list(FILTER core_sources EXCLUDE REGEX "startup/entry\\.cpp$")
  add_library(doodlix_core STATIC ${core_sources})
  target_link_libraries(doodlix_core PUBLIC doodlix_layer doodlix_resources doodlix_version)
  doodlix_keep_core_boundary(doodlix_core)
  add_library(doodlix_entry OBJECT ${DOODLIX_ROOT}/core/startup/entry.cpp)
  target_link_libraries(doodlix_entry PUBLIC doodlix_core)
  doodlix_keep_core_boundary(doodlix_entry)
endfunction()

# A core library: the forbidden calls forced into each of its files.
function(doodlix_keep_core_boundary target)
  target_compile_options(${target} PRIVATE -include ${DOODLIX_ROOT}/core/forbidden.h)
endfunction()

# A pure-layer library: the forbidden calls forced into each of its files, as into the core's.
function(doodlix_keep_layer_boundary target)
  target_compile_options(${target} PRIVATE -include ${DOODLIX_ROOT}/ui/layer/forbidden.h)
endfunction()

# A host: doodlix_<name>_host from the sources of ui/hosts/<name>/ (C++, C, Objective-C++ and
# Objective-C, as a macOS host would have), linking the host kit and the libraries
# given after LIBRARIES (its glyph source among them, the run boundary if it needs it). Its headers are reached by the
# apps and tests as ui/hosts/<name>/...; the core cannot reach them.
function(doodlix_add_host name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  set(dir ${DOODLIX_ROOT}/ui/hosts/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.mm ${dir}/*.m)
  # CMake would pass over a source of a language not enabled without a word.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  foreach(kind IN ITEMS mm:OBJCXX m:OBJC c:C)
    string(REGEX REPLACE ":.*" "" ext ${kind})
    string(REGEX REPLACE ".*:" "" language ${kind})
    set(of_kind ${sources})
    list(FILTER of_kind INCLUDE REGEX "\\.${ext}$")
    if(of_kind AND NOT language IN_LIST languages)
      message(FATAL_ERROR "ui/hosts/${name}/ has ${language} sources: enable_language(${language}) before doodlix_add_host")
    endif()
  endforeach()
  add_library(doodlix_${name}_host STATIC ${sources})
  target_link_libraries(doodlix_${name}_host PUBLIC doodlix_kit ${arg_LIBRARIES})
endfunction()

# An app's own pieces (apps/<folder>/*.cpp but its main: its command line, say), as the library
# doodlix_app_<folder>, so that the tests reach them on any build machine. LIBRARIES: what they use.
function(doodlix_add_app_parts folder main)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LIBRARIES")
  file(GLOB sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/apps/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/${main}$")
  string(REPLACE "-" "_" lib doodlix_app_${folder})
  if(sources)
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${DOODLIX_ROOT})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${DOODLIX_ROOT})
  endif()
  if(arg_LIBRARIES)
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${lib} INTERFACE ${arg_LIBRARIES})
    else()
      target_link_libraries(${lib} PUBLIC ${arg_LIBRARIES})
    endif()
  endif()
endfunction()

# An app: the executable `target` from apps/<folder>/<main> (plus SOURCES, such as its compiled
# resources), over its pieces (doodlix_add_app_parts, with the LIBRARIES given: its host), the
# run boundary that starts the program on it, the program's entry and the version.
function(doodlix_add_app target folder main)
  cmake_parse_arguments(PARSE_ARGV 3 arg "WIN32" "" "SOURCES;LIBRARIES")
  doodlix_add_app_parts(${folder} ${main} LIBRARIES ${arg_LIBRARIES} doodlix_run doodlix_version)
  string(REPLACE "-" "_" lib doodlix_app_${folder})
  if(arg_WIN32)
    add_executable(${target} WIN32 ${DOODLIX_ROOT}/apps/${folder}/${main} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${lib} doodlix_entry)
  else()
    # The main is an object library too, linked before the entry's: Ninja puts linked object
    # libraries' objects before a target's own and Make after them, so with the main as the
    # target's own source the two generators linked the objects in another order and made
    # different programs (and Debian packages) of one commit.
    add_library(${lib}_main OBJECT ${DOODLIX_ROOT}/apps/${folder}/${main})
    target_link_libraries(${lib}_main PRIVATE ${lib} doodlix_entry)
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${lib}_main doodlix_entry ${lib})
  endif()
endfunction()

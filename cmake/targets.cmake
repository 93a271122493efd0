# The libraries of the tree, defined once: the Linux build (CMakeLists.txt), the Windows build
# (cmake/windows.cmake) and the build machine's tools of the Windows build (cmake/native-tools/)
# all call these functions. Include roots keep the boundaries:
#   ui/include     the layer's public face (ui/app.h, ui/form.h, ...): all the core may include;
#   core/          the program's own headers (startup/, saver/, about/, resources/);
#   the source root, for the layer itself, the hosts, the apps, the tools and the tests only
#                  (ui/layer/host.h, ui/run/..., ui/kit/..., ui/hosts/<host>/..., apps/...);
#                  the core never gets it.
# The core is compiled with core/forbidden.h forced in, which poisons the clock, random numbers,
# the environment, files, the console and threads there.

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
set(DOODLIX_DRAWING_SOURCES ui/layer/image.cpp ui/layer/surface.cpp ui/layer/surface_target.cpp
    ui/layer/text.cpp)

# doodlix_ui: the layer (forms, controls, timers, the one loop, drawing through the hosts' targets).
# Public: ui/include. Its own headers and the host interface are for the libraries that link
# doodlix_ui_internal (the glyph sources, the hosts, the apps, the tools and the tests).
function(doodlix_add_layer_from sources)
  add_library(doodlix_ui STATIC ${sources})
  target_include_directories(doodlix_ui PUBLIC ${DOODLIX_ROOT}/ui/include PRIVATE ${DOODLIX_ROOT})
  add_library(doodlix_ui_internal INTERFACE)
  target_include_directories(doodlix_ui_internal INTERFACE ${DOODLIX_ROOT})
  target_link_libraries(doodlix_ui_internal INTERFACE doodlix_ui)
endfunction()

# The whole layer, for the programs: the pure layer (ui/layer/), the run boundary (ui/run/) and
# what the hosts share (ui/kit/).
function(doodlix_add_layer)
  file(GLOB sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/ui/layer/*.cpp ${DOODLIX_ROOT}/ui/run/*.cpp
       ${DOODLIX_ROOT}/ui/kit/*.cpp)
  # The glyph sources are libraries of their own; each host links the one it draws with.
  list(FILTER sources EXCLUDE REGEX "/text_(freetype|baked)\\.cpp$")
  doodlix_add_layer_from("${sources}")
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
  target_link_libraries(doodlix_resources PUBLIC doodlix_ui)
  doodlix_keep_core_boundary(doodlix_resources)

  file(GLOB core_sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/core/startup/*.cpp ${DOODLIX_ROOT}/core/saver/*.cpp
       ${DOODLIX_ROOT}/core/about/*.cpp)
  list(FILTER core_sources EXCLUDE REGEX "startup/entry\\.cpp$")
  add_library(doodlix_core STATIC ${core_sources})
  target_link_libraries(doodlix_core PUBLIC doodlix_ui doodlix_resources doodlix_version)
  doodlix_keep_core_boundary(doodlix_core)
  add_library(doodlix_entry OBJECT ${DOODLIX_ROOT}/core/startup/entry.cpp)
  target_link_libraries(doodlix_entry PUBLIC doodlix_core)
  doodlix_keep_core_boundary(doodlix_entry)
endfunction()

# A core library: the poisoned names forced into each of its files.
function(doodlix_keep_core_boundary target)
  target_compile_options(${target} PRIVATE -include ${DOODLIX_ROOT}/core/forbidden.h)
endfunction()

# A host: doodlix_<name>_host from ui/hosts/<name>/*.cpp, linking the layer's internal side and the
# libraries given after LIBRARIES (its glyph source among them). Its headers are reached by the
# apps and tests as ui/hosts/<name>/...; the core cannot reach them.
function(doodlix_add_host name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  file(GLOB sources CONFIGURE_DEPENDS ${DOODLIX_ROOT}/ui/hosts/${name}/*.cpp)
  add_library(doodlix_${name}_host STATIC ${sources})
  target_link_libraries(doodlix_${name}_host PUBLIC doodlix_ui_internal ${arg_LIBRARIES})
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
# program's entry and the version.
function(doodlix_add_app target folder main)
  cmake_parse_arguments(PARSE_ARGV 3 arg "WIN32" "" "SOURCES;LIBRARIES")
  doodlix_add_app_parts(${folder} ${main} LIBRARIES ${arg_LIBRARIES} doodlix_version)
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

# The web build: the page of apps/doodlix-web/ with the program compiled to WebAssembly by
# Debian's emscripten (preset "web", tools/build-web), written to build/web/site/, a folder any
# static web server serves. Included by the top-level CMakeLists.txt instead of the Linux parts.
# Text comes from glyphs baked at build time (emscripten brings no FreeType here), and the build
# tools (font baker, icon maker, fanfare synthesiser) are built for this machine first, as for the
# Windows build.

include(${CMAKE_SOURCE_DIR}/cmake/native_tools.cmake)

# The program ends by an exception that unwinds every handler, so exceptions are caught for real,
# in every part of it (emscripten leaves catching out by default).
add_compile_options(-fexceptions)

include(${CMAKE_SOURCE_DIR}/cmake/targets.cmake)
set(DOODLIX_SITE ${CMAKE_BINARY_DIR}/site)

# The same libraries as the other builds: the layer, the glyphs baked by the native baker, the
# core and the web host; the page's main in apps/doodlix-web/.
doodlix_add_version()
doodlix_add_layer()
doodlix_add_text_baked(${DOODLIX_BAKE_FONT} ${DOODLIX_FONT_DIR} doodlix_native_tools)
doodlix_add_core()
doodlix_add_host(web LIBRARIES doodlix_text_baked)
doodlix_add_app(doodlix_web doodlix-web web_main.cpp LIBRARIES doodlix_web_host)

# Asyncify lets the one loop (and the loop inside a message box) wait as on any host: the wait
# unwinds to the browser and comes back when the page's event or timer wakes it.
set(DOODLIX_WEB_HOST_JS ${CMAKE_SOURCE_DIR}/ui/hosts/web/web_host.js)
target_link_options(doodlix_web PRIVATE
  -fexceptions -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFILESYSTEM=0
  "SHELL:--pre-js ${DOODLIX_WEB_HOST_JS}")
set_target_properties(doodlix_web PROPERTIES
  OUTPUT_NAME doodlix SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${DOODLIX_SITE}
  LINK_DEPENDS ${DOODLIX_WEB_HOST_JS})

# The page's own files, its favicon and the program's fanfare beside the program.
set(DOODLIX_PAGE_FILES index.html page.js page.css)
set(DOODLIX_SITE_FILES)
foreach(f IN LISTS DOODLIX_PAGE_FILES)
  add_custom_command(
    OUTPUT ${DOODLIX_SITE}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/apps/doodlix-web/${f} ${DOODLIX_SITE}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/apps/doodlix-web/${f}
    VERBATIM)
  list(APPEND DOODLIX_SITE_FILES ${DOODLIX_SITE}/${f})
endforeach()
doodlix_add_fanfare(${DOODLIX_SYNTH_FANFARE} ${DOODLIX_SITE}/TADA.WAV doodlix_native_tools)
add_custom_command(
  OUTPUT ${DOODLIX_SITE}/favicon.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DOODLIX_SITE}
  COMMAND ${DOODLIX_MAKE_ICONS} ${CMAKE_SOURCE_DIR}/core/resources/saver_icon.xpm ${DOODLIX_SITE}/favicon.ico
  DEPENDS doodlix_native_tools ${DOODLIX_MAKE_ICONS} ${CMAKE_SOURCE_DIR}/core/resources/saver_icon.xpm
  COMMENT "Making the page's icon"
  VERBATIM)
add_custom_target(doodlix_web_site ALL
  DEPENDS ${DOODLIX_SITE_FILES} ${DOODLIX_SITE}/favicon.ico doodlix_web doodlix_tada_wav)

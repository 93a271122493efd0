# The parts of the Windows build that also build on Linux, so that the Linux tests cover them: the
# icon maker, the fanfare synthesiser and the saver command-line mapping. The tests also link the
# baked glyphs (the desktop host's text, made in the top-level CMakeLists.txt), which one of them
# compares with FreeType's pixels. Included by the top-level CMakeLists.txt.

# Makes the icons of every size from the XPM art: the Windows .ico and the hicolor PNGs.
add_library(doodlix_icons STATIC ${CMAKE_SOURCE_DIR}/tools/icons.cpp)
target_link_libraries(doodlix_icons PUBLIC doodlix_ui_internal PNG::PNG)
add_executable(doodlix-make-icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
target_link_libraries(doodlix-make-icons PRIVATE doodlix_icons)

# Synthesises the program's own TADA.WAV, installed with the Linux build and shipped beside
# DOODLIX.SCR.
add_library(doodlix_fanfare STATIC ${CMAKE_SOURCE_DIR}/tools/fanfare.cpp)
target_include_directories(doodlix_fanfare PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(synth_fanfare ${CMAKE_SOURCE_DIR}/tools/synth_fanfare.cpp)
target_link_libraries(synth_fanfare PRIVATE doodlix_fanfare)
set(DOODLIX_TADA_WAV ${CMAKE_BINARY_DIR}/TADA.WAV)
doodlix_add_fanfare(synth_fanfare ${DOODLIX_TADA_WAV})

# DOODLIX.SCR's own pieces (its command line), tested here.
doodlix_add_app_parts(doodlix-scr scr_main.cpp)

if(TARGET doodlix_tests)
  target_link_libraries(doodlix_tests PRIVATE doodlix_text_baked doodlix_app_doodlix_scr doodlix_icons
                        doodlix_fanfare)
  target_compile_definitions(doodlix_tests PRIVATE DOODLIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

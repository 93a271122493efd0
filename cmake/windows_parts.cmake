# The parts of the Windows build that also build on Linux, so that the Linux tests cover them: the
# font baker and the baked text renderer (compared with FreeType's pixels), the icon maker,
# the fanfare synthesiser and the saver command-line mapping. Included by the top-level CMakeLists.txt.

# Renders the program's characters through ui/text.cpp into a glyph table.
add_executable(doodlix-bake-font ${CMAKE_SOURCE_DIR}/tools/bake_font.cpp)
target_link_libraries(doodlix-bake-font PRIVATE doodlix_ui)

# Makes the icons of every size from the XPM art: the Windows .ico and the hicolor PNGs.
add_library(doodlix_icons STATIC ${CMAKE_SOURCE_DIR}/tools/icons.cpp)
target_link_libraries(doodlix_icons PUBLIC doodlix_ui PNG::PNG)
add_executable(doodlix-make-icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
target_link_libraries(doodlix-make-icons PRIVATE doodlix_icons)

# Synthesises the program's own TADA.WAV, installed with the Linux build and shipped beside
# DOODLIX.SCR.
add_library(doodlix_fanfare STATIC ${CMAKE_SOURCE_DIR}/tools/fanfare.cpp)
target_include_directories(doodlix_fanfare PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(synth_fanfare ${CMAKE_SOURCE_DIR}/tools/synth_fanfare.cpp)
target_link_libraries(synth_fanfare PRIVATE doodlix_fanfare)
set(DOODLIX_TADA_WAV ${CMAKE_BINARY_DIR}/TADA.WAV)
add_custom_command(
  OUTPUT ${DOODLIX_TADA_WAV}
  COMMAND synth_fanfare ${DOODLIX_TADA_WAV}
  DEPENDS synth_fanfare
  COMMENT "Synthesising TADA.WAV"
  VERBATIM)
add_custom_target(doodlix_tada_wav ALL DEPENDS ${DOODLIX_TADA_WAV})

set(DOODLIX_BAKED_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/baked_font_data.cpp)
add_custom_command(
  OUTPUT ${DOODLIX_BAKED_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND doodlix-bake-font ${DOODLIX_BAKED_FONT_SOURCE} ${DOODLIX_FONT_DIR}
  DEPENDS doodlix-bake-font
  COMMENT "Baking the program's glyphs"
  VERBATIM)

# Only the ui::baked functions (no second TextRenderer), so that tests can link both renderers.
add_library(doodlix_text_baked STATIC ${CMAKE_SOURCE_DIR}/ui/text_baked.cpp ${DOODLIX_BAKED_FONT_SOURCE})
target_compile_definitions(doodlix_text_baked PRIVATE DOODLIX_TEXT_BAKED_ONLY)
target_include_directories(doodlix_text_baked PUBLIC ${CMAKE_SOURCE_DIR})

add_library(doodlix_win32_command_line STATIC ${CMAKE_SOURCE_DIR}/ui/win32/win32_command_line.cpp)
target_include_directories(doodlix_win32_command_line PUBLIC ${CMAKE_SOURCE_DIR})

if(TARGET doodlix_tests)
  target_link_libraries(doodlix_tests PRIVATE doodlix_text_baked doodlix_win32_command_line doodlix_icons
                        doodlix_fanfare)
  target_compile_definitions(doodlix_tests PRIVATE DOODLIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The two Rubik faces, fetched from the npm registry by tools/fetch-fonts.sh.
# Invalid font data crashes the framework at start-up, so refuse to build
# without real TrueType files.
set(PLUGWRIGHT_FONT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts")
set(PLUGWRIGHT_FONTS
  "${PLUGWRIGHT_FONT_DIR}/RubikRegular_goo.ttf"
  "${PLUGWRIGHT_FONT_DIR}/RubikBoldItalic_goo.ttf")

foreach(font IN LISTS PLUGWRIGHT_FONTS)
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "Font file missing: ${font}\nRun tools/fetch-fonts.sh (or ./run.sh / ./test.sh, which run it).")
  endif()
  file(READ "${font}" _magic LIMIT 4 HEX)
  if(NOT _magic STREQUAL "00010000")
    message(FATAL_ERROR "Not a TrueType font file: ${font}\nDelete it and run tools/fetch-fonts.sh again.")
  endif()
endforeach()

juce_add_binary_data(plugwright_fonts NAMESPACE BinaryData SOURCES ${PLUGWRIGHT_FONTS})
set_target_properties(plugwright_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)

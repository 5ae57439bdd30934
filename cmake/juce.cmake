# The JUCE modules, compiled once into one static library that the program,
# the tools, the tests and the benchmarks all link.
if(WIN32)
  include(windows)
endif()
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(ZLIB REQUIRED)

add_library(plugwright_juce STATIC)
target_link_libraries(plugwright_juce
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics
  PUBLIC
    juce::juce_recommended_config_flags)

set(PLUGWRIGHT_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_APPLICATION_NAME_STRING="Plugwright"
  JUCE_APPLICATION_VERSION_STRING="1.0.0")
target_compile_definitions(plugwright_juce PUBLIC ${PLUGWRIGHT_JUCE_DEFINITIONS})

# Consumers see the module headers and the definitions JUCE's module targets add.
target_include_directories(plugwright_juce INTERFACE
  $<TARGET_PROPERTY:plugwright_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(plugwright_juce INTERFACE
  $<TARGET_PROPERTY:plugwright_juce,COMPILE_DEFINITIONS>)

# JUCE's own headers trip GCC 12's dangling-pointer analysis; not our code.
target_compile_options(plugwright_juce PRIVATE -w)
# juce_core expands __DATE__ and __TIME__: ccache must hash the pinned date
# here (cmake/reproducible.cmake).
set_target_properties(plugwright_juce PROPERTIES
  CXX_COMPILER_LAUNCHER "${PLUGWRIGHT_DATED_LAUNCHER}" C_COMPILER_LAUNCHER "${PLUGWRIGHT_DATED_LAUNCHER}")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Debian builds JUCE against the system zlib, libpng and libjpeg.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PLUGWRIGHT_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)
  target_link_libraries(plugwright_juce PUBLIC ZLIB::ZLIB PkgConfig::PLUGWRIGHT_IMAGE_LIBS)
endif()

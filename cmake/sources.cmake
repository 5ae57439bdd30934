# The program's own code, one static library that the executable, the tools,
# the tests and the benchmarks link, so that tests exercise the real code.
file(GLOB PLUGWRIGHT_CORE_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/package/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/targets/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/services/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp")
# The entry point and the embedded package belong to the executable only.
list(REMOVE_ITEM PLUGWRIGHT_CORE_SOURCES
  "${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/app/application.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/package/embedded_package.cpp")
# Each system's platform layer lives in its own subfolder.
if(WIN32)
  file(GLOB _platform_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/*.cpp")
  # Goes into each executable instead (cmake/windows.cmake).
  list(REMOVE_ITEM _platform_sources "${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/dll_search.cpp")
else()
  file(GLOB _platform_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/platform/linux/*.cpp")
endif()

add_library(plugwright_core STATIC ${PLUGWRIGHT_CORE_SOURCES} ${_platform_sources})
target_include_directories(plugwright_core PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(plugwright_core PUBLIC plugwright_juce plugwright_fonts)
plugwright_enable_warnings(plugwright_core)

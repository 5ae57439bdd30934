function(plugwright_enable_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Hook for platform-specific executable settings (the Windows build adds its
# manifest and link flags here).
if(NOT COMMAND plugwright_platform_executable)
  function(plugwright_platform_executable target)
  endfunction()
endif()

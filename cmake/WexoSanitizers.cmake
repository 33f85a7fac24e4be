# Applies WEXO_SANITIZE to every target of the build.
# "-g1" keeps the lines and functions the reports name and compiles a good deal faster than "-g".
set(WEXO_DEBUG_INFO "-g" CACHE STRING "Debug information of the sanitizer builds")
if(WEXO_SANITIZE)
  string(REPLACE ";" "," _wexo_san "${WEXO_SANITIZE}")
  set(_wexo_san_flags -fsanitize=${_wexo_san} -fno-omit-frame-pointer ${WEXO_DEBUG_INFO})
  if(_wexo_san MATCHES "undefined")
    list(APPEND _wexo_san_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_wexo_san_flags})
  add_link_options(-fsanitize=${_wexo_san})
  # Sanitized tests run unoptimised code too slowly on the large-input cases.
  if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-O1)
    # Tracking where each optimised variable lives doubles GCC's compile time; the sanitizers'
    # reports need only the lines, which stay.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-fno-var-tracking-assignments)
    endif()
  endif()
endif()

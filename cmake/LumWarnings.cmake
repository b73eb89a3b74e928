# Warnings for the project's own targets (third-party headers are included as system headers).
function(lum_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wno-unused-parameter)
  # GCC 12 at -O3 (Release) reports overlapping or overflowing copies inside the standard library's
  # own std::string concatenation and std::vector insertion, where none can happen (a known fault
  # of that version). Only these two, only there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict -Wno-stringop-overflow>)
  endif()
endfunction()

# How every target is compiled and linked, and where the results go.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wimplicit-fallthrough -Werror
                    -Wno-missing-designated-field-initializers)
add_link_options(-fuse-ld=lld)

set(TARQUIL_SANITIZERS "" CACHE STRING "Comma-separated sanitizers to build with")
if(TARQUIL_SANITIZERS)
  add_compile_options(-fsanitize=${TARQUIL_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(TARQUIL_SANITIZED _GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${TARQUIL_SANITIZERS})
else()
  # Sanitizer runtimes live in the executable, so only plain builds can refuse undefined symbols.
  add_link_options(LINKER:--no-undefined LINKER:--as-needed)
endif()

option(TARQUIL_FUZZ "Instrument the code for libFuzzer and build the fuzz targets; needs a sanitizer's runtime")
if(TARQUIL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# One folder is one target. A folder's headers are on the include path only of the targets that name it,
# so an include that goes against the layering doesn't compile.

function(tarquil_glob_sources result)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# tarquil_library(<name> [OBJECT] [USES <seen by its headers>...] [PRIVATE <seen by its sources only>...])
function(tarquil_library name)
  cmake_parse_arguments(arg "OBJECT" "" "USES;PRIVATE" ${ARGN})
  tarquil_glob_sources(sources)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE .)
    target_link_libraries(${name} INTERFACE ${arg_USES})
    return()
  endif()
  if(arg_OBJECT)
    add_library(${name} OBJECT ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC .)
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
endfunction()

# One of the libraries that make up the host's shared library. Takes the arguments of tarquil_library.
function(tarquil_host_library name)
  tarquil_library(${name} OBJECT USES HostInterfaces ${ARGN})
  target_link_libraries(TarquilHost PRIVATE ${name})
  # The driver and the tests also see the host from the inside: its configuration, counters and hooks.
  target_include_directories(HostInternals INTERFACE .)
endfunction()

# tarquil_test(<name> <what it links>...): one GoogleTest program from the folder's sources. CTest runs
# each case in a process of its own, so process-wide state never leaks from one case into the next.
function(tarquil_test name)
  tarquil_glob_sources(sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} TestSupport GTest::gmock GTest::gtest_main)
  # Test bodies take longer to optimise than to run.
  target_compile_options(${name} PRIVATE -O0 -fno-sanitize=fuzzer-no-link)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()

# Adds every folder below this one that has a CMakeLists.txt, however deep.
function(tarquil_add_folders)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS */CMakeLists.txt)
  list(REMOVE_ITEM lists ${CMAKE_CURRENT_LIST_FILE})
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

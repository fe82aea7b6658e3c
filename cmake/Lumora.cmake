# Shared CMake helpers. Source lists are globbed so that adding a file to a
# folder needs no CMake edit; CONFIGURE_DEPENDS re-runs the glob on build.

# lumora_add_library(NAME DIR [DEPS ...]): one library per source folder.
# A folder without sources yet becomes an INTERFACE library so that the
# dependency graph is the same from the first day.
#
# Files include each other by their path from the repository root
# ("core/stage/instance.h"). A library does not publish the root, which would
# let any file include any other: it publishes a folder of its own in the
# build tree that holds one link, DIR, to its sources. A file therefore finds
# only the headers of its own folder and of the libraries it links, and an
# include that runs up the layers fails to compile.
function(lumora_add_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/([a-z0-9_]*_)?main\\.cpp$")
  set(published ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${published}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${published}/${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${published}/${dir} SYMBOLIC)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${published})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${published})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# lumora_add_test(DIR [DEPS ...]): one GoogleTest binary per tests/ folder,
# named test_<folder>, registered with ctest.
function(lumora_add_test dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(name test_${dir})
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests sit above every layer and share helpers under tests/.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
      LUMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      LUMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES TIMEOUT 300)
endfunction()

# lumora_assemble_movies(TARGET SRC_DIR OUT_DIR): assembles every .qasm file
# under SRC_DIR with qmvasm into OUT_DIR/<relative path>.qmv; TARGET builds
# them all. Image and sound files beside the sources are dependencies of
# every movie.
function(lumora_assemble_movies target src_dir out_dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.qasm)
  file(GLOB_RECURSE images CONFIGURE_DEPENDS ${src_dir}/*.png ${src_dir}/*.jpg ${src_dir}/*.wav ${src_dir}/*.mp3)
  set(movies)
  foreach(src ${sources})
    file(RELATIVE_PATH rel ${src_dir} ${src})
    string(REGEX REPLACE "\\.qasm$" ".qmv" rel ${rel})
    set(movie ${out_dir}/${rel})
    get_filename_component(movie_dir ${movie} DIRECTORY)
    add_custom_command(OUTPUT ${movie}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${movie_dir}
        COMMAND qmvasm ${src} -o ${movie}
        DEPENDS qmvasm ${src} ${images}
        COMMENT "Assembling ${rel}" VERBATIM)
    list(APPEND movies ${movie})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${movies})
endfunction()

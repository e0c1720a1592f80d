# The layers' include roots. A layer's sources see the source tree only through roots: its own,
# and those that come with the layers its link interface names. A root is a folder of the build
# tree holding symbolic links to the folders (or single headers) it shows, so an include of a
# layer not linked finds nothing and fails the build.

# orv_layer_root(<target> <PUBLIC|PRIVATE|INTERFACE> <path>...): <path>s are folders or headers
# relative to the source root; they are shown under the same relative path.
function(orv_layer_root target scope)
  set(root ${CMAKE_BINARY_DIR}/layers/${target}-${scope})
  foreach(path ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "orv_layer_root: ${path} is not in the source tree")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()

# orv_layer(<target> <STATIC|OBJECT> [EXCLUDE <file>...]): a library of every source of the
# calling folder and below, shown under the folder's own name. Every layer is compiled with
# hidden symbols: a shared library made of layers exports only what its map names.
function(orv_layer target type)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(file ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${target} ${type} ${sources})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  orv_layer_root(${target} PUBLIC ${folder})
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
endfunction()

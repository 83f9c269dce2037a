# Each library sees the headers of its own layer and of the layers below it, nothing else.
# qor_include_root(TARGET FOLDER...) makes a folder in the build tree that holds links to the
# given source folders only, and gives TARGET that folder as its public include folder; so
# `#include "engine/engine.h"` works from the window, while the engine cannot name a window
# header at all.
function(qor_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The program folder holds the program files exactly as they are shipped: the installer carries
# them byte for byte, and their recorded digests are those of the installed files. So each
# program file is stripped where it is built; its debug information goes to
# QOR_DEBUG_INFO_DIR/<file>.debug (build/debug-info, or build/<config>/debug-info with a
# multi-config generator), which a debugger finds through the link left in the program (gdb: set
# debug-file-directory to that folder). Sanitizer and Debug builds keep their symbols in place
# for readable reports.
set(QOR_DEBUG_INFO_DIR ${CMAKE_BINARY_DIR}${QOR_CONFIG_SUBDIR}/debug-info)

# After TARGET is linked, its debug information goes to DEBUG_FILE and TARGET is stripped, except
# in a Debug configuration (decided when building: a multi-config tree holds several).
function(qor_strip_to_debug_file target debug_file)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DCONFIG=$<CONFIG> -DOBJCOPY=${CMAKE_OBJCOPY} -DSTRIP=${CMAKE_STRIP}
      -DPROGRAM_FILE=$<TARGET_FILE:${target}> -DDEBUG_FILE=${debug_file}
      -P ${PROJECT_SOURCE_DIR}/cmake/strip_to_debug_file.cmake
    VERBATIM)
endfunction()

function(qor_ship_program_file target)
  if(QOR_SANITIZE)
    return()
  endif()
  qor_strip_to_debug_file(${target} ${QOR_DEBUG_INFO_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
endfunction()

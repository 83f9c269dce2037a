# The program folder holds the program files exactly as they are shipped: the installer carries
# them byte for byte, and their recorded digests are those of the installed files. So each
# program file is stripped where it is built; its debug information goes to
# ${CMAKE_BINARY_DIR}/debug-info/<file>.debug, which a debugger finds through the link left in
# the program (gdb: set debug-file-directory to that folder). Sanitizer and Debug builds keep
# their symbols in place for readable reports.
set(QOR_DEBUG_INFO_DIR ${CMAKE_BINARY_DIR}/debug-info)

function(qor_ship_program_file target)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP OR QOR_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  set(debug_file ${QOR_DEBUG_INFO_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QOR_DEBUG_INFO_DIR}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_STRIP} --strip-unneeded $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

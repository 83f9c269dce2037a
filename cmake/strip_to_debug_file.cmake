# Build-time script (cmake -P): moves the debug information of PROGRAM_FILE into DEBUG_FILE,
# strips PROGRAM_FILE and leaves in it the link by which a debugger finds DEBUG_FILE. A Debug
# configuration keeps its symbols in place.
#   cmake -DCONFIG=... -DOBJCOPY=... -DSTRIP=... -DPROGRAM_FILE=... -DDEBUG_FILE=... -P this
if(CONFIG STREQUAL "Debug")
  return()
endif()
get_filename_component(debug_dir ${DEBUG_FILE} DIRECTORY)
file(MAKE_DIRECTORY ${debug_dir})
foreach(step
    "${OBJCOPY};--only-keep-debug;${PROGRAM_FILE};${DEBUG_FILE}"
    "${STRIP};--strip-unneeded;${PROGRAM_FILE}"
    "${OBJCOPY};--add-gnu-debuglink=${DEBUG_FILE};${PROGRAM_FILE}")
  execute_process(COMMAND ${step} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

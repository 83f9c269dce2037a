# The digest tool writes its record into a folder that does not exist yet: Make, unlike Ninja,
# makes no folder for a command's output.
#   cmake -DTOOL=qor_manifest -DWORK=<scratch folder> -P this
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/program/main "the program")
foreach(mode text header)
  set(out ${WORK}/${mode}/not/made/yet/record)
  execute_process(COMMAND ${TOOL} ${mode} ${out} ${WORK}/program main
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${mode}: the tool failed (${result}): ${error}")
  endif()
  file(READ ${out} record)
  if(NOT record MATCHES "main")
    message(FATAL_ERROR "${mode}: the record does not name the program file:\n${record}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

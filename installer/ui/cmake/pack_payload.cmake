# Build-time step: lists every file of PROGRAM_DIR into QRC (as "main/<relative path>") and
# compiles it with RCC into the binary resource RCC_OUT. An absent folder gives an empty
# payload; the installer then reports its program file as missing.
#
# With STRIP set, the payload carries stripped copies of the program's ELF files (made in
# STAGE_DIR): debug information stays with the build, not with every installed copy.
cmake_minimum_required(VERSION 3.25)

set(entries "")
if(IS_DIRECTORY "${PROGRAM_DIR}")
  file(GLOB_RECURSE program_files LIST_DIRECTORIES false RELATIVE "${PROGRAM_DIR}"
       "${PROGRAM_DIR}/*")
  list(SORT program_files)
  if(STRIP AND STAGE_DIR)
    file(REMOVE_RECURSE "${STAGE_DIR}")
  endif()
  foreach(rel IN LISTS program_files)
    set(packed "${PROGRAM_DIR}/${rel}")
    if(STRIP AND STAGE_DIR)
      file(READ "${packed}" magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")
        set(packed "${STAGE_DIR}/${rel}")
        get_filename_component(packed_dir "${packed}" DIRECTORY)
        file(MAKE_DIRECTORY "${packed_dir}")
        execute_process(COMMAND "${STRIP}" --strip-unneeded -o "${packed}" "${PROGRAM_DIR}/${rel}"
                        RESULT_VARIABLE strip_result)
        if(NOT strip_result EQUAL 0)
          message(FATAL_ERROR "${STRIP} failed on ${PROGRAM_DIR}/${rel}")
        endif()
      endif()
    endif()
    string(APPEND entries "    <file alias=\"main/${rel}\">${packed}</file>\n")
  endforeach()
endif()

set(content "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/payload\">\n${entries}  </qresource>\n</RCC>\n")
file(WRITE "${QRC}" "${content}")
execute_process(COMMAND "${RCC}" --binary -o "${RCC_OUT}" "${QRC}"
                RESULT_VARIABLE rcc_result)
if(NOT rcc_result EQUAL 0)
  message(FATAL_ERROR "rcc failed to pack ${PROGRAM_DIR}")
endif()

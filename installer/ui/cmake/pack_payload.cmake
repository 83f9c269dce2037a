# Build-time step: lists every file of PROGRAM_DIR into QRC (as "main/<relative path>") and
# compiles it with RCC into the binary resource RCC_OUT. An absent folder gives an empty
# payload; the installer then reports its program file as missing.
cmake_minimum_required(VERSION 3.25)

set(entries "")
if(IS_DIRECTORY "${PROGRAM_DIR}")
  file(GLOB_RECURSE program_files LIST_DIRECTORIES false RELATIVE "${PROGRAM_DIR}"
       "${PROGRAM_DIR}/*")
  list(SORT program_files)
  foreach(rel IN LISTS program_files)
    string(APPEND entries "    <file alias=\"main/${rel}\">${PROGRAM_DIR}/${rel}</file>\n")
  endforeach()
endif()

set(content "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/payload\">\n${entries}  </qresource>\n</RCC>\n")
file(WRITE "${QRC}" "${content}")
execute_process(COMMAND "${RCC}" --binary -o "${RCC_OUT}" "${QRC}"
                RESULT_VARIABLE rcc_result)
if(NOT rcc_result EQUAL 0)
  message(FATAL_ERROR "rcc failed to pack ${PROGRAM_DIR}")
endif()

# The regression driver's own check, run by ctest: for each way a target can
# fail, a corpus holding the failing input makes the driver end with a
# failure and leave that input in "crash-<program>".
#   cmake -DPROGRAM=<driver check program> -DWORKDIR=<folder> -P CheckDriver.cmake

foreach(input throw fault)
  set(dir "${WORKDIR}/driver-check-${input}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/corpus")
  file(WRITE "${dir}/corpus/seed" "${input}")
  execute_process(COMMAND "${PROGRAM}" "${dir}/corpus" WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "the driver reported success on the input \"${input}\"")
  endif()
  get_filename_component(name "${PROGRAM}" NAME)
  if(NOT EXISTS "${dir}/crash-${name}")
    message(FATAL_ERROR "the driver left no crash-${name} for the input \"${input}\"")
  endif()
  file(READ "${dir}/crash-${name}" saved)
  if(NOT saved STREQUAL input)
    message(FATAL_ERROR "crash-${name} holds \"${saved}\" instead of \"${input}\"")
  endif()
  file(REMOVE_RECURSE "${dir}")
endforeach()

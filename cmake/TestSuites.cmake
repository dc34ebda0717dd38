# Runs inside ctest (a test include file, see orvanto_test): registers one
# ctest test per GoogleTest suite of a test program, so that a program starts
# once per suite rather than once per test. The suites are listed by the
# program itself and kept in a file until the program is built again.
#
#   orvanto_ctest_suites(<prefix> <program> <list file> <working folder>)

function(orvanto_ctest_suites prefix program list workdir)
  if(NOT EXISTS "${program}")
    add_test("${prefix}.NOT_BUILT" "${program}")
    return()
  endif()
  if(NOT EXISTS "${list}" OR "${program}" IS_NEWER_THAN "${list}")
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}"
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
                    TIMEOUT 120)
    if(NOT result EQUAL 0)
      # A program that cannot list its tests fails as one test that shows why.
      add_test("${prefix}.LIST_TESTS" "${program}" --gtest_list_tests)
      set_tests_properties("${prefix}.LIST_TESTS" PROPERTIES WORKING_DIRECTORY "${workdir}")
      return()
    endif()
    string(REPLACE "\n" ";" lines "${output}")
    set(suites "")
    foreach(line IN LISTS lines)
      # A suite line starts in the first column and ends in "." (a comment
      # about the type parameter may follow).
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        list(APPEND suites "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    file(WRITE "${list}" "${suites}")
  endif()
  file(READ "${list}" suites)
  foreach(suite IN LISTS suites)
    add_test("${prefix}.${suite}" "${program}" "--gtest_filter=${suite}.*")
    # A suite runs all its tests in one process: it may take a while under
    # the sanitizers on a busy machine.
    set_tests_properties("${prefix}.${suite}" PROPERTIES WORKING_DIRECTORY "${workdir}" TIMEOUT 1200)
  endforeach()
endfunction()

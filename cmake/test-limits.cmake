# The tests' time limits. Every test has a TIMEOUT property, so that any run of ctest, CI's or a
# contributor's own, ends a test that hangs and reports it by name as a timeout, with what it
# printed (the test scripts' waits say what they wait for), instead of waiting for ever.
#
#   calquo_test_limits(DEFAULT NAME SECONDS [NAME SECONDS...])
#       The limits of the tests by name, and the one of every test the list does not name. For
#       a test program whose tests CMake lists one by one (gtest_discover_tests), NAME is the
#       program's, and each of its tests has that limit.
#   calquo_test_limit(NAME VARIABLE)
#       Sets VARIABLE to the limit of NAME.
#   calquo_limit_tests_at_end()
#       Once the directory it is called in is done, every test added there without a TIMEOUT of
#       its own gets its limit: those added after the call too, so that no test is without one.
include_guard(GLOBAL)

function(calquo_test_limits default)
    set_property(GLOBAL PROPERTY CALQUO_TEST_LIMIT_DEFAULT ${default})
    set_property(GLOBAL PROPERTY CALQUO_TEST_LIMITS ${ARGN})
endfunction()

function(calquo_test_limit name variable)
    get_property(limits GLOBAL PROPERTY CALQUO_TEST_LIMITS)
    get_property(limit GLOBAL PROPERTY CALQUO_TEST_LIMIT_DEFAULT)
    list(FIND limits "${name}" index)
    if(index GREATER_EQUAL 0)
        math(EXPR index "${index} + 1")
        list(GET limits ${index} limit)
    endif()
    if(NOT limit)
        message(FATAL_ERROR "no time limit for the test ${name}, and no default")
    endif()
    set(${variable} ${limit} PARENT_SCOPE)
endfunction()

function(_calquo_limit_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT timeout)
        if(NOT timeout)
            calquo_test_limit(${test} limit)
            set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
        endif()
    endforeach()
endfunction()

macro(calquo_limit_tests_at_end)
    cmake_language(DEFER CALL _calquo_limit_tests)
endmacro()

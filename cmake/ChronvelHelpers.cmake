# Test names: tst_<what> for a test program (QtTest, or a script that checks
# files), e2e_<what> for a script that drives the built programs for real.
#
# chronvel_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [X11] [LABELS l ...])
# One QtTest executable per call, registered with CTest. Tests marked X11 need
# the display started by scripts/x11-fixture.sh and run with the "x11" label.
function(chronvel_add_test)
    cmake_parse_arguments(T "X11" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(T_X11)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "x11;${T_LABELS}" RESOURCE_LOCK x11display)
    else()
        set_tests_properties(${T_NAME} PROPERTIES LABELS "unit;${T_LABELS}"
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

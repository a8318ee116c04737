# The committed fixtures checked against the script that makes them.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME fixtures_made_by_their_script
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/fixtures/make_fixtures.py --check)
endif()

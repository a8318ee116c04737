# The data file checked by a reader that is not ours (Python's plistlib), and
# the committed fixtures checked against the script that makes them.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_executable(write_data_file ${CMAKE_SOURCE_DIR}/tools/write_data_file.cpp)
  target_link_libraries(write_data_file PRIVATE quillix_app)
  add_test(NAME data_file_read_by_plistlib
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/fixtures/check_data_file.py
      $<TARGET_FILE:write_data_file>)
  add_test(NAME fixtures_made_by_their_script
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/fixtures/make_fixtures.py --check)
endif()

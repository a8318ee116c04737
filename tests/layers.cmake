# The layers the build enforces: with a library's include flags, a header of
# a layer above it does not compile and one below it does.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME layers_see_only_what_is_below_them
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/build/layers_enforced.py ${CMAKE_BINARY_DIR})
endif()

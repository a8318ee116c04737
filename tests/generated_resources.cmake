# The committed SVG pictures and sounds are what tools/make_art.py and
# tools/make_sounds.py make, byte for byte.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME resources_made_by_their_scripts
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build/resources_made_by_their_scripts.sh ${CMAKE_SOURCE_DIR}
      ${Python3_EXECUTABLE})
endif()

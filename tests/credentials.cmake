# The product key and secret: checked when CMake configures, and kept out of
# compile_commands.json.
add_test(NAME product_credentials_checked_when_configuring
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build/credentials_check.sh ${CMAKE_SOURCE_DIR}/cmake/ProductCredentials.cmake)
add_test(NAME product_credentials_out_of_compile_commands
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build/credentials_out_of_compile_commands.sh ${CMAKE_BINARY_DIR})

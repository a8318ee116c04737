# The social gaming client's product key and secret. Their shape is checked
# here, when CMake configures, so that a wrong value stops the build with a
# clear message instead of an obscure compile error; the values themselves are
# never printed. They reach the code through a header in the build folder
# that only its owner can read, not through -D definitions, which
# compile_commands.json would repeat.
#
# Also runs as a script, for the tests:
#   cmake -DQUILLIX_PRODUCT_KEY=... -DQUILLIX_PRODUCT_SECRET=... -DOUTPUT_DIR=... -P ProductCredentials.cmake

set(QUILLIX_CREDENTIALS_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/ProductCredentials.h.in)

function(quillix_check_credential name length)
  set(value "${${name}}")
  if(value STREQUAL "")
    return()
  endif()
  string(LENGTH "${value}" actual)
  set(wrong "")
  if(NOT actual EQUAL ${length})
    set(wrong "it has ${actual} characters")
  endif()
  if(NOT value MATCHES "^[A-Za-z0-9]*$")
    if(wrong)
      string(APPEND wrong ", and ")
    endif()
    string(APPEND wrong "not all of them are ASCII letters or digits")
  endif()
  if(wrong)
    message(FATAL_ERROR
      "${name} must be exactly ${length} ASCII letters and digits, or empty for a build without one: "
      "${wrong} (the value is not shown here). Set it with -D${name}=... or in local.cmake.")
  endif()
endfunction()

# Checks both values and writes <output_dir>/quillix/ProductCredentials.h.
function(quillix_product_credentials output_dir)
  quillix_check_credential(QUILLIX_PRODUCT_KEY 21)
  quillix_check_credential(QUILLIX_PRODUCT_SECRET 43)
  configure_file(${QUILLIX_CREDENTIALS_TEMPLATE} ${output_dir}/quillix/ProductCredentials.h @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  quillix_product_credentials(${OUTPUT_DIR})
endif()

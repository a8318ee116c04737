# Without a display the program says so in one line and exits non-zero.
if(TARGET Quillix)
  add_test(NAME sdl_window_no_display
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy
      XDG_DATA_HOME=${CMAKE_BINARY_DIR}/no_display_data
      bash -c "out=$($<TARGET_FILE:Quillix> 2>&1); rc=$?; echo \"$out\"; [ $rc -ne 0 ] && [ \"$(printf '%s\\n' \"$out\" | grep -c 'no display available')\" = 1 ]")
  set_tests_properties(sdl_window_no_display PROPERTIES TIMEOUT 20)
endif()

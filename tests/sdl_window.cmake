# The real SDL window, under a private Xvfb display: a small scene drawn by
# the SDL platform itself, the same when the display is too small for the
# full-size window, letterboxed after a resize, and the real program.
add_executable(sdl_window_check ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SdlWindowCheck.cpp)
target_link_libraries(sdl_window_check PRIVATE quillix_sdl quillix_kit)

set(window_test bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/window_test.sh)
add_test(NAME sdl_window_scene
  COMMAND ${window_test} --size 640x960 -- $<TARGET_FILE:sdl_window_check>)
add_test(NAME sdl_window_small_display
  COMMAND ${window_test} --screen 800x600 --size 368x552 -- $<TARGET_FILE:sdl_window_check>)
add_test(NAME sdl_window_letterbox
  COMMAND ${window_test} --size 700x500 --bars -- $<TARGET_FILE:sdl_window_check> --resize 700x500)
# Real pointer input through the X server: the mouse is the finger, in
# screen points, at full size and letterboxed; the wheel scrolls.
find_package(X11 REQUIRED)
add_executable(x11_input ${CMAKE_CURRENT_SOURCE_DIR}/sdl/x11_input.c ${CMAKE_SOURCE_DIR}/tools/x11_window.c)
target_include_directories(x11_input PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(x11_input PRIVATE X11::X11 ${CMAKE_DL_LIBS})
add_test(NAME sdl_window_touches
  COMMAND ${window_test} --size 640x960
    --input $<TARGET_FILE:x11_input> "tap 320 480 drag 100 100 300 140 wheel down"
    --expect "touch began 160 240" --expect "touch ended 160 240"
    --expect "touch began 50 50" --expect "touch moved 150 70" --expect "touch ended 150 70"
    --expect "scroll 40"
    -- $<TARGET_FILE:sdl_window_check> --touches)
add_test(NAME sdl_window_touches_letterboxed
  COMMAND ${window_test} --size 700x500
    --input $<TARGET_FILE:x11_input> "tap 349 250 tap 183 0"
    --expect "touch began 160 240" --expect "touch ended 160 240" --expect "touch began 0 0"
    -- $<TARGET_FILE:sdl_window_check> --touches --resize 700x500)

# The vibration's shake: frames while it lasts, none after.
add_test(NAME sdl_window_shake
  COMMAND ${window_test} --size 640x960 --wait-for "shake: ok" -- $<TARGET_FILE:sdl_window_check> --shake)
if(TARGET Quillix)
  # SIGTERM ends the game as leaving it does: the data file is written.
  add_test(NAME sdl_window_quillix COMMAND ${window_test} --size 640x960
    --data-file ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/check_data_file.py -- $<TARGET_FILE:Quillix>)
  set_tests_properties(sdl_window_quillix PROPERTIES TIMEOUT 60)
endif()
set_tests_properties(sdl_window_scene sdl_window_small_display sdl_window_letterbox sdl_window_shake
  sdl_window_touches sdl_window_touches_letterboxed PROPERTIES TIMEOUT 60)

# The pure parts of the SDL backend, without a display.
add_executable(sdl_tests ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SdlBackendTest.cpp)
target_link_libraries(sdl_tests PRIVATE quillix_sdl quillix_kit GTest::gtest GTest::gtest_main)
gtest_discover_tests(sdl_tests DISCOVERY_MODE PRE_TEST)

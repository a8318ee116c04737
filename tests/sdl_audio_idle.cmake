# The real window's waiting loop and the sound device: closed by the loop
# itself once an effect is over, opened again by a press.
add_executable(sdl_audio_idle_check ${CMAKE_CURRENT_SOURCE_DIR}/sdl/SdlAudioIdleCheck.cpp)
target_link_libraries(sdl_audio_idle_check PRIVATE quillix_sdl quillix_kit)
add_test(NAME sdl_window_audio_idle
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/window_test.sh --size 640x960 --wait-for "audio idle: ok"
    -- $<TARGET_FILE:sdl_audio_idle_check>)
set_tests_properties(sdl_window_audio_idle PROPERTIES TIMEOUT 60)

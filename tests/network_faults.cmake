# Real faults met by the score service, as one table: score_player plays games
# through the real client in a process of its own; score_faults_tests starts
# it before, during and after each fault (a lock held by another program, a
# read-only file or folder, a full disk, damaged files, two copies at once,
# kills in the middle of saves).
add_executable(score_player ${CMAKE_CURRENT_SOURCE_DIR}/network/faults/ScorePlayer.cpp)
target_link_libraries(score_player PRIVATE quillix_app quillix_headless)
# The test APIs in tests/support.
target_include_directories(score_player PRIVATE ${CMAKE_SOURCE_DIR})

add_executable(score_faults_tests ${CMAKE_CURRENT_SOURCE_DIR}/network/faults/ScoreFaultsTest.cpp)
target_link_libraries(score_faults_tests PRIVATE quillix_network quillix_headless PkgConfig::SQLITE
  GTest::gtest GTest::gtest_main)
target_compile_definitions(score_faults_tests PRIVATE QUILLIX_SCORE_PLAYER="$<TARGET_FILE:score_player>")
add_dependencies(score_faults_tests score_player)
gtest_discover_tests(score_faults_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 600)

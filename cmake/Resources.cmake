# Copies resources/ next to the built program and renders every SVG image
# to name.png (1x) and name@2x.png (2x) with rsvg-convert. Tall pictures,
# shown a screenful at a time, are also cut into strips 64 points high
# (name.strip0.png, ...; name@2x.strip0.png, ...), so that the program decodes
# only the part on screen.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(RES_STRIPPED_PICTURES howtoplay)
set(RES_STRIP_POINTS 64)
add_executable(quillix_strips ${CMAKE_SOURCE_DIR}/tools/strips.cpp)
target_link_libraries(quillix_strips PRIVATE PkgConfig::CAIRO)

set(RES_OUT ${CMAKE_BINARY_DIR}/bin/resources)
file(GLOB_RECURSE RES_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/*.wav
  ${CMAKE_SOURCE_DIR}/resources/*.json
  ${CMAKE_SOURCE_DIR}/resources/*.png)
file(GLOB_RECURSE RES_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/*.svg)

set(RES_OUTPUTS)
foreach(f ${RES_FILES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/resources ${f})
  add_custom_command(OUTPUT ${RES_OUT}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${RES_OUT}/${rel}
    DEPENDS ${f} VERBATIM)
  list(APPEND RES_OUTPUTS ${RES_OUT}/${rel})
endforeach()

foreach(svg ${RES_SVGS})
  get_filename_component(base ${svg} NAME_WE)
  set(one ${RES_OUT}/images/${base}.png)
  set(two ${RES_OUT}/images/${base}@2x.png)
  set(cut)
  set(stamp)
  if(base IN_LIST RES_STRIPPED_PICTURES)
    math(EXPR two_points "2 * ${RES_STRIP_POINTS}")
    set(stamp ${CMAKE_BINARY_DIR}/resources-${base}.strips)
    set(cut
      COMMAND $<TARGET_FILE:quillix_strips> ${one} ${RES_STRIP_POINTS}
      COMMAND $<TARGET_FILE:quillix_strips> ${two} ${two_points}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp})
  endif()
  add_custom_command(OUTPUT ${one} ${two} ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RES_OUT}/images
    COMMAND ${RSVG_CONVERT} --zoom=1 -o ${one} ${svg}
    COMMAND ${RSVG_CONVERT} --zoom=2 -o ${two} ${svg}
    ${cut}
    DEPENDS ${svg} $<$<BOOL:${stamp}>:quillix_strips> VERBATIM)
  list(APPEND RES_OUTPUTS ${one} ${two} ${stamp})
endforeach()

add_custom_target(quillix_resources ALL DEPENDS ${RES_OUTPUTS})

# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build (make web): the game's libraries and the program, compiled with Emscripten
# into ostrel.js, ostrel.wasm and ostrel.data (the data set, preloaded read-only at /data),
# beside our own page. The data set comes from the desktop build's generator (OSTREL_WEB_DATA).
set(OSTREL_WEB_DATA "" CACHE PATH "the generated data set to package (build/data)")
option(OSTREL_WEB_SIMD "Span routines on WebAssembly SIMD (through the SSE headers)" ON)
if(NOT OSTREL_WEB_DATA OR NOT EXISTS ${OSTREL_WEB_DATA}/Worlds)
  message(FATAL_ERROR "OSTREL_WEB_DATA must name a generated data set (make all makes build/data).")
endif()

if(OSTREL_WEB_SIMD)
  add_compile_options(-msimd128 -msse2)
endif()
# The program's threads (render bands, texture loader, music stream, autosave writer) are
# pthreads in Web Workers: the page must be cross-origin isolated.
add_compile_options(-pthread)
add_link_options(-pthread)

ostrel_library(core)
ostrel_library(platform ostrel_core)
ostrel_library(raster ostrel_core)
ostrel_library(input ostrel_core)
ostrel_library(textures ostrel_raster ostrel_core)
ostrel_library(engine ostrel_textures ostrel_raster ostrel_platform ostrel_core)
ostrel_library(sound ostrel_platform ostrel_core)
ostrel_library(shapes ostrel_engine)
ostrel_library(landscape ostrel_shapes)
ostrel_library(objects ostrel_landscape ostrel_sound)
ostrel_library(world ostrel_objects)
ostrel_library(content ostrel_landscape ostrel_sound)
# World bundles (zip files) are opened by the desktop program only: the browser has no libzip.
ostrel_library(app ostrel_input ostrel_content ostrel_world ostrel_engine ostrel_platform)
# The conversions from other programs' formats need libraries the browser build has not; the
# game never calls them.
get_target_property(content_srcs ostrel_content SOURCES)
list(FILTER content_srcs EXCLUDE REGEX "/(sound_import|png_image|picture_file|model_export|model_import|texture_import|texture_export|music_import|heightmap)\\.cpp$")
set_target_properties(ostrel_content PROPERTIES SOURCES "${content_srcs}")
# The data set is the preloaded package at /data; the user's files live in the home folder.
set_property(SOURCE src/core/file_path.cpp APPEND PROPERTY COMPILE_DEFINITIONS OSTREL_FIXED_DATA_FOLDER="/data")

add_executable(ostrel src/app/main.cpp)
target_link_libraries(ostrel PRIVATE ostrel_app)
set(web_link
  # The page calls main after the user's files are loaded from browser storage.
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sENVIRONMENT=web,worker
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS,IDBFS,ENV]
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sINITIAL_MEMORY=536870912
  -sTOTAL_STACK=4194304
  # The program's own waits (title pictures, the frame's present, the pause) hand the page
  # back to the browser and resume from its callbacks.
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  -sASYNCIFY_IMPORTS=[ostrel_web_next_frame,ostrel_web_yield,ostrel_web_sleep]
  --js-library ${PROJECT_SOURCE_DIR}/src/platform/web/web_library.js
  --pre-js ${PROJECT_SOURCE_DIR}/web/user_files.js
  --preload-file ${OSTREL_WEB_DATA}@/data
  --exclude-file ${OSTREL_WEB_DATA}/.stamp)
# Every thread starts at once from the pool: the program's thread must never wait for a
# worker to be made, which happens only while the page is given back.
list(APPEND web_link -sPTHREAD_POOL_SIZE=12)
target_link_options(ostrel PRIVATE ${web_link})
set_target_properties(ostrel PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/web/web_library.js;${PROJECT_SOURCE_DIR}/web/user_files.js;${OSTREL_WEB_DATA}/.stamp")

# The page and its scripts beside the program.
set(page_outputs)
foreach(file index.html page.js page.css controls.html)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file})
  list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(page ALL DEPENDS ${page_outputs})

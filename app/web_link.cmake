# The browser build's executable: cutboard.js and cutboard.wasm, with the game's data packed
# into cutboard.data (mounted at /data) and the fonts it draws with (at /fonts). The page that
# loads them comes from web/ (scripts/build-web.sh puts it beside them).
target_link_libraries(cutboard_app PUBLIC cutboard_game)

add_executable(cutboard ${web_srcs})
target_link_libraries(cutboard PRIVATE cutboard_app)
target_compile_definitions(cutboard PRIVATE CUTBOARD_VERSION="${PROJECT_VERSION}")
set_target_properties(cutboard PROPERTIES SUFFIX ".js")

# The browser has no fontconfig: the two faces the interface asks for travel with the data.
set(web_fonts "")
foreach(face "League Spartan:style=Bold" "DejaVu Sans")
  execute_process(COMMAND fc-match -f "%{file}" "${face}" OUTPUT_VARIABLE file RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${file}")
    message(FATAL_ERROR "The font \"${face}\" is not installed: run scripts/setup.sh")
  endif()
  get_filename_component(name "${file}" NAME)
  list(APPEND web_fonts "SHELL:--preload-file ${file}@/fonts/${name}")
endforeach()

# The data folder that is packed (another one shows how the page reports a broken data file).
set(CUTBOARD_WEB_DATA_DIR "${CUTBOARD_SOURCE_DATA_DIR}" CACHE PATH "The data folder the browser build packs")

target_link_options(cutboard PRIVATE
  "SHELL:--preload-file ${CUTBOARD_WEB_DATA_DIR}@/data"
  ${web_fonts}
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web_pre.js"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s TOTAL_STACK=1048576"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_FUNCTIONS=_main,_cutboard_state,_cutboard_storage_ready"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  -lidbfs.js)
# A change of the data packs it again.
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${CUTBOARD_WEB_DATA_DIR}/*")
set_property(TARGET cutboard APPEND PROPERTY LINK_DEPENDS ${data_files} "${CMAKE_CURRENT_SOURCE_DIR}/web_pre.js")

# The web build's libraries. The C ones are built for WebAssembly from the distribution's
# source packages into CUTBOARD_WEB_PREFIX (scripts/web-deps.sh); the header-only ones are the
# system's own, seen through a folder of links so that the host's C headers stay out; WebGL2,
# OpenAL and the browser's file system come with Emscripten.
if(NOT CUTBOARD_WEB_PREFIX OR NOT EXISTS "${CUTBOARD_WEB_PREFIX}/lib")
  message(FATAL_ERROR "CUTBOARD_WEB_PREFIX must name the web libraries' folder (made by scripts/web-deps.sh)")
endif()
set(CUTBOARD_HOST_INCLUDE "/usr/include" CACHE PATH "Where the header-only libraries are installed")

set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(entry nlohmann glm stb tiny_gltf.h)
  if(NOT EXISTS "${CUTBOARD_HOST_INCLUDE}/${entry}")
    message(FATAL_ERROR "${CUTBOARD_HOST_INCLUDE}/${entry} is missing: run scripts/setup.sh --web")
  endif()
  file(CREATE_LINK "${CUTBOARD_HOST_INCLUDE}/${entry}" "${host_headers}/${entry}" SYMBOLIC)
endforeach()

function(cutboard_web_import name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;LINK_OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
  endif()
  foreach(lib ${ARG_LIBS})
    set(path "${CUTBOARD_WEB_PREFIX}/lib/lib${lib}.a")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${path} is missing: run scripts/web-deps.sh again")
    endif()
    target_link_libraries(${name} INTERFACE "${path}")
  endforeach()
  if(ARG_LINK_OPTIONS)
    target_link_options(${name} INTERFACE ${ARG_LINK_OPTIONS})
  endif()
endfunction()

set(web_include "${CUTBOARD_WEB_PREFIX}/include")
cutboard_web_import(nlohmann_json::nlohmann_json INCLUDES "${host_headers}")
cutboard_web_import(glm::glm INCLUDES "${host_headers}")
cutboard_web_import(Threads::Threads)
cutboard_web_import(PkgConfig::SQLITE3 INCLUDES "${web_include}" LIBS sqlite3)
cutboard_web_import(PkgConfig::ZLIB INCLUDES "${web_include}" LIBS z)
cutboard_web_import(PkgConfig::BULLET INCLUDES "${web_include}/bullet" LIBS BulletDynamics BulletCollision LinearMath)
cutboard_web_import(PkgConfig::FREETYPE INCLUDES "${web_include}/freetype2" LIBS freetype z)
# Sound files are decoded with libvorbisfile (OGG) and the engine's own WAV reader.
cutboard_web_import(cutboard_web_vorbis INCLUDES "${web_include}" LIBS vorbisfile vorbis ogg)
cutboard_web_import(cutboard_web_gl LINK_OPTIONS "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
cutboard_web_import(cutboard_web_openal LINK_OPTIONS "-lopenal")

# Exceptions are WebAssembly's own (no cost until one is thrown), on every object of the build.
add_compile_options(-fwasm-exceptions)
# This C++ library has the coroutine types only under std::experimental (engine/core/routine.h).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fwasm-exceptions)

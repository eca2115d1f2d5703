find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
# The desktop window (platform/window): SDL2 and its image and font libraries.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
# Their headers and libraries without SDL's -D_REENTRANT, which glibc has no
# use for and which would turn the precompiled headers away.
add_library(brem_sdl2 INTERFACE)
foreach(module IN ITEMS SDL2 SDL2_IMAGE SDL2_TTF SDL2_MIXER)
  target_include_directories(brem_sdl2 SYSTEM INTERFACE ${${module}_INCLUDE_DIRS})
  target_link_libraries(brem_sdl2 INTERFACE ${${module}_LINK_LIBRARIES})
endforeach()

# luasocket ships only versioned shared objects for each Lua release.
find_library(LUASOCKET_LIBRARY NAMES liblua5.4-socket.so.2 lua5.4-socket REQUIRED)
find_path(LUASOCKET_INCLUDE_DIR luasocket.h PATHS /usr/include/lua5.4 REQUIRED)
add_library(brem_luasocket INTERFACE)
target_link_libraries(brem_luasocket INTERFACE "${LUASOCKET_LIBRARY}")
target_include_directories(brem_luasocket INTERFACE "${LUASOCKET_INCLUDE_DIR}")

# Every outside library, found once, as imported targets named deps::<name>
# (or the package's own target where it ships one).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenAL REQUIRED)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

if(DEADLINE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DEADLINE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Header-only packages without a CMake config of their own.
add_library(deps::bullet INTERFACE IMPORTED)
target_link_libraries(deps::bullet INTERFACE PkgConfig::BULLET)
get_target_property(_bullet_inc PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(deps::bullet PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_bullet_inc}")

add_library(deps::stb INTERFACE IMPORTED)
target_include_directories(deps::stb SYSTEM INTERFACE /usr/include/stb)

add_library(deps::tweeny INTERFACE IMPORTED)
find_path(TWEENY_INCLUDE_DIR tweeny.h PATH_SUFFIXES tweeny)
if(TWEENY_INCLUDE_DIR)
  target_include_directories(deps::tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})
endif()

add_library(deps::httplib INTERFACE IMPORTED)
target_link_libraries(deps::httplib INTERFACE Threads::Threads)

add_library(deps::sdl2 INTERFACE IMPORTED)
target_link_libraries(deps::sdl2 INTERFACE SDL2::SDL2)

# the window asks the X server what SDL cannot tell (a fullscreen request nobody applies)
find_package(X11)
add_library(deps::x11 INTERFACE IMPORTED)
if(X11_FOUND)
  target_link_libraries(deps::x11 INTERFACE X11::X11)
  target_compile_definitions(deps::x11 INTERFACE DEADLINE_HAVE_X11=1)
endif()

add_library(deps::gl INTERFACE IMPORTED)
target_link_libraries(deps::gl INTERFACE GLEW::GLEW OpenGL::GL)

add_library(deps::openal INTERFACE IMPORTED)
target_link_libraries(deps::openal INTERFACE ${OPENAL_LIBRARY})
target_include_directories(deps::openal SYSTEM INTERFACE ${OPENAL_INCLUDE_DIR})

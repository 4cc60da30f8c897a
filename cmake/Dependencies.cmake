# Every third-party library comes from a Debian package (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(Bullet REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)

# Bullet's module gives plain variables; wrap them in one target with SYSTEM includes so its
# headers never trip our warning flags.
if(NOT TARGET pacerun::bullet)
  add_library(pacerun_bullet INTERFACE)
  target_include_directories(pacerun_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(pacerun_bullet INTERFACE ${BULLET_LIBRARIES})
  add_library(pacerun::bullet ALIAS pacerun_bullet)
endif()

if(PACERUN_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PACERUN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

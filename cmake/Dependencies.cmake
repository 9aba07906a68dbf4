# Third-party libraries, all from the distribution's packages.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS html core base)
# Debian's wxWidgets has no package config: wrap the found variables in one target.
add_library(pointry_wx INTERFACE)
target_include_directories(pointry_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(pointry_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(pointry_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(pointry_wx INTERFACE ${wxWidgets_LIBRARIES})

# The toolkit draws with cairo on GTK 3; the panels write line pixels straight
# into its image surface and keep the pango layouts of their labels.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)

find_package(nlohmann_json 3.11 REQUIRED)
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
find_package(JPEG REQUIRED)

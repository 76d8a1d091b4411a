# Fully static programs for the device: stock firmware has an older C library
# and none of our libraries, so the binary must need nothing from it.
#
# pkg-config is asked for the static link lines (private dependencies such as
# FreeType's libpng, bz2 and brotli), and only archives are accepted when
# those names are turned into files. libzip and a FreeType with only the
# TrueType driver come from our own builds of Debian's source packages
# (scripts/build-device-deps.sh), found in the device cache.
set(PKG_CONFIG_ARGN --static)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_LINK_SEARCH_START_STATIC ON)
set(CMAKE_LINK_SEARCH_END_STATIC ON)
add_link_options(-static)

if(DEFINED ENV{VAVU_DEVICE_CACHE})
  set(vavu_default_cache "$ENV{VAVU_DEVICE_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(vavu_default_cache "$ENV{XDG_CACHE_HOME}/va-vu/device")
else()
  set(vavu_default_cache "$ENV{HOME}/.cache/va-vu/device")
endif()
set(VAVU_DEVICE_CACHE "${vavu_default_cache}" CACHE PATH
    "Where scripts/build-device-deps.sh keeps the static device libraries")

set(vavu_device_pc "")
foreach(lib IN ITEMS libzip freetype)
  if(NOT EXISTS "${VAVU_DEVICE_CACHE}/${lib}/lib/pkgconfig")
    message(FATAL_ERROR "No static ${lib} for the device in ${VAVU_DEVICE_CACHE}: "
                        "run scripts/install-deps.sh aarch64 first")
  endif()
  list(APPEND vavu_device_pc "${VAVU_DEVICE_CACHE}/${lib}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" vavu_device_pc "${vavu_device_pc}")
set(ENV{PKG_CONFIG_PATH} "${vavu_device_pc}")

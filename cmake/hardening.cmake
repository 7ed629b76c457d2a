# Debian's hardening flags for the optimised builds, the ones that ship
# (scripts/run.sh and scripts/package.sh build the same program): fortified
# libc calls, stack protector, control-flow protection, read-only relocations
# bound at start, position-independent executables. dpkg-buildflags gives
# them where it exists; its optimisation, debug and path-map flags are left to
# the build type. The sanitizers and fuzzer bring their own instrumentation,
# and _FORTIFY_SOURCE needs optimisation, so those builds and Debug go without.
option(KVR_HARDENING "Build with Debian's hardening flags (optimised builds without sanitizers)" ON)

set(KVR_HARDENED OFF)
if(KVR_HARDENING AND NOT (KVR_SANITIZE OR KVR_SANITIZE_THREAD OR KVR_FUZZ)
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(KVR_HARDENED ON)
endif()

if(KVR_HARDENED)
  # Bookworm's dpkg-buildflags, for a machine without it.
  set(compile_flags -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
  set(link_flags -Wl,-z,relro -Wl,-z,now)
  find_program(KVR_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KVR_DPKG_BUILDFLAGS)
    set(compile_flags)
    set(link_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KVR_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(g.*|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      if(kind STREQUAL LDFLAGS)
        list(APPEND link_flags ${flags})
      else()
        list(APPEND compile_flags ${flags})
      endif()
    endforeach()
  endif()
  # Newer dpkg-buildflags add these on amd64 themselves.
  foreach(flag -fstack-clash-protection -fcf-protection)
    if(NOT flag IN_LIST compile_flags)
      list(APPEND compile_flags ${flag})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES compile_flags)
  add_compile_options(${compile_flags})
  add_link_options(${link_flags})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  string(JOIN " " shown ${compile_flags} ${link_flags})
  message(STATUS "Hardening: ${shown}, position-independent executables")
endif()

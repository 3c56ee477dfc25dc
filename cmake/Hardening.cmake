# Hardened as Debian builds its programs: the program and its engine module
# take addresses, file names and pages' data from the network. The flags are
# those dpkg-buildflags gives with every hardening feature on: the strong
# stack protector, _FORTIFY_SOURCE, format checks, full RELRO and BIND_NOW
# (the compiler builds PIE by default). Where dpkg-buildflags is missing, the
# same flags as Debian 12's.
#
# Left out of what dpkg-buildflags gives: -g and -O, which the build type
# decides, and the file prefix maps, which rename the source paths that the
# debugger and the sanitizers' reports show. _FORTIFY_SOURCE needs an optimised
# build and does not go with AddressSanitizer, which checks the same calls
# itself: it is defined only in optimised builds without the sanitizers.

set(hardening_cppflags -D_FORTIFY_SOURCE=2)
set(hardening_cxxflags -fstack-protector-strong -Wformat -Werror=format-security)
set(hardening_ldflags -Wl,-z,relro -Wl,-z,now)

find_program(TAVIK_DPKG_BUILDFLAGS dpkg-buildflags)
if(TAVIK_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TAVIK_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (status ${status})")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g[0-9]*$|^-O.*$|^-f(file|debug|macro)-prefix-map=")
    string(TOLOWER ${kind} name)
    set(hardening_${name} ${flags})
  endforeach()
endif()

# Control-flow protection: Debian 12's dpkg-buildflags does not give it yet
# (later ones do, as their "branch" hardening feature).
include(CheckCXXCompilerFlag)
if(NOT hardening_cxxflags MATCHES "-fcf-protection|-mbranch-protection")
  check_cxx_compiler_flag(-fcf-protection TAVIK_HAS_CF_PROTECTION)
  if(TAVIK_HAS_CF_PROTECTION)
    list(APPEND hardening_cxxflags -fcf-protection)
  endif()
endif()

set(optimised_build "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS hardening_cppflags)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    if(NOT TAVIK_SANITIZE)
      add_compile_options("$<${optimised_build}:${flag}>")
    endif()
  else()
    add_compile_options(${flag})
  endif()
endforeach()
add_compile_options(${hardening_cxxflags})
add_link_options(${hardening_ldflags})
list(JOIN hardening_cppflags " " cppflags)
list(JOIN hardening_cxxflags " " cxxflags)
list(JOIN hardening_ldflags " " ldflags)
message(STATUS "Hardening: ${cppflags} ${cxxflags} ${ldflags}")

# Reads the project's one list of Debian packages, packaging/debian-packages.txt
# (its head describes the format), as tools/install-deps does.
#
#   tavik_debian_packages(<variable> <section>)
#
# sets <variable> to the packages of <section>, in the list's order. A section
# the list lacks, or one without packages, is an error: the package would
# otherwise lose its dependencies without a word.

set(TAVIK_DEBIAN_PACKAGE_LIST ${CMAKE_SOURCE_DIR}/packaging/debian-packages.txt)
# The list changes what the configure writes (the package's dependencies).
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TAVIK_DEBIAN_PACKAGE_LIST})

function(tavik_debian_packages variable wanted_section)
  file(STRINGS ${TAVIK_DEBIAN_PACKAGE_LIST} lines)
  set(section "")
  set(packages)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "^\\[(.*)\\]$")
      string(STRIP "${CMAKE_MATCH_1}" section)
    elseif(line AND section STREQUAL wanted_section)
      separate_arguments(names UNIX_COMMAND "${line}")
      list(APPEND packages ${names})
    endif()
  endforeach()
  if(NOT packages)
    message(FATAL_ERROR "${TAVIK_DEBIAN_PACKAGE_LIST} lists no packages under [${wanted_section}]")
  endif()
  set(${variable} ${packages} PARENT_SCOPE)
endfunction()

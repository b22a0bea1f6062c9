# Writes the header that names this build: the project's version and the day it was
# built (UTC, or SOURCE_DATE_EPOCH's day for a reproducible package). Rewritten only
# when its text changes, so a build on the same day recompiles nothing.
#   cmake -DOUT=<header> -DVERSION=<x.y.z> -P builddate.cmake
string(TIMESTAMP day "%Y-%m-%d" UTC)
set(text "// Generated at build time by packaging/builddate.cmake\n#define VELQUOR_VERSION \"${VERSION}\"\n#define VELQUOR_BUILD_DATE \"${day}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")

#!/bin/sh
# The program front ($1) needs only the C and C++ runtimes, the XCB libraries,
# libsystemd (the session bus, to read KWin's windows for --list-windows)
# and, in a sanitizer build, the sanitizers' runtimes: Qt, ICU, cairo, curl
# and the rest are the desktop module's, so that the quick commands start
# fast. Prints the front's libraries, or the ones it should not need.
set -eu
needed=$(readelf --dynamic "$1" | sed -n 's/^.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || { echo "no libraries read from $1"; exit 1; }
light='^(libc|libm|libstdc\+\+|libgcc_s|libasan|libubsan|libsystemd|libxcb(-[a-z]+)?)\.so\.[0-9]+$'
heavy=$(printf '%s\n' "$needed" | grep -Ev "$light" || true)
if [ -n "$heavy" ]; then
  echo "the program front needs" $heavy
  exit 1
fi
echo "the program front needs" $needed

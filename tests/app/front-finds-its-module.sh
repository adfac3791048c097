#!/bin/sh
# The program front ($1), copied alone into a fresh tree ($3), says which
# desktop module it lacks; with the module ($2) where a package installs it
# ($4, relative to the program's folder) it runs the demonstration; a module
# next to it comes first, and one that cannot be loaded is named with the
# loader's reason. Each run's exit code follows its output.
set -u
tree=$3
rm -rf "$tree"
mkdir -p "$tree/bin"
cp "$1" "$tree/bin/brisval-nimbra"
demo() { "$tree/bin/brisval-nimbra" --backend sim --fast --duration 1 2>&1; echo "exit=$?"; }
echo "-- alone"
demo
echo "-- installed"
mkdir -p "$tree/bin/$4"
ln -s "$2" "$tree/bin/$4/"
demo
echo "-- broken next to it"
: >"$tree/bin/$(basename "$2")"
demo
rm -rf "$tree"

#!/usr/bin/env bash
# Under X: what the program does with texture images it cannot use, as a user would meet them.
# A missing file or a folder: the program starts (the folder with its message); a truncated SGI
# file: its message and status 1.
set -u
run_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$run_dir"/f3f "$run_dir"/k2-f3f.air "$run_dir"/*.rgba "$run_dir"/*.raw "$work"/
cd "$work"
failed=0

# Runs the program for two seconds; prints its status (124 when it was still running).
run_for_a_while() {
    timeout 2 ./f3f >out.txt 2>&1
    echo $?
}

sed 's/^water_texture water.rgba/water_texture nowhere.rgba/' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 124 ] || { echo "FAIL: missing texture file: status $status"; cat out.txt; failed=1; }

mkdir a_folder.rgba
sed 's/^water_texture water.rgba/water_texture a_folder.rgba/' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 124 ] || { echo "FAIL: folder as texture: status $status"; failed=1; }
grep -q "File a_folder.rgba doesn't appear to be an SGI rgb file!" out.txt || { echo "FAIL: no message for the folder"; failed=1; }

head -c 3000 water.rgba > cut.rgba
sed 's/^water_texture water.rgba/water_texture cut.rgba/' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 1 ] || { echo "FAIL: truncated texture: status $status"; failed=1; }
grep -q "Texture image cut.rgba ends before its image is complete." out.txt || { echo "FAIL: no message for the truncated file"; failed=1; }

[ $failed = 0 ] && echo "ok: missing, folder and truncated texture images"
exit $failed

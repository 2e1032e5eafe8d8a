#!/usr/bin/env bash
# Under X: what the program does with texture images it cannot use, as a user would meet them.
# A missing file: the program says so and starts; a sky texture in a folder of its own is read; an
# image that is there but cannot be used (a folder, a loop of links, a truncated SGI file): its
# message naming the file and status 1.
set -u
source "$(dirname "$0")/x_window.sh"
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
grep -q "^Texture image nowhere.rgba is missing; its surface is drawn without it.$" out.txt ||
    { echo "FAIL: no message for the missing file"; failed=1; }

mkdir sky && cp clouds.raw sky/clouds.raw
sed 's|^sky_texture clouds.raw|sky_texture sky/clouds.raw|' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 124 ] || { echo "FAIL: sky texture in a folder: status $status"; cat out.txt; failed=1; }
grep -q "Texture image" out.txt && { echo "FAIL: the sky texture in a folder was not read:"; grep "Texture image" out.txt; failed=1; }

mkdir a_folder.rgba
sed 's/^water_texture water.rgba/water_texture a_folder.rgba/' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 1 ] || { echo "FAIL: folder as texture: status $status"; failed=1; }
grep -q "^Texture image a_folder.rgba is a folder, not an image.$" out.txt || { echo "FAIL: no message for the folder"; cat out.txt; failed=1; }

ln -s loop_b.rgba loop_a.rgba && ln -s loop_a.rgba loop_b.rgba
sed 's/^water_texture water.rgba/water_texture loop_a.rgba/' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 1 ] || { echo "FAIL: a loop of links as texture: status $status"; failed=1; }
grep -q "^Texture image loop_a.rgba cannot be read (Too many levels of symbolic links).$" out.txt ||
    { echo "FAIL: no message for the loop of links"; cat out.txt; failed=1; }

head -c 3000 water.rgba > cut.rgba
sed 's/^water_texture water.rgba/water_texture cut.rgba/' "$run_dir"/f3f.cfg > f3f.cfg
status=$(run_for_a_while)
[ "$status" = 1 ] || { echo "FAIL: truncated texture: status $status"; failed=1; }
grep -q "Texture image cut.rgba ends before its image is complete." out.txt || { echo "FAIL: no message for the truncated file"; failed=1; }

[ $failed = 0 ] && echo "ok: missing, folder, link loop, truncated texture images and a sky texture in a folder"
exit $failed

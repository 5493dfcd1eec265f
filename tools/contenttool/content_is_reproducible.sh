#!/bin/sh
# content_is_reproducible.sh CONTENTTOOL SITETOOL SOURCES PACKSCRIPT LOOSE NOW CMAKE PROGRAM
# Makes the program content twice as the build does (the art staged by contenttool, the
# page templates and their gallery page by sitetool with one set time, the art packed by
# PACKSCRIPT) and fails unless the two program folders hold the same bytes.
set -eu
contenttool=$1 sitetool=$2 sources=$3 pack=$4 loose=$5 now=$6 cmake=$7 program=$8
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export QT_QPA_PLATFORM=offscreen
for r in a b; do
    stage=$d/$r/stage
    "$contenttool" "$stage" "$sources" "$program"
    mkdir -p "$stage/ART/Templates" "$stage/Browsers"
    for s in "$sources"/templates/*.json; do
        "$sitetool" gallery template "$s" "$stage/ART/Templates/$(basename "$s" .json).pgv" --now "$now"
    done
    cp "$sources/templates/pagewizards.txt" "$stage/ART/Templates/"
    "$sitetool" gallery wizdt "$stage/ART/Templates" "$stage/Browsers/WizDt" --now "$now"
    "$cmake" -DSTAGE="$stage" -DCONTENT="$d/$r/content" -DSITETOOL="$sitetool" -DLOOSE="$loose" -P "$pack"
done
diff -r "$d/a/content" "$d/b/content"
# Something was packed, and nothing loose is left but the folders read file by file.
test -s "$d/a/content/ART/Buttons/map.dat"
test -s "$d/a/content/ART/Templates/family.pgv"
test -s "$d/a/content/Browsers/WebDt"
left=$(cd "$d/a/content/ART" && find . -type f ! -name graphics.dat ! -name map.dat ! -name '*.pgv' | grep -v -E "^\./($(echo "$loose" | tr ';' '|'))/" || true)
if [ -n "$left" ]; then
    echo "loose files in the packed art: $left" >&2
    exit 1
fi

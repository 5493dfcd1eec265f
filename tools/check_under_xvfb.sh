#!/usr/bin/env bash
# Runs the program's first-hour checks on a virtual X display, as a user's session runs
# it (the xcb platform, real key and mouse events through the X server): every accelerator
# while a text is edited, Ctrl+E on a selected text, a font dragged from the Text gallery,
# a text beyond the page's edge, a typed absolute folder in Save to Hard Drive.
# Usage: tools/check_under_xvfb.sh [BUILD_DIR]   (default build/dev, built with test_app,
# test_editor and test_gallery). Needs xvfb-run (scripts/install-deps).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
command -v xvfb-run >/dev/null || { echo "check_under_xvfb: xvfb-run is missing (run scripts/install-deps)" >&2; exit 2; }
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
run() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$build/tests/$1" --gtest_filter="$2"
}
run test_app 'FirstHour*:DialogsTest.FolderPicker*:PublishingCommandsTest.SaveToHardDrive*'
run test_editor 'TextEditingTest.ATextMadeOrTypedBeyondThePage*:TextEditingTest.TextFromFile*:FolioViewTest.BeyondThePage*:PropertySheetTest.AnObjectPlacedBeyond*'
run test_gallery 'TextArtDropTest.*'

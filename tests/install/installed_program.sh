#!/bin/sh
# installed_program.sh BUILD_DIR BUILT_PROGRAM SITETOOL SOURCE_DIR
#
# Installs the build into a prefix of its own and checks what a desktop needs of it: the
# desktop entry validates, the site-file type is registered with the ".lsf" pattern and the
# program as its default, and the program, from the build tree and installed, opens a site
# named on its command line with no LATTICA_HOME: the site file is locked while it is open,
# and the tip of the day has read "tips.txt" of the program folder (its time is in the
# profile). The program folder's files keep the source's times, built and installed, so a
# rebuild does not restart the tip of the day. Offscreen, in a home made for the test.
set -eu
build=$1
built=$2
sitetool=$3
source=$4
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installed_program: $*" >&2; exit 1; }

unset LATTICA_HOME
export QT_QPA_PLATFORM=offscreen TZ=UTC
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.txt" || fail "cmake --install failed"

for f in bin/lattica bin/lattica-sitetool lib/lattica/libFtpUpload.so share/lattica/tips.txt \
         share/lattica/Help/index.html share/lattica/Help/keys.html share/lattica/ART share/applications/lattica.desktop \
         share/mime/packages/lattica.xml share/icons/hicolor/scalable/apps/lattica.svg; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
desktop-file-validate "$prefix/share/applications/lattica.desktop" || fail "the desktop entry does not validate"
for copy in "$build/content/tips.txt" "$prefix/share/lattica/tips.txt"; do
  [ "$(stat -c %Y "$copy")" = "$(stat -c %Y "$source/content/tips.txt")" ] ||
    fail "$copy is not as old as the source's: the tip of the day would start again at the first tip"
done

# The desktop's tools, in a home of the test's own.
home=$work/home
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_DATA_DIRS="$prefix/share:/usr/share"
mkdir -p "$XDG_DATA_HOME/applications"
cp "$prefix/share/applications/lattica.desktop" "$XDG_DATA_HOME/applications/"
xdg-mime install --mode user --novendor "$prefix/share/mime/packages/lattica.xml" ||
  fail "xdg-mime does not take the site-file type"
grep -q '^[0-9]*:application/x-lattica-site:\*\.lsf' "$XDG_DATA_HOME/mime/globs2" ||
  fail "the site-file type has no *.lsf pattern"
xdg-mime default lattica.desktop application/x-lattica-site
[ "$(xdg-mime query default application/x-lattica-site)" = lattica.desktop ] ||
  fail "the site-file type does not open with the program"

"$sitetool" sample "$work/Family Site.lsf" --pages 2 --pictures 1 > /dev/null
site=$work/Family\ Site.lsf

# Starts PROGRAM on the site from another folder and waits until it holds the site and has
# read the tips of FOLDER; then ends it.
runs() {
  program=$1
  folder=$2
  rm -rf "$XDG_CONFIG_HOME/HalvardMedia"
  (cd / && exec "$program" "$site") > "$work/run.txt" 2>&1 &
  pid=$!
  stamp=$(date -r "$folder/tips.txt" '+%a %b %e %H:%M:%S %Y')
  profile="$XDG_CONFIG_HOME/HalvardMedia/Lattica 2.0/profile.ini"
  for i in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/run.txt" >&2; fail "$program ended early"; }
    if ! flock -n "$site" true 2>/dev/null && grep -qF "TimeStamp=sz:$stamp" "$profile" 2>/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      pid=
      return 0
    fi
    sleep 0.5
  done
  cat "$work/run.txt" >&2
  [ -f "$profile" ] && cat "$profile" >&2
  fail "$program did not open the site with the program folder $folder"
}
runs "$built" "$build/content"
runs "$prefix/bin/lattica" "$prefix/share/lattica"
echo "installed_program: ok"

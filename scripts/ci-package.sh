#!/usr/bin/env bash
# CI: makes the .deb, checks it with lintian and the software centres' validators
# (appstreamcli --pedantic, desktop-file-validate), installs it with apt, runs the
# installed demo headless from two working folders, asks its version, removes it with apt
# and checks that none of its files is left.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
export DEBIAN_FRONTEND=noninteractive

scripts/make-deb.sh
cd build-deb
deb="$(ls velkaroshin_*_amd64.deb)"
version="$(dpkg-deb -f "$deb" Version)"
echo "package: $deb"
dpkg-deb -f "$deb" Depends Suggests

# No lintian errors; its warnings are shown.
install_packages lintian >/dev/null
lintian --fail-on error "$deb"
check_software_centre "$deb"

$sudo apt-get install -y -qq "./$deb" >/dev/null
files="$(mktemp)"
dpkg-query -L velkaroshin >"$files"   # what remove_package_checked looks for afterwards
# The commands are in /usr/games, which root's search path may lack.
export PATH="$PATH:/usr/games"
echo "installed: $(command -v velkaroshin) $(command -v velkaroshin-capture)"

# The installed runner from / and from /tmp: both libraries load (no "qelto.dll" or
# "Finit"), the first module plays (no "Mod yok"), and the trace lands in the working folder.
for folder in / /tmp; do
  (
    cd "$folder"
    rm -f t.jsonl
    velkaroshin-capture --trace t.jsonl --max-frames 400
    trace="${folder%/}/t.jsonl"
    fail() { echo "run from $folder: $1" >&2; head -20 "$trace" >&2; exit 1; }
    grep -q '"ev":"box"' "$trace" && fail "a message box: $(grep '"ev":"box"' "$trace")"
    grep -q '"call":"FSOUND_Init","args":\[44100,4,0\],"result":1' "$trace" || fail "the sound library did not start"
    grep -q '"call":"FMUSIC_LoadSong","args":\["fandiro.mod"\],"result":[1-9]' "$trace" || fail "fandiro.mod did not load"
    grep -q '"call":"FMUSIC_PlaySong"' "$trace" || fail "fandiro.mod did not play"
    grep -q '"ev":"step","name":"LogoScene"' "$trace" || fail "the engine library did not start the scenes"
    grep -q '"ev":"end","code":0,"frame":400' "$trace" || fail "the run did not end at frame 400"
    echo "run from $folder: $(grep -c '"ev":"sound"' "$trace") sound calls, fandiro.mod playing, no message box"
    rm -f "$trace"
  )
done

answer="$(velkaroshin --version)"
echo "velkaroshin --version: $answer"
[ "$answer" = "velkaroshin $version" ] || { echo "expected: velkaroshin $version" >&2; exit 1; }

remove_package_checked "$files"

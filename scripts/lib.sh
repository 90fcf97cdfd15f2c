# shellcheck shell=bash
# lib.sh - what the scripts share; sourced, never run. The installs of what the machine
# lacks, the deb-src twins of its apt entries, and for the two cross builds
# (scripts/build-windows.sh, scripts/build-web.sh): Debian's source versions they build,
# the source packages (downloaded once into one folder beside both caches), the cached
# builds of the libraries (build_dep), the art and module makers of this machine and the
# licences a download carries.
#
# The caller may set TOOL (its name, for messages; the script's name by default). The cross
# builds also set CACHE (their own cache folder), BUILD (their build folder) and JOBS.

# A failing step inside a command substitution stops the script too (set -e alone leaves
# it off there): `work=$(unpack ...)` must not go on without its source.
shopt -s inherit_errexit
VELK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TOOL=${TOOL:-$(basename "$0" .sh)}
# apt and what writes into /etc go through sudo unless this is root.
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
# Where the dependency caches and the downloaded source packages lie.
CACHE_TOP=${XDG_CACHE_HOME:-$HOME/.cache}/velkaroshin
SOURCES=${VELK_SOURCES:-$CACHE_TOP/sources}   # VELK_SOURCES: another cache's downloads

# --- installs ----------------------------------------------------------------------------------

# apt's package lists, refreshed once a run.
apt_update() {
  if [ -z "${VELK_APT_UPDATED:-}" ]; then
    $sudo apt-get update -qq
    VELK_APT_UPDATED=1
  fi
}

# Lets dpkg and apt take the packages of another architecture beside this machine's
# (multiarch), if they do not yet: the package lists are read again before the next install.
add_architecture() {  # architecture (arm64, armhf, ...)
  if [ "$1" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qx "$1"; then
    return 0
  fi
  echo "$TOOL: adding the architecture $1 (dpkg --add-architecture)"
  $sudo dpkg --add-architecture "$1"
  VELK_APT_UPDATED=""
}

# Installs those of the Debian packages named that the machine lacks (NAME:ARCH for
# another architecture's).
install_packages() {  # package...
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# --- deb-src entries ---------------------------------------------------------------------------
# apt-get source needs deb-src entries. A machine without any gets the deb-src twin of each
# of its own deb entries of this Debian release (the suites named by its codename: bookworm,
# bookworm-updates, bookworm-security, ...): the same URIs, suites, components and options,
# signed-by keys included, so a machine that reaches Debian through a mirror or a proxy
# fetches its sources the same way. One-line entries give one-line twins, deb822 stanzas
# deb822 twins.

# The one-line deb-src twins of the one-line entries in the files (sources.list, *.list).
deb_src_lines() {  # codename file...
  local codename=$1; shift
  awk -v codename="$codename" '
    function ours(suite) {
      return suite == codename || index(suite, codename "-") == 1 || index(suite, codename "/") == 1
    }
    { sub(/#.*/, "") }
    $1 == "deb" {
      i = 2                                 # the options in brackets, if any, come first
      if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
      if (!ours($(i + 1))) next
      sub(/^[ \t]*deb[ \t]+/, "deb-src "); sub(/[ \t]+$/, "")
      print
    }' "$@"
}

# The deb822 deb-src twins of the deb822 stanzas in the files (*.sources): each stanza of
# type deb that is not disabled and names a suite of this release, with its suites cut to
# those and every other field (continuation lines too) as it is.
deb_src_stanzas() {  # codename file...
  local codename=$1; shift
  awk -v codename="$codename" '
    function ours(suite) {
      return suite == codename || index(suite, codename "-") == 1 || index(suite, codename "/") == 1
    }
    function flush(   i, s, n, parts, kept) {
      if (deb && enabled && n_fields > 0) {
        n = split(suites, parts, /[ \t]+/); kept = ""
        for (i = 1; i <= n; i++) if (parts[i] != "" && ours(parts[i])) kept = kept (kept == "" ? "" : " ") parts[i]
        if (kept != "") {
          s = "Types: deb-src\n"
          for (i = 1; i <= n_fields; i++) s = s (field[i] ~ /^Suites:/ ? "Suites: " kept : field[i]) "\n"
          printf "%s%s", (printed ? "\n" : ""), s
          printed = 1
        }
      }
      deb = 0; enabled = 1; n_fields = 0; suites = ""
    }
    BEGIN { enabled = 1 }
    FNR == 1 { flush() }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (n_fields > 0 && !in_types) field[n_fields] = field[n_fields] "\n" $0; next }
    {
      name = tolower($0); sub(/:.*/, "", name)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
      in_types = 0
      if (name == "types") {
        in_types = 1
        n = split(value, t, /[ \t]+/)
        for (j = 1; j <= n; j++) if (t[j] == "deb") deb = 1
        next
      }
      if (name == "enabled" && tolower(value) == "no") enabled = 0
      if (name == "suites") suites = value
      field[++n_fields] = $0
    }
    END { flush() }' "$@"
}

# The files apt reads its entries from, under an apt folder (/etc/apt by default).
apt_source_files() {  # format (list|sources) [apt folder]
  local etc=${2:-/etc/apt} f
  if [ "$1" = list ] && [ -f "$etc/sources.list" ]; then echo "$etc/sources.list"; fi
  for f in "$etc/sources.list.d"/*."$1"; do
    if [ -f "$f" ]; then echo "$f"; fi
  done
}

# Adds deb-src twins of the machine's deb entries when apt has no deb-src entry at all.
ensure_deb_src() {
  local codename lists=() stanzas=() one_line deb822
  mapfile -t lists < <(apt_source_files list)
  mapfile -t stanzas < <(apt_source_files sources)
  if [ ${#lists[@]} -gt 0 ] && grep -Eqs '^[[:space:]]*deb-src[[:space:]]' "${lists[@]}"; then return 0; fi
  if [ ${#stanzas[@]} -gt 0 ] && grep -Eiqs '^types:.*[[:space:]]deb-src([[:space:]]|$)' "${stanzas[@]}"; then return 0; fi
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  one_line="" deb822=""
  if [ ${#lists[@]} -gt 0 ]; then one_line=$(deb_src_lines "$codename" "${lists[@]}"); fi
  if [ ${#stanzas[@]} -gt 0 ]; then deb822=$(deb_src_stanzas "$codename" "${stanzas[@]}"); fi
  if [ -z "$one_line$deb822" ]; then
    echo "$TOOL: apt has no deb entry for Debian $codename to add a deb-src twin of" >&2
    exit 1
  fi
  echo "$TOOL: adding the deb-src twins of apt's entries for Debian $codename"
  if [ -n "$one_line" ]; then
    printf '%s\n' "$one_line" | $sudo tee /etc/apt/sources.list.d/velkaroshin-deb-src.list >/dev/null
  fi
  if [ -n "$deb822" ]; then
    printf '%s\n' "$deb822" | $sudo tee /etc/apt/sources.list.d/velkaroshin-deb-src.sources >/dev/null
  fi
  VELK_APT_UPDATED=""
  apt_update
}

# --- the cross builds' sources -----------------------------------------------------------------

# Debian 12's source versions, pinned: the security suite's newest libpng1.6 (deb12u6) has
# no .dsc on the archive, deb12u5 has all its files. FreeType is the version whose binary
# the Linux build uses, so every build rasterises the same glyphs.
# shellcheck disable=SC2034  # the cross builds read them
{
  SDL_VERSION=2.26.5+dfsg-1
  OPENMPT_VERSION=0.6.9-1
  FREETYPE_VERSION=2.12.1+dfsg-5+deb12u4
  PNG_VERSION=1.6.39-2+deb12u5
  ZLIB_VERSION=1:1.2.13.dfsg-1
}

# Fetches a source package once into the shared download folder.
download() {  # name version
  local dl=$SOURCES/$1_${2#*:}
  if [ ! -f "$dl/.complete" ]; then
    rm -rf "$dl" && mkdir -p "$dl"
    (cd "$dl" && apt-get source --download-only -qq "$1=$2" >&2) && touch "$dl/.complete"
  fi
}

# The patches Debian's source package applies, in order: the names of its
# debian/patches/series (comments, blank lines and a patch's options left out), read from
# the downloaded debian tarball; nothing for a package without patches.
patch_series() {  # name version
  local tarball
  tarball=$(compgen -G "$SOURCES/$1_${2#*:}/*.debian.tar.*" | head -1) || true
  if [ -z "$tarball" ]; then return 0; fi
  if ! tar -tf "$tarball" debian/patches/series >/dev/null 2>&1; then return 0; fi
  tar -xOf "$tarball" debian/patches/series | sed 's/#.*//' | awk 'NF { print $1 }'
}

# The source package, downloaded once, unpacked with Debian's patches into a fresh work
# folder of the cache; prints the work folder (the source is its src/). Fails, with the
# failing step's words, when the download or dpkg-source fails or when the patches that
# dpkg-source says it applied (src/.pc/applied-patches) are not every one of the series: a
# library is never built from a source without its patches.
unpack() {  # name version
  local work series applied
  download "$1" "$2" || { echo "$TOOL: the source package $1 $2 could not be downloaded" >&2; return 1; }
  work=$(mktemp -d "$CACHE/src.XXXXXX")
  if ! (cd "$work" && dpkg-source --no-check -x "$SOURCES/$1_${2#*:}"/*.dsc src >&2); then
    echo "$TOOL: dpkg-source could not unpack $1 $2 with its patches (above)" >&2
    return 1
  fi
  series=$(patch_series "$1" "$2")
  applied=""
  if [ -f "$work/src/.pc/applied-patches" ]; then applied=$(cat "$work/src/.pc/applied-patches"); fi
  if [ "$applied" != "$series" ]; then
    echo "$TOOL: $1 $2 was unpacked without all of its patches:" >&2
    diff <(echo "$series") <(echo "$applied") | sed -n 's/^[<>] /  /p' | head -20 >&2 || true
    echo "$TOOL: (the series above, against what .pc/applied-patches lists)" >&2
    return 1
  fi
  echo "$work"
}

# --- the cross builds' libraries ---------------------------------------------------------------

# CPU seconds (user and system) of the finished child processes so far: with other builds
# beside this one, the clock says little about the work. Sets CPU_SECONDS; called in this
# shell, since a command substitution's subshell has no finished children of its own.
cpu_seconds() {
  times > "$CACHE/.times"
  CPU_SECONDS=$(tail -1 "$CACHE/.times" |
    awk '{ t = 0; for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%.0f", t }')
}

# Each library's cache folder, once build_dep has seen it.
declare -A PREFIX

# Builds one library unless its cache folder is complete. The builder is called as
#   BUILDER SOURCE PREFIX BUILD
# in a subshell of its own with `set -e` (its first failing step stops it), its output in a
# log; it configures for PREFIX and installs with DESTDIR (in its environment) in front of it, so the
# installed files (.pc, CMake package files) name PREFIX itself while the folder appears
# only once the install has finished, and an interrupted build is started again next time.
# The folder's key is the text of what makes the objects: DEP_KEY (the caller's compilers
# and flags), the builder and the helper functions DEP_KEY_FUNCS as written, the files
# DEP_KEY_FILES (a toolchain file; none for the web), the folders of the libraries named
# after the builder, which it builds against, and the patches of Debian's source package
# (patch_series). A change of any of them builds the library again, into a new folder.
# DEP_SOURCE may name a function that prints a work folder holding the source as src/
# instead of Debian's source package (unpack, which refuses a source whose patches are not
# all applied); a source that cannot be made ready stops the build and caches nothing.
# Call it as a command of its own: in a condition (if, &&, ||) bash keeps set -e off inside
# it, in the recipe's subshell too.
build_dep() {  # name version builder [library built against...]
  local name=$1 version=$2 builder=$3 key dep against=""
  shift 3
  for dep in "$@"; do against+=" ${PREFIX[$dep]}"; done
  # Debian's source package (no DEP_SOURCE): the patches it applies are part of the key.
  local series=""
  if [ -z "${DEP_SOURCE:-}" ]; then
    download "$name" "$version"
    series=$(patch_series "$name" "$version")
  fi
  key=$( { echo "$DEP_KEY$against"; declare -f "$builder" "${DEP_KEY_FUNCS[@]}";
           [ ${#DEP_KEY_FILES[@]} -eq 0 ] || cat "${DEP_KEY_FILES[@]}";
           [ -z "$series" ] || printf 'patches:\n%s\n' "$series"; } | sha256sum | cut -c1-12)
  local prefix=$CACHE/$name-${version#*:}-$key   # no epoch: a "%" or ":" in a path upsets emcc
  PREFIX[$name]=$prefix
  # VELK_ONLY_DEP names the one library to build (the reproducibility check's).
  if [ -n "${VELK_ONLY_DEP:-}" ] && [ "$name" != "$VELK_ONLY_DEP" ]; then return 0; fi
  if [ -f "$prefix/.complete" ]; then return 0; fi
  echo "$TOOL: building $name $version (cache $prefix)"
  local started=$SECONDS cpu_started work stage=$prefix.partial status=0
  cpu_seconds; cpu_started=$CPU_SECONDS
  rm -rf "$stage"
  work=$("${DEP_SOURCE:-unpack}" "$name" "$version") ||
    { echo "$TOOL: $name $version: no source to build, nothing cached"; exit 1; }
  echo "$TOOL: $name source ready in $((SECONDS - started)) s"
  # Not in an || list, where set -e would be off for the whole builder.
  # What the builder makes carries the library's own date (its Debian changelog's), not the
  # clock's, and its work folder as /velk-work (map_work_flags), so that the cache holds the
  # same bytes wherever and whenever it was built.
  local epoch=${SOURCE_DATE_EPOCH:-}
  if [ -f "$work/src/debian/changelog" ]; then
    epoch=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -STimestamp)
  fi
  set +e
  # shellcheck disable=SC2030  # the builder's own, in its subshell
  ( set -e; if [ -n "$epoch" ]; then export SOURCE_DATE_EPOCH=$epoch; fi
    DESTDIR=$stage "$builder" "$work/src" "$prefix" "$work/build" ) > "$work/log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ] || [ ! -d "$stage$prefix" ]; then
    tail -40 "$work/log"; echo "$TOOL: $name failed (log: $work/log)"; exit 1
  fi
  grep '^velk-time' "$work/log" | sed "s/^velk-time/$TOOL: $name/" || true
  touch "$stage$prefix/.complete"
  rm -rf "$prefix"
  mv "$stage$prefix" "$prefix"
  rm -rf "$stage" "$work"
  cpu_seconds
  echo "$TOOL: $name done in $((SECONDS - started)) s ($((CPU_SECONDS - cpu_started)) s of CPU)"
}

# The compiler flags that write a library's work folder (the folder of its src/ and build/,
# given as its source folder) as /velk-work into what it builds (__FILE__, debug info).
map_work_flags() {  # source folder
  echo "-ffile-prefix-map=$(dirname "$1")=/velk-work"
}

# The cache folders of the libraries named, as one CMake list.
prefix_list() {  # name...
  local dep list=""
  for dep in "$@"; do list+="${list:+;}${PREFIX[$dep]}"; done
  echo "$list"
}

# --- the makers and the licences ---------------------------------------------------------------

# The art and module makers and the option-document writer run during the build, so they
# come from a build for this machine: VELK_HOST_TOOLS may name the bin/ folder of an
# up-to-date native build that has them (CI passes the Linux build's); else they are built
# in BUILD/host-tools. Sets HOST_BIN.
host_tools() {
  if [ -n "${VELK_HOST_TOOLS:-}" ]; then
    HOST_BIN=$VELK_HOST_TOOLS
    return
  fi
  (cd "$VELK_ROOT" && cmake --preset linux -B "$BUILD/host-tools" -DVELK_BUILD_TESTS=OFF \
     -DVELK_BUILD_BENCH=OFF >/dev/null)
  cmake --build "$BUILD/host-tools" -j"$JOBS" --target velk_artmaker velk-modmaker velk-optiondoc
  # shellcheck disable=SC2034  # the caller's
  HOST_BIN=$BUILD/host-tools/bin
}

# Our own licence and the list of what is whose (the .deb's copyright file) into FOLDER,
# and into FOLDER/licenses the notices of what a download links in or carries, as Debian
# gives them.
copy_licences() {  # folder
  local pkg
  mkdir -p "$1/licenses"
  cp "$VELK_ROOT/LICENSE" "$1/LICENSE.txt"
  cp "$VELK_ROOT/packaging/copyright" "$1/licenses/velkaroshin.txt"
  for pkg in libsdl2-2.0-0 libopenmpt0 libfreetype6 libpng16-16 zlib1g fonts-dejavu-core; do
    if [ -f "/usr/share/doc/$pkg/copyright" ]; then cp "/usr/share/doc/$pkg/copyright" "$1/licenses/$pkg.txt"; fi
  done
}

# --- the packages ------------------------------------------------------------------------------

# The software centres' conventions in a .deb's files: its AppStream metainfo clean under
# `appstreamcli validate-tree --pedantic` (the reverse-DNS id, its launchable found), each
# menu entry clean under desktop-file-validate and named by that id, and the icon it names
# in hicolor at every installed size. Prints one line.
check_software_centre() {  # deb
  install_packages appstream desktop-file-utils >/dev/null
  ( set -e
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    fail() { echo "$TOOL: $(basename "$1"): $2"; exit 1; }
    dpkg-deb -x "$1" "$tree/root"
    appstreamcli validate-tree --pedantic --no-net "$tree/root" >"$tree/log" 2>&1 ||
      { cat "$tree/log"; fail "$1" "appstreamcli validate-tree --pedantic fails (above)"; }
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$tree"/root/usr/share/metainfo/*.metainfo.xml)
    for entry in "$tree"/root/usr/share/applications/*.desktop; do
      desktop-file-validate "$entry" || fail "$1" "desktop-file-validate findings (above)"
      [ "$(basename "$entry" .desktop)" = "$id" ] || fail "$1" "the menu entry $(basename "$entry") is not named by the component id $id"
      icon=$(sed -n 's/^Icon=//p' "$entry")
      sizes=$(find "$tree/root/usr/share/icons/hicolor" -path "*/apps/$icon.png" | wc -l)
      [ "$sizes" -ge 4 ] || fail "$1" "the menu entry's icon $icon is in $sizes of hicolor's sizes"
    done
    echo "$TOOL: $(basename "$1"): AppStream $id clean (--pedantic), menu entry $(basename "$entry") clean, icon $icon in $sizes sizes" )
}

# Removes the installed velkaroshin (of whichever architecture) with apt and checks that
# dpkg no longer knows it and that of the paths it had installed (the file, from
# dpkg-query -L while it was installed) none is left but folders other packages own. The
# file is removed after.
remove_package_checked() {  # file of its paths
  local status path left=0
  $sudo apt-get remove -y -qq velkaroshin >/dev/null
  status="$(dpkg-query -W -f='${db:Status-Status}' velkaroshin 2>/dev/null || true)"
  if [ -n "$status" ] && [ "$status" != not-installed ]; then
    echo "$TOOL: velkaroshin is still known to dpkg as $status" >&2
    return 1
  fi
  while read -r path; do
    # What is left must be a folder that another package still owns (/usr, /usr/share/...).
    if [ "$path" != /. ] && { [ -e "$path" ] || [ -L "$path" ]; }; then
      if [ ! -d "$path" ] || [ -L "$path" ] || ! dpkg-query -S "$path" >/dev/null 2>&1; then
        echo "$TOOL: left behind: $path" >&2
        left=1
      fi
    fi
  done <"$1"
  [ "$left" -eq 0 ] || return 1
  echo "$TOOL: removed: none of its $(wc -l <"$1") paths is left"
  rm -f "$1"
}

# --- the web page's server ---------------------------------------------------------------------

# Serves FOLDER as a host serves the page (tests/web/serve_compressed.py: compressed, the cache
# headers by name, the page's CSP as a header) on a free port of 127.0.0.1, in the background,
# its words in LOG; ENCODINGS (say gzip) limits its compression. Back once it has compressed
# every file and listens, with SERVE_PORT and SERVE_PID set; 1, with its words, when it did
# not start within a minute. Run from the tree's top.
serve_site() {  # folder log [encodings]
  SERVE_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  /usr/bin/python3 tests/web/serve_compressed.py "$1" "$SERVE_PORT" ${3:+"$3"} >"$2" 2>&1 &
  SERVE_PID=$!
  for _ in $(seq 600); do
    if grep -q '^serve_compressed: ready' "$2"; then return 0; fi
    kill -0 "$SERVE_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "$TOOL: the site's server did not start:" >&2
  cat "$2" >&2
  return 1
}

# --- reproducible archives -----------------------------------------------------------------------

# SOURCE_DATE_EPOCH, the time every build artefact carries: the caller's, else the last
# commit's (in a tree without git, CMakeLists.txt's time). Exported.
source_date_epoch() {
  # shellcheck disable=SC2031  # a builder's subshell set its own
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$VELK_ROOT" log -1 --format=%ct 2>/dev/null ||
                        stat -c %Y "$VELK_ROOT/CMakeLists.txt")
  fi
  export SOURCE_DATE_EPOCH
}

# Zips the folder FOLDER (relative to PARENT) into ZIP so that the same files give the same
# bytes: the entries in byte order of their names, no folder entries, every time
# SOURCE_DATE_EPOCH's in UTC (a zip's times are local times), no uid/gid fields, modes 644
# (755 for .exe and .dll files, as Windows' loaders do not care and unzip keeps them
# runnable under Wine).
reproducible_zip() {  # parent folder zip
  local parent=$1 folder=$2 zip=$3
  source_date_epoch
  find "$parent/$folder" -type d -exec chmod 755 {} +
  find "$parent/$folder" -type f -exec chmod 644 {} +
  find "$parent/$folder" -type f \( -name '*.exe' -o -name '*.dll' \) -exec chmod 755 {} +
  find "$parent/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$zip"
  (cd "$parent" && find "$folder" -type f | LC_ALL=C sort | TZ=UTC zip -qX9D "$zip" -@)
}

# Writes SHA256SUMS beside the artefacts named (all in one folder), in the format
# `sha256sum -c` reads.
write_checksums() {  # artefact...
  local folder
  folder=$(dirname "$1")
  (cd "$folder" && for f in "$@"; do basename "$f"; done | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
}

# cross-common.sh - what the two cross builds (scripts/build-windows.sh, scripts/build-web.sh)
# share: the Debian source versions they build, the installs, Debian's source packages
# (downloaded once into one folder beside both caches) and the art and module makers of the
# building machine. Sourced, not run; the caller sets TOOL (its name, for messages), CACHE
# (its own cache folder), BUILD (its build folder), JOBS and sudo.

# Debian 12's source versions, pinned: the security suite's newest libpng1.6 (deb12u6) has
# no .dsc on the archive, deb12u5 has all its files. FreeType is the version whose binary
# the Linux build uses, so every build rasterises the same glyphs.
SDL_VERSION=2.26.5+dfsg-1
OPENMPT_VERSION=0.6.9-1
FREETYPE_VERSION=2.12.1+dfsg-5+deb12u4
PNG_VERSION=1.6.39-2+deb12u5
ZLIB_VERSION=1:1.2.13.dfsg-1

SOURCES=$(dirname "$CACHE")/sources

# Installs the packages the machine lacks; apt-get source also needs a deb-src twin of the
# machine's Debian entries, added when there is none.
install_packages() {  # package...
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ! grep -rqs '^[^#]*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "$TOOL: adding deb-src entries for Debian 12"
    $sudo tee /etc/apt/sources.list.d/velkaroshin-deb-src.sources >/dev/null <<'SOURCES_LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES_LIST
    $sudo apt-get update -qq
  elif [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Fetches a source package once into the shared download folder.
download() {  # name version
  local dl=$SOURCES/$1_${2#*:}
  if [ ! -f "$dl/.complete" ]; then
    rm -rf "$dl" && mkdir -p "$dl"
    (cd "$dl" && apt-get source --download-only -qq "$1=$2" >&2) && touch "$dl/.complete"
  fi
}

# The source package, downloaded once, unpacked with Debian's patches into a fresh work
# folder of the cache; prints the work folder (the source is its src/).
unpack() {  # name version
  local work
  download "$1" "$2"
  work=$(mktemp -d "$CACHE/src.XXXXXX")
  (cd "$work" && dpkg-source --no-check -x "$SOURCES/$1_${2#*:}"/*.dsc src >&2)
  echo "$work"
}

# The art and module makers run during the build, so they come from a build for this
# machine: VELK_HOST_TOOLS may name the bin/ folder of an up-to-date native build that has
# them (CI passes the Linux build's); else they are built in BUILD/host-tools. Sets HOST_BIN.
host_tools() {
  if [ -n "${VELK_HOST_TOOLS:-}" ]; then
    HOST_BIN=$VELK_HOST_TOOLS
    return
  fi
  cmake -S . -B "$BUILD/host-tools" -DCMAKE_BUILD_TYPE=Release -DVELK_BUILD_TESTS=OFF \
    -DVELK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD/host-tools" -j"$JOBS" --target velk_artmaker velk-modmaker
  HOST_BIN=$BUILD/host-tools/bin
}

#!/usr/bin/env bash
# deb-src-twins.sh - checks the deb-src twins that scripts/lib.sh makes of apt's entries
# (deb_src_lines, deb_src_stanzas, apt_source_files) on sample files: a machine that reaches
# Debian through a mirror gets twins with the mirror's address, suites, components and keys;
# entries of other releases, other archives and disabled stanzas get none.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/sources.list.d"
failures=0
expect() {  # what got expected
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"; diff <(echo "$3") <(echo "$2") || true
    failures=$((failures + 1))
  fi
}

cat > "$work/apt/sources.list" <<'LIST'
# a mirror on the local network
deb http://mirror.example.lan/debian bookworm main contrib   # with a comment
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example.lan/debian bookworm-updates main
deb [ signed-by=/etc/apt/keyrings/proxy.gpg ] http://proxy.example.lan:3142/debian-security bookworm-security main
deb-src http://mirror.example.lan/debian bullseye main
deb http://mirror.example.lan/debian bullseye main
deb https://packages.example.com/apt cloud-sdk-bookworm main
#deb http://mirror.example.lan/debian bookworm-backports main
LIST
cat > "$work/apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# the snapshot this machine was made from
URIs: http://mirror.example.lan/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example.lan/debian-security
Suites: bookworm-security
Components: main non-free-firmware
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: https://deb.example.com/node_20.x
Suites: nodistro
Components: main

Types: deb
Enabled: no
URIs: http://mirror.example.lan/debian
Suites: bookworm-backports
Components: main
SOURCES
touch "$work/apt/sources.list.d/old.list.disabled"
mapfile -t lists < <(apt_source_files list "$work/apt")
mapfile -t stanzas < <(apt_source_files sources "$work/apt")

expect "one-line twins keep the mirror, the options and the components" \
  "$(deb_src_lines bookworm "${lists[@]}")" \
  "deb-src http://mirror.example.lan/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example.lan/debian bookworm-updates main
deb-src [ signed-by=/etc/apt/keyrings/proxy.gpg ] http://proxy.example.lan:3142/debian-security bookworm-security main"

expect "deb822 twins keep the mirror, the suites, the components and the keys" \
  "$(deb_src_stanzas bookworm "${stanzas[@]}")" \
  "Types: deb-src
URIs: http://mirror.example.lan/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example.lan/debian-security
Suites: bookworm-security
Components: main non-free-firmware
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----"

expect "only the files apt reads" \
  "$(apt_source_files list "$work/apt"; apt_source_files sources "$work/apt")" \
  "$work/apt/sources.list
$work/apt/sources.list.d/debian.sources"

expect "another release gets its own suites only" \
  "$(deb_src_lines bullseye "$work/apt/sources.list")" \
  "deb-src http://mirror.example.lan/debian bullseye main"

[ $failures -eq 0 ] || { echo "deb-src-twins: $failures failed"; exit 1; }

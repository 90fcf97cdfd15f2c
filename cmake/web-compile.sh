#!/bin/sh
# web-compile.sh - compiles a source file for the web with emscripten's clang directly: emcc -c
# only adds its flags (what `emcc --cflags ARGUMENTS` prints: they depend on the optimisation
# level, -fvisibility and -fPIC) and calls that clang, but it starts a Python program for it,
# which costs several times the compile of a small file. Used as the compiler launcher of the
# web build: scripts/build-web.sh sets VELK_EMCC_FLAGS_DIR (where the flags of each kind of
# command are kept), VELK_EMCC_CC and VELK_EMCC_CXX after checking that both ways give the same
# objects. Anything else (a link, an emscripten setting, LTO) goes to emcc itself.
#
#   web-compile.sh emcc|em++ ARGUMENTS...
compiler=$1
shift
if [ -z "$VELK_EMCC_FLAGS_DIR" ]; then exec "$compiler" "$@"; fi
compile=0
kind=""
for argument in "$@"; do
  case $argument in
    -c) compile=1 ;;
    -s|-s[A-Z]*|-emit-llvm|-flto*|-fPIC|-fpic|--*) exec "$compiler" "$@" ;;
    -O*|-fvisibility*) kind="$kind $argument" ;;
  esac
done
if [ $compile = 0 ]; then exec "$compiler" "$@"; fi
# The flags of this kind of command, asked of emcc once.
name=$(printf '%s' "flags$kind" | tr -c 'A-Za-z0-9=+.-' '_')
flags=$VELK_EMCC_FLAGS_DIR/$name
if [ ! -f "$flags" ]; then
  # $kind is a list of flags. Should asking or keeping the answer fail, emcc compiles.
  # shellcheck disable=SC2086,SC2015
  emcc --cflags $kind > "$flags.$$" && mv "$flags.$$" "$flags" || exec "$compiler" "$@"
fi
# The kept answer is a list of flags, split into its words.
# shellcheck disable=SC2046
case ${compiler##*/} in
  em++*) exec "$VELK_EMCC_CXX" $(cat "$flags") "$@" ;;
  *) exec "$VELK_EMCC_CC" $(cat "$flags") "$@" ;;
esac

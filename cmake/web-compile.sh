#!/bin/sh
# web-compile.sh - compiles a source file for the web with emscripten's clang directly: emcc
# -c only adds the flags `emcc --cflags` prints and calls that clang, but it starts a Python
# program for it, which costs several times the compile of a small file. Used as the compiler
# launcher of the web build (scripts/build-web.sh sets VELK_EMCC_CFLAGS, VELK_EMCC_CC and
# VELK_EMCC_CXX after checking that both ways give the same object); anything else (a link,
# an emscripten setting, no VELK_EMCC_CFLAGS) goes to emcc itself.
#
#   web-compile.sh emcc|em++ ARGUMENTS...
compiler=$1
shift
if [ -z "$VELK_EMCC_CFLAGS" ]; then exec "$compiler" "$@"; fi
compile=0
for argument in "$@"; do
  case $argument in
    -c) compile=1 ;;
    -s|-s[A-Z]*|-emit-llvm|-flto*|--*) exec "$compiler" "$@" ;;
  esac
done
if [ $compile = 0 ]; then exec "$compiler" "$@"; fi
case ${compiler##*/} in
  em++*) exec $VELK_EMCC_CXX $VELK_EMCC_CFLAGS "$@" ;;
  *) exec $VELK_EMCC_CC $VELK_EMCC_CFLAGS "$@" ;;
esac

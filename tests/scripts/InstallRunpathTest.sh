#!/usr/bin/env bash
# "cmake --install" of the build into a fresh prefix: the installed programs and library carry no
# path of the build tree in their RUNPATH, find the package library relative to themselves, and
# the installed server starts. Argument: the build folder.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in "$PREFIX/bin/zephro" "$PREFIX/bin/zephro-server" "$PREFIX"/lib/libzephro29.so.*; do
  [[ -f "$f" ]] || fail "$f was not installed"
  paths=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  # An empty entry is the current folder.
  if [[ -n "$paths" && ( "$paths" == :* || "$paths" == *: || "$paths" == *::* ) ]]; then
    fail "$f has an empty entry in its RUNPATH ($paths)"
  fi
  IFS=: read -r -a parts <<<"$paths"
  for p in "${parts[@]}"; do
    case "$p" in
      "$BUILD"* | "$SOURCE_DIR"*) fail "$f has the build tree's $p in its RUNPATH ($paths)" ;;
    esac
  done
  case "$f" in
    */bin/*) [[ "$paths" == *'$ORIGIN/../lib'* ]] || fail "$f has no RUNPATH relative to itself ($paths)" ;;
  esac
done
lib=$(ldd "$PREFIX/bin/zephro-server" | sed -n 's/.*libzephro29[^ ]* => \([^ ]*\).*/\1/p')
lib=$(realpath -m "$lib")
[[ "$lib" == "$(realpath "$PREFIX")"/lib/* ]] || fail "the installed zephro-server finds libzephro29 at '$lib'"
"$PREFIX/bin/zephro-server" --help >/dev/null 2>&1 || [[ $? -eq 2 ]] || fail "the installed zephro-server does not start"
[[ -f "$PREFIX/share/zephro/icons/i16" ]] || fail "the icon strips were not installed"
echo "installed without build-tree RUNPATH"

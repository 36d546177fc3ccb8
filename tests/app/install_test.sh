#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon where the desktop's
# menu finds them: install_test.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/sonivue" ] || fail "no program in bin/"
entry=$prefix/share/applications/sonivue.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=sonivue' "$entry" || fail "the entry does not start the program"
grep -qx 'Icon=sonivue' "$entry" || fail "the entry names no icon"
grep -qx 'Type=Application' "$entry" || fail "the entry is no application"
grep -q '^Categories=.*Audio' "$entry" || fail "the entry has no menu category"
icon=$prefix/share/icons/hicolor/scalable/apps/sonivue.svg
[ -f "$icon" ] || fail "no icon in the hicolor theme"
grep -q '<svg' "$icon" || fail "the icon is no SVG picture"
echo "installed: bin/sonivue, share/applications/sonivue.desktop, $(basename "$icon")"

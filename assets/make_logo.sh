#!/usr/bin/env bash
# Remakes assets/images/zodezod_logo.png from assets/make_logo.cpp (needs Qt 6 development files).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC "$here/make_logo.cpp" -o "$work/make_logo" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_logo" "$here/images/zodezod_logo.png"

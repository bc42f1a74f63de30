#!/usr/bin/env bash
# Runs the Windows test program under Wine, headless, in a Wine prefix of the build folder.
# Usage: run_under_wine.sh <program.exe> <prefix folder>. Exits 77 (skipped) without Wine.
set -euo pipefail
program=$1
prefix=$2

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "skipped: Wine (wine64) is not installed, so the Windows build is not run; scripts/bootstrap installs it"
  exit 77
fi

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.tirva-headless" ]; then
  mkdir -p "$prefix"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # No display driver: windows and COM work without a display.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
  # The prefix's first start goes on in the background; windows and the running-object table
  # only work once it has settled and the driver setting is read afresh.
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  WINEPREFIX=$prefix "$wineserver" -w
  touch "$prefix/.tirva-headless"
fi
cd "$(dirname "$program")"
"$wine" "$(basename "$program")"

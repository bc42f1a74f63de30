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
# The marker names the set-up's version, so a prefix made by an older set-up is set up again.
ready="$prefix/.tirva-headless-nodebugger"
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # No display driver: windows and COM work without a display.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
  # A crash ends the program at once with the exception's exit code: an empty debugger command
  # starts none (the default debugger would wait until the test's time runs out).
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  "$wine" reg add "$aedebug" /v Debugger /d '' /f >/dev/null
  "$wine" reg add "$aedebug" /v Auto /d 1 /f >/dev/null
  # The prefix's first start goes on in the background; windows and the running-object table
  # only work once it has settled and the driver setting is read afresh.
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  WINEPREFIX=$prefix "$wineserver" -w
  touch "$ready"
fi
cd "$(dirname "$program")"
"$wine" "$(basename "$program")"

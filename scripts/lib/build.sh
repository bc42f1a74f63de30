# shellcheck shell=bash
# Sourced by the scripts that build.

# The build that scripts/test runs and scripts/build-report measures, and its test command.
# shellcheck disable=SC2034  # used by the scripts that source this file
test_build_options=(-DCMAKE_BUILD_TYPE=Debug -DTIRVA_WERROR=ON)
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$(nproc)" --timeout 300
}

# configure DIR -DNAME=VALUE... configures the Ninja build folder DIR with those options unless
# its cache already holds them: ninja re-runs CMake by itself whenever a CMake file or a globbed
# folder changed, so configuring a folder that is up to date only costs time (about ten
# seconds, mostly Qt's QML module set-up).
configure() {
  local dir=$1
  shift
  if [ -f "$dir/build.ninja" ] && cache_holds "$dir/CMakeCache.txt" "$@"; then
    return 0
  fi
  cmake -S . -B "$dir" -G Ninja "$@"
}

# cache_holds FILE -DNAME=VALUE...: whether the CMake cache FILE sets every NAME to VALUE.
cache_holds() {
  local cache=$1 option name value
  shift
  for option in "$@"; do
    option=${option#-D}
    name=${option%%=*}
    value=${option#*=}
    awk -F= -v name="$name" -v value="$value" '
      { key = $1; sub(/:.*/, "", key) }
      key == name { sub(/^[^=]*=/, ""); found = ($0 == value) }
      END { exit found ? 0 : 1 }' "$cache" || return 1
  done
}

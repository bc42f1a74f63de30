# shellcheck shell=bash
# Sourced by the scripts that build.

# choose_test_build sets the build that scripts/test runs and scripts/build-report measures, by
# TIRVA_BUILD_TYPE: by default Debug with AddressSanitizer and UndefinedBehaviorSanitizer, so
# that a freed-memory read or undefined behaviour fails its test (build-asan/); Release, the
# configuration a practice installs (build-release/, which `TIRVA_BUILD_TYPE=Release scripts/run`
# shares). TIRVA_BUILD_DIR names another folder.
# shellcheck disable=SC2034  # used by the scripts that source this file
choose_test_build() {
  case "${TIRVA_BUILD_TYPE:-Debug}" in
    Debug)
      test_build_dir=build-asan
      test_build_options=(-DCMAKE_BUILD_TYPE=Debug -DTIRVA_SANITIZE=ON -DTIRVA_WERROR=ON)
      ;;
    Release)
      test_build_dir=build-release
      test_build_options=(-DCMAKE_BUILD_TYPE=Release -DTIRVA_WERROR=ON)
      ;;
    *) echo "TIRVA_BUILD_TYPE is Debug or Release" >&2; exit 2 ;;
  esac
  test_build_dir=${TIRVA_BUILD_DIR:-$test_build_dir}
}

# The test command. A shard that fails runs once more: on a machine busy with other builds a
# case can lose a race with the stand-ins' copies of their database; the log keeps the first
# run's output, and a shard that fails twice fails the run.
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2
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

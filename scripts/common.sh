# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# shellcheck shell=bash

ZELK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZELK_BUILD=${ZELK_BUILD:-$ZELK_ROOT/build}

# Debian 12 packages that building and running ZELK need: the compiler and build tools, Qt 6
# with SVG (the icons built into the program) and its translation tools (lupdate and lrelease,
# with their CMake support from qt6-tools-dev), RtMidi on ALSA and JACK, Xlib (the keyboard asks
# X for key repeats without key-ups), and Xvfb with
# xdpyinfo for scripts/run to start a display when there is none.
ZELK_RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev qt6-svg-dev libgl-dev
  librtmidi-dev libasound2-dev jackd2 libjack-jackd2-dev
  nlohmann-json3-dev libx11-dev libfontconfig-dev xvfb x11-utils
)
# What the tests add: the test and benchmark libraries, clang for the fuzzers and the format
# check, the X tools that drive the program, and the desktop's own checkers and caches for
# the install check.
ZELK_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format clang-tidy
  xdotool imagemagick
  desktop-file-utils appstream shared-mime-info gtk-update-icon-cache man-db groff-base
)

# The built programs, as the build tree names them (ZELK_BUILD/programs, written by CMake);
# empty before the first configure.
# shellcheck disable=SC2034  # for the scripts that source this file
zelk_find_programs() {
  ZELK_BIN= ZELK_SETUP_BIN=
  [ -f "$ZELK_BUILD/programs" ] || return 0
  ZELK_BIN=$(sed -n 's/^zelk=//p' "$ZELK_BUILD/programs")
  ZELK_SETUP_BIN=$(sed -n 's/^zelk-setup=//p' "$ZELK_BUILD/programs")
}
zelk_find_programs

zelk_say() { printf 'zelk: %s\n' "$*" >&2; }

# Prints the packages among the arguments that are not installed, one a line.
zelk_missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || printf '%s\n' "$p"
  done
}

# zelk_install_missing [PACKAGE...]: installs those that are missing (the run packages when
# none are given) as root; for anyone else, prints the one command that installs them and fails.
zelk_install_missing() {
  local missing=()
  [ $# -eq 0 ] && set -- "${ZELK_RUN_PACKAGES[@]}"
  mapfile -t missing < <(zelk_missing "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    zelk_say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
      { zelk_say "apt-get could not install: ${missing[*]}"; return 1; }
  else
    zelk_say "missing Debian packages; install them with:"
    zelk_say "  sudo apt-get install ${missing[*]}"
    return 1
  fi
}

# Configures the build tree when there is none; its tests and benchmarks are in it when their
# packages are installed. With ZELK_NEED_TESTS=1 (scripts/test), a tree made without them gets
# them. Then builds (arguments go to cmake --build, e.g. --target zelk) and finds the programs.
zelk_build() {
  local gen=() tests=OFF
  [ -z "$(zelk_missing "${ZELK_TEST_PACKAGES[@]}")" ] && tests=ON
  if [ ! -f "$ZELK_BUILD/CMakeCache.txt" ]; then
    command -v ninja >/dev/null && gen=(-G Ninja)
    cmake -S "$ZELK_ROOT" -B "$ZELK_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZELK_BUILD_TESTS=$tests -DZELK_BUILD_BENCH=$tests >/dev/null || return 1
  elif [ "${ZELK_NEED_TESTS:-0}" = 1 ] && grep -Eq '^ZELK_BUILD_(TESTS|BENCH):BOOL=OFF' "$ZELK_BUILD/CMakeCache.txt"; then
    cmake "$ZELK_BUILD" -DZELK_BUILD_TESTS=ON -DZELK_BUILD_BENCH=ON >/dev/null || return 1
  fi
  cmake --build "$ZELK_BUILD" -j "$(nproc)" "$@" || return 1
  zelk_find_programs
}

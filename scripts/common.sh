# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# shellcheck shell=bash

ZELK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZELK_BUILD=${ZELK_BUILD:-$ZELK_ROOT/build}

# Debian 12 packages that building, running and testing ZELK need.
ZELK_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  librtmidi-dev libasound2-dev jackd2 libjack-jackd2-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format clang-tidy
  xvfb xdotool imagemagick x11-utils libx11-dev
)

zelk_say() { printf 'zelk: %s\n' "$*" >&2; }

zelk_install_missing() {
  local missing=() p
  for p in "${ZELK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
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

zelk_build() {
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f "$ZELK_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ZELK_ROOT" -B "$ZELK_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  fi
  cmake --build "$ZELK_BUILD" -j "$(nproc)" "$@"
}

#!/usr/bin/env bash
# Installs the Debian packages that a use of the project needs, only those that are missing.
#
# Usage: scripts/install-deps.sh [SET...]   (no set: all of them)
#   run    what building and playing the intro needs: the compiler, CMake, Ninja, pkg-config,
#          the libraries the programs link, the ROM fonts and the rasteriser for them
#   test   the test suite in addition: GoogleTest, Google Benchmark (the suite builds the
#          benchmarks), the tools and terminals the tests drive (tmux, GNU screen; xterm,
#          kitty, mlterm and Konsole under Xvfb), the web page's toolchain and browser, the
#          packaging tools
#   web    the web page in addition: emscripten, node and terser (which makes the page's
#          own script small)
#   bench  the benchmarks in addition: Google Benchmark and the peers they are measured against
#   fuzz   the fuzz targets in addition: clang and its libFuzzer runtime
#   deb    the Debian package in addition: dpkg-dev and file
# Every set includes run: each of them builds the programs first.
set -euo pipefail

run=(
  g++ cmake ninja-build pkg-config python3
  libcli11-dev libgif-dev zlib1g-dev libzopfli-dev libncurses-dev libsixel-dev libwebp-dev
  fonts-pc python3-pil
)
web=(emscripten nodejs terser)
bench=(libbenchmark-dev libpng-dev optipng zopfli gifsicle webp time)
fuzz=(clang libclang-rt-dev libpng-dev)
deb=(dpkg-dev file)
test=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev
  python3-fonttools tmux screen asciinema ncurses-term ncurses-bin groff-base man-db webp
  chromium
  xvfb x11-apps xterm kitty mlterm konsole imagemagick python3-numpy
  "${web[@]}" "${deb[@]}"
)

usage() {
  echo "usage: $0 [run|test|web|bench|fuzz|deb|all]..." >&2
  exit 2
}

[ $# -gt 0 ] || set -- all
packages=("${run[@]}")
for set in "$@"; do
  case "$set" in
    run) ;;
    test) packages+=("${test[@]}") ;;
    web) packages+=("${web[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    deb) packages+=("${deb[@]}") ;;
    all) packages+=("${test[@]}" "${bench[@]}" "${fuzz[@]}") ;;
    *)
      echo "$0: unknown set '$set'" >&2
      usage
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  case " ${missing[*]} " in *" $p "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

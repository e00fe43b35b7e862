#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine:
# the Debian packages that are missing, then the npm packages from the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ pkg-config make
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libidn2-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev
  libayatana-appindicator3-dev libkeybinder-3.0-dev libsecret-1-dev librsvg2-common
  libgtest-dev libgmock-dev libbenchmark-dev
  webkit2gtk-driver xvfb xauth dbus dbus-x11
  # a keyring (Secret Service) for the vault's end-to-end test, started by the test itself
  gnome-keyring
  # end-to-end helpers: window ids for closing a window as a window manager would
  x11-utils python3
  # backup archives checked by the unit tests with a second zip reader
  unzip
  # the Debian package (icons, dependencies) and its checks: validators, a Wayland display
  librsvg2-bin dpkg-dev file desktop-file-utils appstream weston
  # make fuzz: libFuzzer comes with clang's runtime libraries; Debian 12's default clang (14)
  # cannot compile the shell's C++23 against g++'s library, clang 16 can (see CMakeLists.txt)
  clang-16 libclang-rt-16-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js comes with the machine (a newer one than Debian's); install Debian's only when none is there.
command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi

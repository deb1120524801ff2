#!/usr/bin/env bash
# Installs every Debian 12 package that building and testing Velto needs.
# Idempotent: when everything is installed it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev ccache lld pkg-config
  qt6-base-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev
  libgl-dev libglu1-mesa-dev libtbb-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-ocaf-dev libocct-visualization-dev libocct-data-exchange-dev
  libdxflib-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  # The default font of dimension texts is "Arial": Liberation Sans answers
  # to that name with Arial's metrics, so texts, their widths and every
  # layout made from them are the same on every machine.
  fonts-liberation
  # Clicks through the X server, as a mouse makes them, for the window tests.
  xdotool
  # A compositing manager, as every desktop runs: the window tests start it
  # on their own display, so the translucent annotation overlay users see is
  # the one under test.
  xcompmgr
  # A Japanese font: without one a Japanese interface shows boxes.
  fonts-ipafont-gothic
  # Qt's own dialogs (file dialogs, standard buttons) in Japanese.
  qt6-translations-l10n
  python3-ezdxf poppler-utils
  libsecret-1-dev
  gnome-keyring
  dbus-daemon
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm is a package of its own in Debian; some builds of nodejs bring it along
# (and conflict with the package).
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

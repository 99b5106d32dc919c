#!/usr/bin/env bash
# Installs the Debian packages the build needs; quick when all are present.
set -euo pipefail

# What the build and the tests use: compilers, linker and build tools, Qt, jsoncpp,
# the TLS library's headers (the library that Qt's network code loads),
# the test and benchmark frameworks, a virtual X server for tests that need a
# display, the X tools by which the run command finds its window,
# ImageMagick, which saves pictures of the screen as shown (pop-ups with
# see-through parts included), xdotool, which clicks and types on the
# virtual display, a font with Chinese glyphs for the interface texts,
# Qt's own translations (its dialogs in the program's language), Qt's
# reader of the window icon's format (".icns"), and perl, by which the idle
# measurements read a process's whole run time.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qtbase5-dev qtbase5-private-dev qt5-image-formats-plugins qttranslations5-l10n
  libjsoncpp-dev zlib1g-dev libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxcb1-dev libxtst-dev xvfb
  x11-utils x11-apps netpbm imagemagick xdotool
  fonts-wqy-microhei perl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq </dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null

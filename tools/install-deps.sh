#!/usr/bin/env bash
# Installs the build and test dependencies on Debian 12; does nothing when all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libmozjs-102-dev
  libcurl4-openssl-dev libssl-dev
  libpcre2-dev zlib1g-dev libicu-dev
  libgumbo-dev libzip-dev libelf-dev
  qt6-base-dev qt6-webengine-dev
  libcpp-httplib-dev nlohmann-json3-dev libqrencode-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  curl mime-support
  zip unzip p7zip-full
  fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages and not root: run 'sudo apt-get install ${missing[*]}'" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || true
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs with apt-get the Debian packages that building and testing the suite need.
# Packages already present are skipped; sudo is used when not run as root.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries
  libasio-dev libsqlite3-dev libsodium-dev libssl-dev libcurl4-openssl-dev
  unixodbc-dev libpq-dev mdbtools-dev
  # desktop windows, and a Korean font so Korean text does not render as boxes
  qt6-base-dev qt6-translations-l10n fonts-nanum
  # fuzz targets (libFuzzer comes with clang's runtime)
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # test peers: a real SMTP server, run by Debian's own interpreter
  python3 python3-aiosmtpd openssl python3-pyftpdlib mdbtools
  postgresql odbc-postgresql
  # packaging: the Debian package's dependencies (dpkg-shlibdeps), checking its units and
  # service user (systemd-analyze, systemd-sysusers, systemd-tmpfiles), and a real Prometheus
  # text parser that scrapes the metrics in tests
  dpkg-dev systemd procps python3-prometheus-client
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

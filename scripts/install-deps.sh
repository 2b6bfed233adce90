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
  # the browser client: JSON, an independent WebSocket client, and the browser of its tests
  nlohmann-json3-dev python3-websockets chromium
  # test peers: a real SMTP server, run by Debian's own interpreter
  python3 python3-aiosmtpd openssl python3-pyftpdlib mdbtools
  postgresql odbc-postgresql
  # packaging: the Debian package's dependencies (dpkg-shlibdeps), checking its units and
  # service user (systemd-analyze, systemd-sysusers, systemd-tmpfiles), and a real Prometheus
  # text parser that scrapes the metrics in tests
  dpkg-dev systemd procps python3-prometheus-client
)

# Node for the browser tests' driver: the machine's own when it has one, else Debian's.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver, puppeteer-core, at the version of the lock file (it downloads no
# browser: the tests use Debian's chromium).
browser_tests="$(dirname "$0")/../tests/web/browser"
if [[ ! -f "$browser_tests/node_modules/.package-lock.json" ||
      "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]]; then
  echo "Installing the browser tests' npm packages"
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$browser_tests" --no-audit --no-fund --loglevel=error
fi

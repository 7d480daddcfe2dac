#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Usage: scripts/install-deps.sh [run|test]   (test adds the tools the test run and benchmarks use)
set -euo pipefail

purpose=${1:-run}

packages=(
    build-essential cmake ninja-build pkg-config
    libssl-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev
    qt6-base-dev qt6-webengine-dev libgl-dev qt6-translations-l10n
    fonts-noto-cjk
    # the launcher's manual page, made at build time from its --help (the others come from their option tables)
    help2man
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-apps imagemagick curl
)
if [[ $purpose == test ]]; then
    packages+=(clang libclang-rt-14-dev hyperfine wrk nginx-light sqlite3 time)
    # A server process's wall clock moved in the tests of what it shows and when (libfaketime).
    packages+=(faketime)
    # The habits CI checks: formatting and clang-tidy's checks (run-clang-tidy comes with it).
    packages+=(clang-format clang-tidy)
    # A private session bus for the desktop notification tests.
    packages+=(dbus-daemon)
    # The cluster's front and its tests (haproxy -c), and the metrics' check (promtool).
    packages+=(haproxy prometheus)
    # The README's pictures of the client on a laptop's screen (xprop names the virtual screen's work area).
    packages+=(x11-utils)
    # The package's test: CPack's dpkg-shlibdeps, lintian and the validators of the desktop entry, the
    # AppStream metainfo and the systemd unit.
    packages+=(dpkg-dev file lintian desktop-file-utils appstream systemd)
    # The web panel in a phone's and a desktop browser's sizes, driven over WebDriver.
    packages+=(chromium chromium-driver)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if ((EUID != 0)); then
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the stand-alone run need; quiet when all are there.
set -euo pipefail

packages=(
    # build
    cmake g++ pkg-config ninja-build
    juce-modules-source libjack-jackd2-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev   # libFuzzer for the preset reader
    clang-format-14   # the format check of changed lines
    # running without a display or sound card, and the tests that load the real builds
    xvfb xauth x11-utils jackd2 jalv imagemagick
    xdotool   # real pointer and key input for the window tests and the screenshots
    libssl-dev openssl iproute2   # a local HTTPS server with a test certificate authority
    locales   # locale sources, so a test can switch the process to a decimal-comma locale
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time scheduling; the default answer is fine.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections 2>/dev/null || true
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

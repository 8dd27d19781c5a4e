# Sourced by scripts/run and scripts/test: the Debian packages they need,
# installed when any of them is missing.

# Building and running the program and its tools (and building the .deb:
# build-essential brings dpkg-dev, whose dpkg-shlibdeps finds the package's
# dependencies; file tells CPack which files are programs).
KAVLO_BUILD_PACKAGES="build-essential cmake pkg-config file
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
  libsqlite3-dev libxkbcommon-dev libxkbcommon-x11-dev libpq-dev
  fonts-liberation2 fonts-dejavu-core fonts-wine fontconfig"

# The tests and benchmarks, on top of those.
KAVLO_TEST_PACKAGES="libgtest-dev libgmock-dev googletest libbenchmark-dev
  sqlite3 tzdata python3 libxcb1-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick poppler-utils socat
  cups cups-client printer-driver-cups-pdf lintian appstream
  postgresql openssl"

# kavlo_install_deps PACKAGE...: installs those that are missing, as root or
# through sudo; without either, says what to run as root and stops.
kavlo_install_deps() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install="apt-get install -y --no-install-recommends ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing. Run as root, then run this script again:" >&2
      echo "  apt-get update && $install" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive $install
}

# kavlo_configure TOP ON|OFF: the build folder TOP/build, with the tests and
# benchmarks on or off.
kavlo_configure() {
  local top="$1" tests="$2"
  cmake -S "$top" -B "$top/build" -DKAVLO_BUILD_TESTS="$tests" -DKAVLO_BUILD_BENCHMARKS="$tests" >/dev/null
}

# Sourced by scripts/run and scripts/test: installs the Debian packages the
# build, the program and the tests need, when any of them is missing.
KAVLO_PACKAGES="build-essential cmake qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins
  libsqlite3-dev sqlite3 libgtest-dev libgmock-dev googletest libbenchmark-dev
  pkg-config libxkbcommon-dev libxkbcommon-x11-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick poppler-utils socat libxcb1-dev
  fonts-liberation2 fonts-dejavu-core fonts-wine fontconfig tzdata lintian
  python3 cups cups-client printer-driver-cups-pdf
  libpq-dev postgresql openssl"

kavlo_install_deps() {
  local missing=()
  local p
  for p in $KAVLO_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

kavlo_build() {
  local top="$1"
  cmake -S "$top" -B "$top/build" >/dev/null
  cmake --build "$top/build" -j "$(nproc)"
}

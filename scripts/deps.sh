#!/usr/bin/env bash
# The one list of Debian 12 packages this project needs to build, run and test.
# Installs only what is missing; runs `apt-get update` at most once per call.
# `deps.sh --font-matrix DIR` also unpacks into DIR the font families scripts/font-matrix.sh runs the
# tests with (those not installed already). They are not installed: any of them could become the
# machine's default sans-serif, which every other test run would then use.
set -euo pipefail

font_matrix_dir=""
if [[ $# -gt 0 ]]; then
  if [[ "$1" == --font-matrix && $# -eq 2 ]]; then
    font_matrix_dir=$2
  else
    echo "usage: deps.sh [--font-matrix DIR]" >&2
    exit 2
  fi
fi

BUILD_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools
  qcoro-qt6-dev qtkeychain-qt6-dev
  libx11-dev libxfixes-dev libxi-dev libxtst-dev libxext-dev libxcb1-dev
  # The X server's own word on which process a window's client is (X-Resource).
  libxres-dev
  libtesseract-dev libleptonica-dev
  libcld2-dev libicu-dev
  libespeak-ng-dev libpcaudio-dev
  libqrencode-dev zlib1g-dev
  libbenchmark-dev
)
RUN_PACKAGES=(
  libqt6widgets6 libqt6network6 libqt6dbus6 libqt6concurrent6 qt6-qpa-plugins
  qt6-image-formats-plugins
  tesseract-ocr-eng tesseract-ocr-tur
  espeak-ng-data
  dict-wn
  fonts-material-design-icons-iconfont fonts-dejavu-core
  # The language picker's native names: Chinese, Japanese, Korean, Devanagari, Thai (DejaVu has the rest).
  fonts-noto-cjk fonts-lohit-deva fonts-tlwg-loma-otf
  # Pictographs in texts, such as the feedback receipt's camera.
  fonts-noto-color-emoji
  maim slop
  dbus dbus-x11 gnome-keyring
)
TEST_PACKAGES=(
  xvfb xauth openbox xdotool x11-utils imagemagick zbar-tools trayer
  # An owner that hands a big selection over quickly, whatever else the machine runs.
  xclip
  # Every core busy beside a test run, to reproduce the timing a loaded machine gives the X clients.
  stress-ng
  # Screen-reader walks of the windows; validation of the installed desktop entry and software-centre
  # metadata, and the scalable icon rendered as GTK desktops render it.
  at-spi2-core desktop-file-utils appstream librsvg2-bin
  # The clipboard managers Linux desktops run, for the tests of what the program leaves on the clipboard
  # beside each (Tests/Support/QuorRealClipboardManager). diodon keeps its history through zeitgeist-core's
  # daemon, which the manager's own session bus starts.
  xfce4-clipman diodon parcellite copyq gpaste-2
  # The editors and terminal users Replace in, for the tests of Replace in the real programs
  # (Tests/EndToEnd/RealPrograms): GTK 3, GTK 4 and Qt editors, xedit (whose Ctrl+V fetches nothing)
  # and xclipboard from x11-apps (X.org's clipboard manager, which claims every copy it reads), and a
  # terminal that takes no paste keys.
  mousepad gnome-text-editor featherpad x11-apps xterm
  # A notification daemon whose bus service a desktop installs: the private test bus must never
  # start it (scripts/with-test-env.sh), whatever a test program sends.
  dunst
)

FONT_MATRIX_PACKAGES=(
  fonts-dejavu-core fonts-noto-core fonts-liberation fonts-urw-base35
)

installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" == "install ok installed" ]]
}

# Unpacks each font package that is neither installed nor unpacked yet into the folder.
unpack_font_matrix() {
  local pkg deb download=(apt-get download -q) update=(apt-get update -q)
  if [[ $(id -u) -eq 0 ]]; then
    # Into a folder the unprivileged download user may not be able to write.
    download+=(-o APT::Sandbox::User=root)
  else
    update=(sudo "${update[@]}")
  fi
  mkdir -p "$font_matrix_dir"
  for pkg in "${FONT_MATRIX_PACKAGES[@]}"; do
    if installed "$pkg" || [[ -e "$font_matrix_dir/.$pkg" ]]; then
      continue
    fi
    echo "deps: unpacking $pkg into $font_matrix_dir"
    if ! (cd "$font_matrix_dir" && "${download[@]}" "$pkg" >/dev/null); then
      "${update[@]}" >/dev/null
      (cd "$font_matrix_dir" && "${download[@]}" "$pkg" >/dev/null)
    fi
    for deb in "$font_matrix_dir/${pkg}"_*.deb; do
      dpkg-deb -x "$deb" "$font_matrix_dir"
      rm -f "$deb"
    done
    touch "$font_matrix_dir/.$pkg"
  done
}

missing=()
for pkg in "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "deps: all packages present"
  [[ -z "$font_matrix_dir" ]] || unpack_font_matrix
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    echo "deps: missing packages (${missing[*]}) and no sudo to install them" >&2
    exit 1
  fi
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
[[ -z "$font_matrix_dir" ]] || unpack_font_matrix

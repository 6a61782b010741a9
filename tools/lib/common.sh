# Shared set-up for tools/test, tools/run and tools/demo: packages, dependencies,
# build, and the Xvfb display and persistent wineserver the program runs under.
# Source it; it defines functions only.

PARLOX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PARLOX_BUILD=${PARLOX_BUILD:-$PARLOX_ROOT/build}
PARLOX_DEPS=$PARLOX_BUILD/deps

# Debian packages for building and running under Wine. Packages are installed without
# their recommendations, so Wine's own fonts (Tahoma, the "MS Sans Serif" stand-in) and
# Xcursor (colour cursors) are named here.
PARLOX_BUILD_PACKAGES="cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev googletest dpkg-dev
  wine wine64 fonts-wine libxcursor1 xvfb xauth x11-utils python3"
# Real peers the tests start on 127.0.0.1, and the tools the tests cross-check with.
PARLOX_TEST_PACKAGES="dovecot-pop3d python3-aiosmtpd exim4-daemon-light inn2 xinetd
  dante-server inetutils-telnetd openssl iproute2 sharutils macutils coreutils procps psmisc
  xdotool imagemagick fonts-liberation python3-pyte vttest libvterm-bin"
# What tools/demo starts: dovecot, the SMTP capture server, INN.
PARLOX_DEMO_PACKAGES="dovecot-pop3d python3-aiosmtpd inn2 openssl iproute2 procps"

log() { printf '[parlox] %s\n' "$*" >&2; }

missing_packages() {
  local missing="" p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
  done
  echo "$missing"
}

install_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  log "installing:$missing"
  local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  # inn2 and exim4 ask questions on install; the defaults are fine here.
  if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null; then
    # inn2's set-up fails where the host name has no domain: give it one and finish.
    if [ -f /etc/news/inn.conf ]; then
      $sudo sed -i 's/^#*domain:.*/domain:                      example.test/' /etc/news/inn.conf
    fi
    DEBIAN_FRONTEND=noninteractive $sudo dpkg --configure -a >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null
  fi
}

# A deb-src twin of every deb entry the machine already has (no host is named here).
enable_deb_src() {
  local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local f out=/etc/apt/sources.list.d/parlox-deb-src
  [ -e "$out.sources" ] || [ -e "$out.list" ] && return 0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -q 'deb-src' "$f" && return 0
    sed -e 's/^Types:.*$/Types: deb-src/' "$f" | $sudo tee -a "$out.sources" >/dev/null
    echo | $sudo tee -a "$out.sources" >/dev/null
  done
  if [ -e /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    grep -q '^deb-src ' /etc/apt/sources.list || \
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee "$out.list" >/dev/null
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
}

# libjpeg from Debian's libjpeg-turbo source package, static, cross-compiled, cached.
build_libjpeg() {
  local prefix=$PARLOX_DEPS/libjpeg
  [ -f "$prefix/lib/libjpeg.a" ] && return 0
  log "building libjpeg-turbo (static, cross)"
  enable_deb_src
  local src=$PARLOX_DEPS/src
  rm -rf "$src"; mkdir -p "$src"
  (cd "$src" && apt-get source -qq libjpeg-turbo >/dev/null 2>&1) || { log "apt-get source libjpeg-turbo failed"; return 1; }
  local dir
  dir=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  cmake -S "$dir" -B "$src/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PARLOX_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=0 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev >/dev/null 2>&1
  cmake --build "$src/build" >/dev/null
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
}

# The PNG test images of Debian's libpng1.6 source package (PngSuite, the images of every
# colour type and bit depth, the crashers) with python3-png's decodes beside them, cached.
fetch_png_testdata() {
  local dir=$PARLOX_DEPS/pngtest script=$PARLOX_ROOT/tests/html_png/png_reference.py stamp
  stamp="$dir/.made-$(md5sum <"$script" | cut -c1-12)"
  [ -f "$stamp" ] && return 0
  log "fetching the libpng test images"
  install_packages python3-png
  enable_deb_src
  local src=$PARLOX_DEPS/pngsrc version
  rm -rf "$src" "$dir"; mkdir -p "$src" "$dir"
  # The newest source version that downloads (a security update may not be on the mirror yet).
  for version in $(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -rV); do
    (cd "$src" && apt-get source -qq --download-only "libpng1.6=$version" >/dev/null 2>&1) || true
    ls "$src"/libpng1.6_*.orig.tar.* >/dev/null 2>&1 && break
  done
  tar -xf "$src"/libpng1.6_*.orig.tar.* -C "$src" --wildcards '*/contrib/pngsuite' '*/contrib/testpngs' \
    || { log "the libpng1.6 source package could not be fetched"; return 1; }
  cp -r "$src"/libpng-*/contrib/pngsuite "$src"/libpng-*/contrib/testpngs "$dir"/
  rm -rf "$src"
  /usr/bin/python3 "$script" "$dir" >/dev/null
  touch "$stamp"
}

configure_build() {
  cmake -S "$PARLOX_ROOT" -B "$PARLOX_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PARLOX_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=${PARLOX_BUILD_TYPE:-Release} >/dev/null
}

# run_step NAME COMMAND...: a step of the set-up, its output shown as usual and kept; when
# it fails, the error stream is told which step failed with what status and gets the end
# of its output, so that a caller hiding the output still learns why.
run_step() {
  local name=$1 step_log status=0
  shift
  step_log=$(mktemp /tmp/parlox-step.XXXXXX)
  { "$@" 2>&1 | tee "$step_log"; status=${PIPESTATUS[0]}; } || true
  if [ "$status" -ne 0 ]; then
    log "$name failed (status $status); the end of its output:"
    tail -n 40 "$step_log" >&2
    PARLOX_FAILURE_TOLD=1
  fi
  rm -f "$step_log"
  return "$status"
}

# For scripts run with set -e: a command that fails names itself, its status and its line
# on the error stream (also one whose output the script hides), unless a step said why.
report_failures() {
  set -E
  trap 'report_failure $? $LINENO "$BASH_COMMAND"' ERR
}

report_failure() {
  local status=$1 line=$2 command=${3%%$'\n'*}
  if [ "$BASH_SUBSHELL" -eq 0 ] && [ -z "${PARLOX_FAILURE_TOLD:-}" ]; then
    log "failed (status $status) at ${BASH_SOURCE[1]##*/} line $line: $command"
  fi
  return 0
}

setup_build() {
  run_step "installing the build packages" install_packages $PARLOX_BUILD_PACKAGES
  run_step "building libjpeg" build_libjpeg
  run_step "configuring the build (cmake)" configure_build
  run_step "the build" cmake --build "$PARLOX_BUILD" -j "$(nproc)"
  # The benchmark programs, unless the caller runs only the tests.
  if [ -z "${PARLOX_NO_BENCHES:-}" ]; then
    run_step "the benchmark programs" cmake --build "$PARLOX_BUILD" -j "$(nproc)" --target benches
  fi
}

# build_only LOG TARGET...: only the targets named (and what they need); the build's
# output goes to LOG, the screen gets one line, and the end of LOG when it fails.
build_only() {
  local build_log=$1; shift
  install_packages $PARLOX_BUILD_PACKAGES
  mkdir -p "$(dirname "$build_log")"
  log "building $* (output in $build_log)"
  if ! { build_libjpeg && configure_build && cmake --build "$PARLOX_BUILD" -j "$(nproc)" --target "$@"; } \
      >"$build_log" 2>&1; then
    log "the build failed; the end of $build_log:"
    tail -n 25 "$build_log" >&2
    return 1
  fi
}

# Uses the display of the session when there is one that answers; else starts Xvfb.
use_or_start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  start_display
}

# Xvfb on the first free display, a dedicated Wine prefix and a persistent wineserver.
PARLOX_STARTED_XVFB=""
start_display() {
  local n=90 attempt i
  for attempt in 1 2 3 4 5; do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    PARLOX_STARTED_XVFB=$!
    export DISPLAY=":$n"
    # The display is ours once the lock file names our server: a run started at the same
    # moment may have taken the number, and its server would answer xdpyinfo just as well.
    for i in $(seq 1 100); do
      kill -0 "$PARLOX_STARTED_XVFB" 2>/dev/null || break
      if [ "$(tr -d ' \n' 2>/dev/null < "/tmp/.X$n-lock")" = "$PARLOX_STARTED_XVFB" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
      fi
      sleep 0.1
    done
    kill "$PARLOX_STARTED_XVFB" 2>/dev/null
    n=$((n + 1))  # taken meanwhile by another run: try the next display
  done
  log "Xvfb did not start"; return 1
}

export_wine_env() {
  export WINEPREFIX=${WINEPREFIX:-$PARLOX_BUILD/wine}
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Pinned locale: US English number and time formats, code page 1252.
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
  export PARLOX_WINE=/usr/lib/wine/wine64
  [ -x "$PARLOX_WINE" ] || PARLOX_WINE=wine
}

start_wine() {
  export_wine_env
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creating the Wine prefix"
    "$PARLOX_WINE" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # The program's global settings, every value written: reading stops at the first missing
  # value, and what is not read keeps its default, a public time server. Never one here.
  # Wine's windows unmanaged: Xvfb runs no window manager, and a managed window waits up
  # to 2 s for one to confirm each hide (the tray's window hides with its last icon).
  # A crash ends the process at once: the debugger Wine starts by default stays behind
  # and holds the test's output pipe open. HTML pages use "Times New Roman" and "Courier New",
  # which Wine lacks: the metric-compatible Liberation faces stand in.
  local reg_file=$WINEPREFIX/parlox-settings.reg
  printf '%s\r\n' 'REGEDIT4' '' '[HKEY_LOCAL_MACHINE\SOFTWARE\Tormhollow\Parlox]' \
    '"EventLog"=dword:00000001' '"ThreadLog"=dword:00000000' '"DebugLog"=dword:00000000' \
    '"TimeServer"=""' '"CrosspointDir"=""' '"Realname"=""' '"eMail"=""' \
    '"MaxThreads"=dword:00000008' '"Version"=""' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]' '"Debugger"="/bin/false"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' '"Times New Roman"="Liberation Serif"' \
    '"Courier New"="Liberation Mono"' >"$reg_file"
  "$PARLOX_WINE" reg import "Z:${reg_file//\//\\}" >/dev/null 2>&1 || true
  # Wine's own fonts ("MS Sans Serif", "Tahoma", "Marlett" for the caption buttons): this
  # Wine does not find them in its data directory and would draw every one of them in a
  # system font. In the prefix's font directory it loads them.
  if [ -d /usr/share/wine/fonts ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  # A persistent wineserver of our own. "wineserver -p" refuses (status 2, silently) while
  # another server of the prefix runs: one that took long to end after the kill, or one a
  # Wine process still starting brought up after it. Kill, wait for the end, try again.
  local attempt status=0
  for attempt in 1 2 3 4 5; do
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    status=0
    wineserver -p </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] && break
  done
  if [ "$status" -ne 0 ]; then
    log "starting the wineserver of $WINEPREFIX failed (status $status): another one kept running"
    PARLOX_FAILURE_TOLD=1
    return "$status"
  fi
  # Start Wine's own services now, away from the callers' output pipes: started by the
  # first test they would inherit ctest's pipe and keep it open after the test ends.
  "$PARLOX_WINE" wineboot </dev/null >/dev/null 2>&1 || true
}

# Also from an exit trap under set -e: nothing here may end the script before the display
# is stopped (no wineserver running is no error).
stop_all() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$PARLOX_STARTED_XVFB" ]; then
    kill "$PARLOX_STARTED_XVFB" 2>/dev/null || true
    wait "$PARLOX_STARTED_XVFB" 2>/dev/null || true
  fi
  return 0
}

#!/usr/bin/env bash
# End-to-end runs of the packaged installer program under Xvfb, driven with xdotool.
#   varnel_e2e.sh VARNEL SCENARIO
# Every run installs below a temporary folder: HOME, the XDG folders, TMPDIR, the registry
# root and the Windows-style folder variables all point there. The installer runs in its own
# PID namespace, so that its ending of running "main" processes sees only its own processes.
# With VARNEL_SCREENS set to a folder, screenshots are saved there.
set -euo pipefail
varnel=$1
scenario=$2

source "$(dirname "$0")/sandbox.sh"

# Widget positions inside the 650x600 window beside sandbox.sh's ACCEPT and INSTALL.
CANCEL=(589 576)
BROWSE=(583 118)

shot() {
  [ -n "${VARNEL_SCREENS:-}" ] || return 0
  mkdir -p "$VARNEL_SCREENS"
  /usr/bin/import -window root "$VARNEL_SCREENS/$1.png"
}

window_hidden() {  # id
  ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'
}

wait_gone() {  # id
  wait_until 10 window_hidden "$1"
}

# With SIGINT at its default, as from a terminal: a script's background job has it ignored, and
# the installer keeps a signal ignored on entry.
start_installer() {
  env --default-signal=INT unshare --pid --fork --mount-proc --kill-child "$varnel" &
  program_pid=$!
  wait_installer_window
}

# The installer under strace, which writes the system calls named in $1 of every thread, with
# the time each took, to $trace; further strace options (an injection) follow. SIGINT at its
# default as in start_installer. LeakSanitizer cannot check a traced process when it ends, so
# a sanitized build's traced runs leave the leak check to its untraced ones.
trace="$sb/strace.log"
start_installer_traced() {  # calls [strace options...]
  local calls=$1
  shift
  env --default-signal=INT ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    unshare --pid --fork --mount-proc --kill-child \
    strace -f -qq -T -e signal=none -e trace="$calls" -o "$trace" "$@" "$varnel" &
  program_pid=$!
  wait_installer_window
}

# The waits the traced installer began for `seconds` (as strace prints the request).
waits_begun() {  # seconds nanoseconds
  grep -c "{tv_sec=$1, tv_nsec=$2}" "$trace" || true
}

# The worker has begun its first 3 s wait after a failed copy attempt.
retry_wait_begun() { [ "$(waits_begun 3 0)" -ge 1 ]; }

# The time each finished wait for `seconds` took, one a line.
waits_taken() {  # seconds nanoseconds
  awk -v request="{tv_sec=$1, tv_nsec=$2}" '
    index($0, request) && /<unfinished/ { waiting[$1] = 1; next }
    index($0, request) || ($1 in waiting && /resumed>/) {
      delete waiting[$1]
      if (match($0, /<[0-9.]+>$/)) print substr($0, RSTART + 1, RLENGTH - 2)
    }' "$trace"
}

# Each of `count` waits for `seconds` was made and lasted at least that long (less a
# hundredth for the tracer's own clock; a loaded machine only makes a wait longer).
check_waits() {  # what count seconds nanoseconds
  local taken
  taken=$(waits_taken "$3" "$4")
  [ "$(echo "$taken" | grep -c .)" = "$2" ] || fail "$1: not $2 such waits: ${taken:-none}"
  echo "$taken" | awk -v least="$3.$(printf %09d "$4")" '$1 + 0.01 < least { exit 1 }' ||
    fail "$1: a wait ended early: $taken"
}

# The installer in a mount namespace of its own where folder $1 is a tmpfs of size $2, too
# small for what goes there. What stays in folder $3 is listed into file $4, since the tmpfs
# goes with the namespace.
start_installer_on_small_tmpfs() {
  # shellcheck disable=SC2016
  unshare --pid --fork --mount-proc --kill-child sh -c \
    'mount -t tmpfs -o size="$2" qor-small "$1" || exit 90
     rc=0; "$5" || rc=$?
     ls -A "$3" > "$4"; exit $rc' sh "$1" "$2" "$3" "$4" "$varnel" &
  program_pid=$!
  wait_installer_window
}

# A temporary folder far too small for the payload.
start_installer_with_full_tmp() {
  start_installer_on_small_tmpfs "$TMPDIR" 1m "$TMPDIR" "$sb/left-in-tmp.txt"
}

# A program-files folder too small for the program files.
start_installer_with_full_disk() {
  start_installer_on_small_tmpfs "$PROGRAMFILES" 400k "$PROGRAMFILES/Qor Lumet" \
    "$sb/left-in-target.txt"
}

wait_installer_window() {
  sleep 0.3
  shot splash
  window=$(wait_window '^Installing Qor Lumet v1.0.0$' 20) || fail "the installer window did not appear"
  sleep 0.5
}

finish_installer() {  # expected exit code
  local rc=0
  wait_program_end 20 || fail "the installer did not end"
  wait "$program_pid" || rc=$?
  program_pid=""
  [ "$rc" = "$1" ] || fail "installer ended with $rc, expected $1"
  [ -z "$(ls -A "$TMPDIR" | grep '^varnel-' || true)" ] || fail "the extraction folder stayed behind"
}

# A whole installation into the sandbox, from start to the installer's end.
install_once() {
  start_installer
  install_through_done "$window"
  finish_installer 0
}

# The program of an installation starts and keeps running until it is ended.
check_program_runs() {
  local rc=0
  timeout 3 "$target/main" >/dev/null 2>&1 || rc=$?
  [ "$rc" = 124 ] || fail "the installed program did not keep running (exit $rc)"
}

check_installed() {
  check "program installed" test -x "$target/main"
  check "both language builds installed" test -f "$target/libanalyzer.so" -a -f "$target/liblindrel.so"
  check "desktop entry" grep -q "Exec=.*$target/main" "$desktop_entry"
  check "menu entry" test -f "$menu_entry"
  check "uninstall script" test -f "$target/Uninstall_Qor Lumet.vbs"
  [ "$(head -c2 "$target/Uninstall_Qor Lumet.vbs" | od -An -tx1 | tr -d ' ')" = "fffe" ] ||
    fail "uninstall script is not UTF-16 with its mark"
  local ini
  ini=$(find "$QOR_REGISTRY_ROOT" -name 'Qor Lumet.ini' | head -1)
  check "registry entry" test -n "$ini"
  check "registry DisplayName" grep -q 'DisplayName.*Qor Lumet' "$ini"
  check "registry InstallLocation" grep -qF "$target" "$ini"
  # Desktops show the icon from an image beside the program, not from the program file.
  check "desktop entry icon" grep -qxF "Icon=$target/Qor Lumet.png" "$desktop_entry"
  [ "$(head -c4 "$target/Qor Lumet.png" | od -An -tx1 | tr -d ' ')" = "89504e47" ] ||
    fail "the icon is not a PNG image"
  check_program_runs
}

# Whether the accept box's text shows the blink's red (`red`) or its own colour (`plain`) now.
accept_box_is() {  # red|plain
  /usr/bin/import -window "$window" -crop 400x30+20+429 "$sb/accept.png" 2>/dev/null || return 1
  local colour=plain
  if /usr/bin/convert "$sb/accept.png" -format %c histogram:info:- | grep -qi 'F44336'; then
    colour=red
  fi
  [ "$colour" = "$1" ]
}

# The installer is waiting for the agreement: the accept box blinks, which it does only then.
wait_agreement_asked() {
  wait_until 60 accept_box_is red || fail "the installer did not ask for the agreement"
}

# Leaves the "Cancel" question open: only the window it names is waited for.
wait_done_over_open_box() {  # what is open
  local done_box
  done_box=$(wait_window '^Done$' 60) || fail "no Done box with the $1 open"
  sleep 0.3
  shot "done-over-$1"
  press_return_in "$done_box"
}


# The installer process itself (the child of unshare), for signals.
installer_pid() {
  ps -o pid= --ppid "$program_pid" | tr -d ' ' | head -1
}

# Nothing of a run stays behind: no extraction folder in the temporary folder and no
# half-written hidden file beside the program files or the links.
check_nothing_left() {  # what
  # The window icon's file is made once and kept for later runs; nothing else may stay.
  local left
  left=$(ls -A "$TMPDIR" | grep -vxF '.Qor Lumet_setup_icon.ico' || true)
  [ -z "$left" ] || fail "$1: left in the temporary folder: $left"
  local stray
  stray=$(find "$target" "$HOME/Desktop" "$PROGRAMDATA/applications" -name '.*' 2>/dev/null || true)
  [ -z "$stray" ] || fail "$1: half-written files left: $stray"
}

# Sends `signal` to the installer and waits for it to end.
signal_installer() {  # signal
  local pid
  pid=$(installer_pid)
  [ -n "$pid" ] || fail "no installer process"
  kill -"$1" "$pid"
  wait_program_end 20 || fail "the installer did not end on $1"
  wait "$program_pid" || true
  program_pid=""
}

# The bytes and mode of a file, to compare before and after.
fingerprint() { echo "$(sha256sum <"$1") $(stat -c %a "$1")"; }

source "$(dirname "$0")/varnel_window_scenarios.sh"
source "$(dirname "$0")/varnel_adverse_scenarios.sh"

# Each scenario is the function scenario_NAME, its dashes written as underscores.
run="scenario_${scenario//-/_}"
declare -F "$run" >/dev/null || fail "unknown scenario"
"$run"
echo "ok [$scenario]"

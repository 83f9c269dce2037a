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

# Widget positions inside the 650x600 window (they follow from the fixed layout).
ACCEPT=(33 444)
INSTALL=(465 576)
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

click() {  # window x y
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.15
}

press_return_in() {  # window
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.1
  xdotool key --clearmodifiers Return
}

# With SIGINT at its default, as from a terminal: a script's background job has it ignored, and
# the installer keeps a signal ignored on entry.
start_installer() {
  env --default-signal=INT unshare --pid --fork --mount-proc --kill-child "$varnel" &
  program_pid=$!
  wait_installer_window
}

# The installer under strace, which writes the system calls named in $1 of every thread, with
# the time each took, to $trace; further strace options (an injection) follow.
trace="$sb/strace.log"
start_installer_traced() {  # calls [strace options...]
  local calls=$1
  shift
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

case "$scenario" in
  install)
    start_installer
    shot installer-start
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box"
    sleep 0.3
    shot installer-done
    press_return_in "$done_box"
    finish_installer 0
    check_installed
    ;;
  blink)
    start_installer
    click "$window" "${INSTALL[@]}"
    wait_agreement_asked
    shot blink
    # Red, its own colour, red again: it blinks for as long as the installer waits.
    wait_until 20 accept_box_is plain || fail "the accept box stayed red"
    wait_until 20 accept_box_is red || fail "the accept box did not turn red again"
    [ ! -e "$target" ] || fail "the folder was made before the agreement"
    click "$window" "${ACCEPT[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "ticking the box did not let the installation go on"
    press_return_in "$done_box"
    finish_installer 0
    check_installed
    ;;
  cancel)
    start_installer
    click "$window" "${INSTALL[@]}"
    wait_agreement_asked
    click "$window" "${CANCEL[@]}"
    question=$(wait_window '^Cancel$' 10) || fail "no question before aborting"
    press_return_in "$question"
    finish_installer 0
    [ ! -e "$target" ] || fail "the folder was made"
    [ ! -e "$desktop_entry" ] || fail "a desktop entry was made"
    [ -z "$(find "$QOR_REGISTRY_ROOT" -type f)" ] || fail "a registry entry was made"
    ;;
  unwritable)
    echo "not a folder" > "$sb/blocked"
    export PROGRAMFILES="$sb/blocked"
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    first=$(wait_window '^Error$' 30) || fail "no error box from the folder operation"
    sleep 0.3
    shot unwritable-first-error
    press_return_in "$first"
    wait_gone "$first" || fail "the first error box stayed"
    second=$(wait_window '^Error$' 10) || fail "no second error box"
    press_return_in "$second"
    finish_installer 0
    [ "$(cat "$sb/blocked")" = "not a folder" ] || fail "the blocking file changed"
    ;;
  shortcut)
    mkdir -p "$desktop_entry/keep"
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box"
    sleep 0.3
    shot shortcut-not-created
    press_return_in "$done_box"
    finish_installer 0
    check "program installed" test -x "$target/main"
    check "menu entry" test -f "$menu_entry"
    check "desktop path left alone" test -d "$desktop_entry/keep"
    ;;
  retry)
    # A folder stands where a library should go: the first copy attempt fails. Once the
    # plain copy has brought the program over, the obstacle goes away during the retry wait
    # (the installer's waits are seen under strace).
    mkdir -p "$target/libanalyzer.so/keep"
    start_installer_traced clock_nanosleep,nanosleep
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    wait_until 60 retry_wait_begun || fail "no retry wait after the failed copy"
    [ -f "$target/main" ] || fail "the plain copy did not bring the program over"
    rm -rf "$target/libanalyzer.so"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box after the retry"
    press_return_in "$done_box"
    finish_installer 0
    # Two ends of running copies (1.5 s each), the 0.5 s pause and one 3 s retry wait.
    check_waits "pause after ending running copies" 2 1 500000000
    check_waits "pause before the copy" 1 0 500000000
    check_waits "retry wait" 1 3 0
    check_installed
    ;;
  cancel-late)
    # The worker is in its copy retries (a folder stands where a library should go; it makes
    # up to five attempts with a wait after each); a confirmed cancel closes the window and
    # the process ends with the worker mid-way: the worker thread never ends by itself.
    mkdir -p "$target/libanalyzer.so/keep"
    start_installer_traced clock_nanosleep,nanosleep,exit
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    wait_until 60 retry_wait_begun || fail "no retry wait after the failed copy"
    [ -f "$target/main" ] || fail "the copy never started"
    click "$window" "${CANCEL[@]}"
    question=$(wait_window '^Cancel$' 10) || fail "no question before aborting"
    press_return_in "$question"
    finish_installer 0
    worker=$(grep -m1 "{tv_sec=3, tv_nsec=0}" "$trace" | awk '{ print $1 }')
    ! grep -q "^$worker  *exit(" "$trace" || fail "the installer waited for its worker to end"
    [ -f "$target/main" ] || fail "a cancel after the agreement removed files"
    ;;
  cancel-question-open)
    # Cancel is asked while the installation runs and the question is left open: the
    # installation finishes meanwhile, its "Done" box comes up over the question, and its OK
    # ends the installer cleanly (it used to free the open question and abort).
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    sleep 0.5
    click "$window" "${CANCEL[@]}"
    wait_window '^Cancel$' 10 >/dev/null || fail "no question before aborting"
    wait_done_over_open_box question
    finish_installer 0
    check_installed
    ;;
  browse-open)
    # The folder chooser is left open while the installation finishes.
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    sleep 0.3
    click "$window" "${BROWSE[@]}"
    wait_window '^Select installation folder$' 10 >/dev/null || fail "no folder chooser"
    wait_done_over_open_box chooser
    finish_installer 0
    check_installed
    ;;
  reinstall-failure)
    # A working installation, then a second run that fails after the copy (the Start-menu
    # base is a file): what was there before stays, and the program still runs.
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box"
    press_return_in "$done_box"
    finish_installer 0
    check_installed
    rm -rf "$PROGRAMDATA/applications"
    echo "not a folder" > "$PROGRAMDATA/applications"
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    error_box=$(wait_window '^Error$' 60) || fail "no error box"
    sleep 0.3
    shot reinstall-failure
    press_return_in "$error_box"
    finish_installer 0
    check "program kept" test -x "$target/main"
    check "desktop entry kept" grep -q "Exec=.*$target/main" "$desktop_entry"
    check_program_runs
    ;;
  signals)
    # SIGTERM, SIGHUP and SIGINT at each stage end the installer, and nothing of it stays
    # in the temporary folder or beside the files it writes. During the copy strace sends the
    # signal on entering a chosen system call: a content move into a program file, or the
    # rename of a finished one.
    copy_moments=(copy_file_range:1 renameat:1 copy_file_range:3)
    for sig in TERM HUP INT; do
      for moment in window agreement copy done; do
        if [ "$moment" = copy ]; then
          moment="copy (${copy_moments[0]})"
          call=${copy_moments[0]%:*} nth=${copy_moments[0]#*:}
          copy_moments=("${copy_moments[@]:1}")
          start_installer_traced "$call" -e inject="$call":signal="$sig":when="$nth"
          click "$window" "${ACCEPT[@]}"
          click "$window" "${INSTALL[@]}"
          wait_program_end 30 || fail "SIG$sig did not end the installer at $moment"
          rc=0
          wait "$program_pid" || rc=$?
          program_pid=""
          [ "$rc" = $((128 + $(kill -l "$sig"))) ] ||
            fail "the installer ended with $rc at $moment, not by SIG$sig"
        else
          start_installer
          case $moment in
            window) ;;
            agreement) click "$window" "${INSTALL[@]}"; wait_agreement_asked ;;
            done)
              click "$window" "${ACCEPT[@]}"
              click "$window" "${INSTALL[@]}"
              wait_window '^Done$' 60 >/dev/null || fail "no Done box"
              ;;
          esac
          signal_installer "$sig"
        fi
        check_nothing_left "SIG$sig at $moment"
      done
    done
    ;;
  sigkill-reinstall)
    # A reinstall killed at several moments leaves an installation that starts.
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box"
    press_return_in "$done_box"
    finish_installer 0
    # The kill lands exactly at a chosen system call of the copy: strace ends the installer
    # with SIGKILL on entering the Nth call (a content move into a program file, or a rename).
    for moment in copy_file_range:1 copy_file_range:2 copy_file_range:3 renameat:1 renameat:2; do
      call=${moment%:*} nth=${moment#*:}
      unshare --pid --fork --mount-proc --kill-child \
        strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$nth" \
        "$varnel" &
      program_pid=$!
      wait_installer_window
      click "$window" "${ACCEPT[@]}"
      click "$window" "${INSTALL[@]}"
      wait_program_end 30 || fail "the installer was not killed at $moment"
      wait "$program_pid" || true
      program_pid=""
      for f in main libanalyzer.so liblindrel.so; do
        [ -s "$target/$f" ] || fail "$f cut by a kill at $moment"
      done
      check_program_runs
      rm -rf "${TMPDIR:?}"/varnel-*
    done
    ;;
  hardlink-reinstall)
    # A program file with a second name elsewhere (a backup made with ln): the reinstall
    # replaces the installed name and leaves the other name's content and mode as they were.
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box"
    press_return_in "$done_box"
    finish_installer 0
    ln "$target/libanalyzer.so" "$sb/backup.so"
    echo "the user's own backup" >"$sb/backup.so"
    chmod 600 "$sb/backup.so"
    before=$(fingerprint "$sb/backup.so")
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box on the reinstall"
    press_return_in "$done_box"
    finish_installer 0
    [ "$(fingerprint "$sb/backup.so")" = "$before" ] || fail "the other name was written through"
    [ "$(stat -c %h "$sb/backup.so")" = 1 ] || fail "the installed name still shares the backup's file"
    check_installed
    ;;
  destroyed-window)
    # Another X client destroys the installer's window, then (next run) the Done box: each
    # time the installer ends instead of running on invisibly, and leaves nothing behind.
    start_installer
    xdotool windowclose "$window"
    wait_program_end 20 || fail "the installer runs on without its window"
    wait "$program_pid" || true
    program_pid=""
    check_nothing_left "window destroyed"
    start_installer
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    done_box=$(wait_window '^Done$' 60) || fail "no Done box"
    xdotool windowclose "$done_box"
    wait_program_end 20 || fail "the installer runs on without its Done box"
    wait "$program_pid" || true
    program_pid=""
    check_nothing_left "Done box destroyed"
    check_installed
    ;;
  root-folder)
    # "/" typed as the installation folder is refused with a box; nothing is installed there.
    start_installer
    click "$window" "${ACCEPT[@]}"
    xdotool mousemove --window "$window" 300 118 click --repeat 3 1
    xdotool type --delay 20 "/"
    click "$window" "${INSTALL[@]}"
    error_box=$(wait_window '^Error$' 20) || fail "no box for the root folder"
    sleep 0.3
    shot root-folder
    press_return_in "$error_box"
    wait_gone "$error_box" || fail "the box stayed"
    visible_window '^Installing Qor Lumet v1.0.0$' >/dev/null || fail "the window closed"
    [ ! -e /main ] || [ "$(stat -c %Y /main)" -lt "$(stat -c %Y "$sb")" ] || fail "installed into /"
    click "$window" "${CANCEL[@]}"
    finish_installer 0
    ;;
  disk-full)
    # The installation folder's disk fills up during a first installation: after the
    # retries one error box, and none of this run's program files stays.
    [ "$(id -u)" = 0 ] || fail "mounting the small tmpfs needs root (unshare -m, mount -t tmpfs)"
    start_installer_with_full_disk
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    error_box=$(wait_window '^Error$' 60) || fail "no error box"
    sleep 0.3
    shot disk-full
    press_return_in "$error_box"
    finish_installer 0
    [ -f "$sb/left-in-target.txt" ] || fail "the run on the full disk did not end"
    [ ! -s "$sb/left-in-target.txt" ] || fail "left on the full disk: $(cat "$sb/left-in-target.txt")"
    [ ! -e "$desktop_entry" ] || fail "a desktop entry was made"
    ;;
  tmp-full)
    # The payload cannot be unpacked: one clear box, then the installer ends with nothing
    # made and nothing of the unpack left in the temporary folder.
    [ "$(id -u)" = 0 ] || fail "mounting the small tmpfs needs root (unshare -m, mount -t tmpfs)"
    start_installer_with_full_tmp
    error_box=$(wait_window '^Error$' 30) || fail "no error box"
    sleep 0.3
    shot tmp-full
    [ "$(xdotool search --onlyvisible --name '^Error$' | wc -l)" = 1 ] || fail "more than one box"
    press_return_in "$error_box"
    finish_installer 1
    [ ! -e "$target" ] || fail "the installation folder was made"
    [ -f "$sb/left-in-tmp.txt" ] || fail "the run in the full temporary folder did not end"
    ! grep -q '^varnel-' "$sb/left-in-tmp.txt" || fail "the extraction folder stayed in the tmpfs"
    [ -z "$(find "$QOR_REGISTRY_ROOT" -type f)" ] || fail "a registry entry was made"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "ok [$scenario]"

#!/usr/bin/env bash
# End-to-end runs of the packaged installer under Xvfb that interrupt it or run it side by side:
#   interrupted_e2e.sh VARNEL SCENARIO
# damaged-signal  SIGTERM, SIGHUP and SIGINT at the "damaged" box end the installer at once.
# sigkill-sweep   a run killed with SIGKILL inside the copy leaves its unpack folder and a
#                 half-written file; the next run removes both.
# two-at-once     two installers into different folders at the same moment leave an uninstall
#                 entry that names one folder in every value.
# umask           umask 000 and 077 give the same modes as 022.
set -euo pipefail
varnel=$1
scenario=$2

source "$(dirname "$0")/sandbox.sh"
# A second installer running beside the first goes with the sandbox too.
pid_b=""
trap '[ -z "$pid_b" ] || kill -KILL "$pid_b" 2>/dev/null || true; remove_sandbox' EXIT

WINDOW_NAME='^Installing Qor Lumet v1.0.0$'

# The installer itself, inside the PID namespace that `unshare` made for it.
installer_pid() { ps -o pid= --ppid "$program_pid" | tr -d ' ' | head -1; }

# Installs to the end with the Done box closed: into $PROGRAMFILES/Qor Lumet.
install_to_done() {
  unshare --pid --fork --mount-proc --kill-child "$varnel" &
  program_pid=$!
  local window rc=0
  window=$(wait_window "$WINDOW_NAME" 30) || fail "the installer window did not appear"
  install_through_done "$window" 90
  wait_program_end 30 || fail "the installer did not end after Done"
  wait "$program_pid" || rc=$?
  program_pid=""
  [ "$rc" = 0 ] || fail "the installer ended with $rc"
}

# The names of the windows shown, for a failure's message.
shown_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    printf '[%s] ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

unpack_folders() { find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'varnel-*' 2>/dev/null; }
# The hidden files a writer makes beside a file before renaming it over the name.
half_written() { find "$1" -name '.*.??????' 2>/dev/null; }

case "$scenario" in
  damaged-signal)
    size=$(stat -c %s "$varnel")
    read -r payload_size record_size < <(od -An -t u8 -j $((size - 32)) -N 16 "$varnel")
    payload_start=$((size - 40 - record_size - payload_size))
    copy="$sb/varnel-copy"
    cp "$varnel" "$copy"
    # One byte in the middle of the carried files: the installer is damaged.
    offset=$((payload_start + payload_size / 2))
    byte=$(od -An -t u1 -j "$offset" -N 1 "$copy" | tr -d ' ')
    printf "\\x$(printf %02x $((byte ^ 0xff)))" | dd of="$copy" bs=1 seek="$offset" conv=notrunc status=none
    for sig in TERM HUP INT; do
      # SIGINT at its default, as from a terminal (a script's background job has it ignored).
      env --default-signal=INT unshare --pid --fork --mount-proc --kill-child "$copy" &
      program_pid=$!
      wait_window '^Error$' 30 >/dev/null || fail "SIG$sig: no damaged box"
      pid=$(installer_pid)
      [ -n "$pid" ] || fail "no installer process"
      kill -"$sig" "$pid"
      # Within a second, with a wide margin for a loaded machine; a hang never ends.
      wait_program_end 5 || fail "SIG$sig at the damaged box: the installer did not end"
      wait "$program_pid" || true
      program_pid=""
      [ -z "$(ls -A "$TMPDIR")" ] || fail "SIG$sig: left in the temporary folder: $(ls -A "$TMPDIR")"
    done
    # Started as `nohup` starts it, SIGHUP ignored: a hang-up leaves the box standing, and the
    # installer still ends on SIGTERM, by SIGTERM.
    env --ignore-signal=HUP unshare --pid --fork --mount-proc --kill-child "$copy" &
    program_pid=$!
    box=$(wait_window '^Error$' 30) || fail "nohup: no damaged box"
    pid=$(installer_pid)
    # Two signals sent back to back are handled last first: whether the hang-up is still
    # ignored is read from the process itself (bit 1 of its SigIgn mask).
    sig_ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
    (( (16#$sig_ignored & 1) == 1 )) || fail "nohup: the installer no longer ignores SIGHUP"
    kill -HUP "$pid"
    kill -TERM "$pid"
    wait_program_end 5 || fail "nohup: the installer did not end on SIGTERM"
    rc=0
    wait "$program_pid" || rc=$?
    program_pid=""
    [ "$rc" = $((128 + 15)) ] || fail "nohup: ended with $rc, not by SIGTERM (a hang-up ended it?)"
    ;;
  sigkill-sweep)
    # Killed on its first rename inside the copy: the program file being written stands
    # under its temporary name, and the unpack folder is full.
    unshare --pid --fork --mount-proc --kill-child \
      strace -f -qq -o /dev/null -e trace=renameat -e inject=renameat:signal=KILL:when=1 \
      "$varnel" &
    program_pid=$!
    window=$(wait_window "$WINDOW_NAME" 30) || fail "the installer window did not appear"
    click "$window" "${ACCEPT[@]}"
    click "$window" "${INSTALL[@]}"
    wait_program_end 60 || fail "the installer was not killed"
    wait "$program_pid" || true
    program_pid=""
    [ -n "$(unpack_folders)" ] || fail "the killed run left no unpack folder (the kill came too early?)"
    [ -n "$(half_written "$target")" ] || fail "the killed run left no half-written file"
    install_to_done
    [ -z "$(unpack_folders)" ] || fail "the killed run's unpack folder stayed: $(unpack_folders)"
    [ -z "$(half_written "$target")" ] || fail "half-written files stayed: $(half_written "$target")"
    ;;
  two-at-once)
    # Each installer has a folder of its own (PROGRAMFILES differs); the windows stand side
    # by side, both are set going, and their Install buttons are pressed back to back.
    runs=${QOR_E2E_RUNS:-20}
    for run in $(seq 1 "$runs"); do
      rm -rf "$sb/pa" "$sb/pb" "$QOR_REGISTRY_ROOT"
      mkdir -p "$sb/pa" "$sb/pb" "$QOR_REGISTRY_ROOT"
      PROGRAMFILES="$sb/pa" unshare --pid --fork --mount-proc --kill-child "$varnel" &
      pid_a=$!
      a=$(wait_window "$WINDOW_NAME" 30) || fail "run $run: window A did not appear"
      xdotool windowmove --sync "$a" 0 0 || true
      PROGRAMFILES="$sb/pb" unshare --pid --fork --mount-proc --kill-child "$varnel" &
      pid_b=$!
      b=""
      wait_for_b() {
        b=$(xdotool search --onlyvisible --name "$WINDOW_NAME" 2>/dev/null | grep -vx "$a" | head -1 || true)
        [ -n "$b" ]
      }
      wait_until 30 wait_for_b || fail "run $run: window B did not appear"
      xdotool windowmove --sync "$b" 630 0 || true
      click "$a" "${ACCEPT[@]}"
      click "$b" "${ACCEPT[@]}"
      xdotool mousemove --window "$a" "${INSTALL[@]}" click 1 mousemove --window "$b" "${INSTALL[@]}" click 1
      # Each Done box closed as it comes; both installers end.
      both_ended() { ! kill -0 "$pid_a" 2>/dev/null && ! kill -0 "$pid_b" 2>/dev/null; }
      # Return goes only to a Done box that has the focus: in the other installer's window
      # it would press whatever button has the focus there.
      close_a_done_box() {
        local box
        if box=$(visible_window '^Done$'); then
          xdotool windowfocus --sync "$box" 2>/dev/null || true
          [ "$(xdotool getwindowfocus 2>/dev/null)" != "$box" ] || xdotool key --clearmodifiers Return
        fi
        both_ended
      }
      program_pid=$pid_a
      wait_until 120 close_a_done_box ||
        fail "run $run: the installers did not both finish; windows shown: $(shown_windows)"
      wait "$pid_a" || true
      wait "$pid_b" || true
      program_pid=""
      ini=$(find "$QOR_REGISTRY_ROOT" -name 'Qor Lumet.ini' | head -1)
      [ -n "$ini" ] || fail "run $run: no uninstall entry"
      location=$(sed -n 's/^InstallLocation=sz://p' "$ini")
      case "$location" in
        "$sb/pa/Qor Lumet" | "$sb/pb/Qor Lumet") ;;
        *) fail "run $run: InstallLocation names no folder: '$location'" ;;
      esac
      [ "$(grep -c '=' "$ini")" = 9 ] || fail "run $run: the entry lost values: $(cat "$ini")"
      grep -qxF "DisplayIcon=sz:$location/main" "$ini" || fail "run $run: DisplayIcon names another folder"
      for command in UninstallString QuietUninstallString; do
        grep -q "^$command=sz:.*\"${location//\\/\\\\}/Uninstall_" "$ini" ||
          fail "run $run: $command names another folder: $(grep "^$command=" "$ini")"
      done
    done
    ;;
  umask)
    modes_of() { (cd "$1" && find . -printf '%m %p\n' | sort); }
    for mask in 022 000 077; do
      export PROGRAMFILES="$sb/programs-$mask"
      mkdir -p "$PROGRAMFILES"
      chmod 755 "$PROGRAMFILES"
      umask "$mask"
      install_to_done
      umask 022
      modes_of "$PROGRAMFILES/Qor Lumet" >"$sb/modes-$mask"
    done
    grep -qx '755 .' "$sb/modes-022" || fail "the installation folder is not 755: $(head -1 "$sb/modes-022")"
    for mask in 000 077; do
      diff "$sb/modes-022" "$sb/modes-$mask" >&2 || fail "umask $mask gave other modes than 022"
    done
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "PASS [$scenario]"

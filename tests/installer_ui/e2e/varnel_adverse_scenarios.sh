# The installer's scenarios against what stands in its way: reinstalls over an installation,
# signals and kills at chosen moments, a destroyed window, full disks.
# Sourced by varnel_e2e.sh, which defines the helpers and runs one scenario.

scenario_reinstall_failure() {
  # A working installation, then a second run that fails after the copy (the Start-menu
  # base is a file): what was there before stays, and the program still runs.
  install_once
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
}

scenario_signals() {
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
}

scenario_sigkill_reinstall() {
  # A reinstall killed at several moments leaves an installation that starts.
  install_once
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
}

scenario_hardlink_reinstall() {
  # A program file with a second name elsewhere (a backup made with ln): the reinstall
  # replaces the installed name and leaves the other name's content and mode as they were.
  install_once
  ln "$target/libanalyzer.so" "$sb/backup.so"
  echo "the user's own backup" >"$sb/backup.so"
  chmod 600 "$sb/backup.so"
  before=$(fingerprint "$sb/backup.so")
  start_installer
  install_through_done "$window" 60 "no Done box on the reinstall"
  finish_installer 0
  [ "$(fingerprint "$sb/backup.so")" = "$before" ] || fail "the other name was written through"
  [ "$(stat -c %h "$sb/backup.so")" = 1 ] || fail "the installed name still shares the backup's file"
  check_installed
}

scenario_destroyed_window() {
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
}

scenario_disk_full() {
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
}

scenario_tmp_full() {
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
}

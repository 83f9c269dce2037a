# The installer's scenarios of a user at its window: installing, the agreement's blink,
# cancelling at each stage, boxes left open, refused folders and a copy that is retried.
# Sourced by varnel_e2e.sh, which defines the helpers and runs one scenario.

scenario_install() {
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
}

scenario_blink() {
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
}

scenario_cancel() {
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
}

scenario_unwritable() {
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
}

scenario_shortcut() {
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
}

scenario_retry() {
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
}

scenario_cancel_late() {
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
}

scenario_cancel_question_open() {
  # Cancel is asked while the installation runs and the question is left open: the
  # installation finishes meanwhile, its "Done" box comes up over the question, and its OK
  # ends the installer cleanly: the question is closed, never freed under its own loop.
  start_installer
  click "$window" "${ACCEPT[@]}"
  click "$window" "${INSTALL[@]}"
  sleep 0.5
  click "$window" "${CANCEL[@]}"
  wait_window '^Cancel$' 10 >/dev/null || fail "no question before aborting"
  wait_done_over_open_box question
  finish_installer 0
  check_installed
}

scenario_browse_open() {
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
}

scenario_root_folder() {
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
}

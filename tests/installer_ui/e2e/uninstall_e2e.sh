#!/usr/bin/env bash
# End-to-end runs of the uninstaller under Xvfb, driven with xdotool: the packaged installer
# installs the program, then the installed `main --uninstall` removes it.
#   uninstall_e2e.sh VARNEL SCENARIO      (SCENARIO: yes, no, twice)
# Everything happens below a temporary folder: HOME, the XDG folders, TMPDIR, the registry
# root and the Windows-style folder variables all point there. Installer and uninstaller run
# in their own PID namespaces, so that ending running "main" processes sees only their own.
# With UNINSTALL_SCREENS set to a folder, screenshots are saved there.
set -euo pipefail
varnel=$1
scenario=$2

for tool in Xvfb xdotool xwininfo unshare /usr/bin/import; do
  command -v "$tool" >/dev/null || { echo "FAIL [$scenario]: $tool is missing" >&2; exit 1; }
done

source "$(dirname "$0")/sandbox.sh"

mkdir -p "$sb"/{programdata/applications,out}
# The registry and the Start-menu base exist before any installation, as on a real system.
mkdir -p "$sb"/registry/{HKEY_LOCAL_MACHINE,HKEY_CURRENT_USER}
registry_entry="$QOR_REGISTRY_ROOT/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/Qor Lumet.ini"

shot() {
  [ -n "${UNINSTALL_SCREENS:-}" ] || return 0
  mkdir -p "$UNINSTALL_SCREENS"
  /usr/bin/import -window root "$UNINSTALL_SCREENS/$1.png"
}

key_in() {  # window key
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.1
  xdotool key --clearmodifiers "$2"
}

# What the temporary root holds, files with their contents' checksums (the temporary and
# runtime folders and caches left out: programs write there as they run).
snapshot() {
  (cd "$sb" && find . \( -path ./tmp -o -path ./run -o -path ./cache -o -path ./out \) -prune \
     -o -print | sort | while read -r p; do
       if [ -f "$p" ] && [ ! -L "$p" ]; then echo "$p $(md5sum < "$p" | cut -c1-32)"; else echo "$p"; fi
     done)
}

install() {
  unshare --pid --fork --mount-proc --kill-child "$varnel" &
  program_pid=$!
  local window done_box
  window=$(wait_window '^Installing Qor Lumet v1.0.0$' 20) || fail "the installer window did not appear"
  sleep 0.5
  xdotool mousemove --window "$window" 33 444 click 1; sleep 0.15   # accept
  xdotool mousemove --window "$window" 465 576 click 1              # Install
  done_box=$(wait_window '^Done$' 60) || fail "the installation did not finish"
  key_in "$done_box" Return
  wait "$program_pid" || fail "the installer failed"
  program_pid=""
  check "program installed" test -x "$target/main"
  check "desktop entry" test -f "$desktop_entry"
  check "menu entry" test -f "$menu_entry"
  check "uninstall script" test -f "$target/Uninstall_Qor Lumet.vbs"
  check "registry entry" test -f "$registry_entry"
}

# Runs the installed `main --uninstall` in its own PID namespace, next to a running copy of the
# program (started first); answers the question with $1 (Yes or No) and, after Yes, closes
# the closing box. Screenshots are named after $2. The exit codes of the uninstaller and of
# the copy land in $sb/out.
uninstall() {
  local answer=$1 name=$2
  rm -f "$sb"/out/*
  unshare --pid --fork --mount-proc --kill-child bash -c '
    "$1/main" >/dev/null 2>&1 & copy=$!
    sleep 1.5
    rc=0; "$1/main" --uninstall >"$2/uninstaller.log" 2>&1 || rc=$?
    echo "$rc" > "$2/uninstaller.rc"
    kill -0 "$copy" 2>/dev/null && { echo running > "$2/copy.rc"; kill -KILL "$copy"; }
    wait "$copy"; echo "$?" >> "$2/copy.rc"
  ' uninstall-run "$target" "$sb/out" &
  program_pid=$!
  local question summary
  question=$(wait_window '^Uninstall Qor Lumet$' 20) || fail "no question"
  sleep 0.4
  shot "$name-question"
  if [ "$answer" = Yes ]; then
    key_in "$question" alt+y
    summary=$(wait_window '^Uninstall finished$' 30) || fail "no closing box after Yes"
    sleep 0.4
    shot "$name-finished"
    key_in "$summary" Return
  else
    key_in "$question" Return   # No is the default answer
  fi
  wait_program_end 20 || fail "the uninstaller did not end"
  wait "$program_pid" || true
  program_pid=""
  check "the uninstaller's exit code" test -f "$sb/out/uninstaller.rc"
}

check_removed() {
  for gone in "$target/main" "$target/libanalyzer.so" "$target/liblindrel.so" \
              "$target/Uninstall_Qor Lumet.vbs" "$target/Qor Lumet.png" "$desktop_entry" \
              "$menu_entry" "$(dirname "$menu_entry")" "$registry_entry"; do
    [ ! -e "$gone" ] && [ ! -L "$gone" ] || fail "still there: $gone"
  done
}

case "$scenario" in
  yes)
    before=$(snapshot)
    install
    echo "my notes" > "$target/notes.txt"
    uninstall Yes yes
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "uninstaller ended with $(cat "$sb/out/uninstaller.rc")"
    [ "$(cat "$sb/out/copy.rc")" = 137 ] || fail "the running copy was not ended ($(cat "$sb/out/copy.rc"))"
    check_removed
    [ "$(cat "$target/notes.txt")" = "my notes" ] || fail "the user's file changed"
    rm "$target/notes.txt"
    rmdir "$target"
    after=$(snapshot)
    [ "$before" = "$after" ] || fail "the root differs from before the installation:
$(diff <(echo "$before") <(echo "$after") || true)"
    ;;
  no)
    install
    before=$(snapshot)
    uninstall No no
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "uninstaller ended with $(cat "$sb/out/uninstaller.rc")"
    [ "$(cat "$sb/out/copy.rc")" = "running
137" ] || fail "No ended the running copy ($(cat "$sb/out/copy.rc"))"
    after=$(snapshot)
    [ "$before" = "$after" ] || fail "No changed something:
$(diff <(echo "$before") <(echo "$after") || true)"
    ;;
  twice)
    before=$(snapshot)
    install
    cp -p "$target/main" "$sb/out-saved-main"
    uninstall Yes first
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "first run ended with $(cat "$sb/out/uninstaller.rc")"
    check_removed
    [ ! -e "$target" ] || fail "the emptied folder stayed"
    # The program alone again where it was installed: a run over what the first run left.
    mkdir -p "$target"
    mv "$sb/out-saved-main" "$target/main"
    uninstall Yes second
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "second run ended with $(cat "$sb/out/uninstaller.rc")"
    [ ! -e "$target" ] || fail "the second run left the folder"
    after=$(snapshot)
    [ "$before" = "$after" ] || fail "the root differs from before the installation:
$(diff <(echo "$before") <(echo "$after") || true)"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "ok [$scenario]"

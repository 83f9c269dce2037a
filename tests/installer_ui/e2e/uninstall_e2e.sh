#!/usr/bin/env bash
# End-to-end runs of the uninstaller under Xvfb, driven with xdotool: the packaged installer
# installs the program, then the installed `main --uninstall` removes it.
#   uninstall_e2e.sh VARNEL SCENARIO      (SCENARIO: yes, no, twice, copy, fifo, rights, swap,
#                                          snapshot, immutable, refused, icon, cli, moved)
# Everything happens below a temporary folder: HOME, the XDG folders, TMPDIR, the registry
# root and the Windows-style folder variables all point there. Installer and uninstaller run
# in their own PID namespaces, each beside an unrelated program that is also called "main"
# (a copy of sleep in another folder), which both must leave running.
# With UNINSTALL_SCREENS set to a folder, screenshots are saved there.
set -euo pipefail
varnel=$1
scenario=$2

for tool in Xvfb xdotool xwininfo unshare /usr/bin/import; do
  command -v "$tool" >/dev/null || { echo "FAIL [$scenario]: $tool is missing" >&2; exit 1; }
done

source "$(dirname "$0")/sandbox.sh"

mkdir -p "$sb"/{programdata/applications,out,other}
# The user's own program that happens to be called main.
cp /bin/sleep "$sb/other/main"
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

# Fails with `message` and the difference when the sandbox no longer matches `before` (a
# snapshot taken earlier).
expect_unchanged() {  # before message
  local after
  after=$(snapshot)
  [ "$1" = "$after" ] || fail "$2:
$(diff <(echo "$1") <(echo "$after") || true)"
}

# An installation made by the administrator, which an ordinary user (nobody) may read and run
# but not change; the user's own runtime folder and an empty output folder beside it.
install_for_ordinary_user() {
  install
  chmod 755 "$sb"
  mkdir -p "$sb/bin" "$sb/run-user"
  chown 65534:65534 "$sb/run-user"
  chmod 777 "$sb/out"
  rm -f "$sb"/out/*
}

# Runs a command as that ordinary user, with PATH set to `path`.
as_user() {  # path command...
  local path=$1; shift
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env PATH="$path" XDG_RUNTIME_DIR="$sb/run-user" "$@"
}

install() {
  rm -f "$sb"/out/*
  unshare --pid --fork --mount-proc --kill-child bash -c '
    "$2" 600 & other=$!
    rc=0; "$1" || rc=$?
    # Still running, not a zombie waiting to be reaped.
    [ "$(awk "{print \$3}" "/proc/$other/stat" 2>/dev/null)" = S ] && echo running > "$3/other.rc"
    { kill -KILL "$other"; wait "$other"; } 2>/dev/null
    exit "$rc"
  ' install-run "$varnel" "$sb/other/main" "$sb/out" &
  program_pid=$!
  local window
  window=$(wait_window '^Installing Qor Lumet v1.0.0$' 20) || fail "the installer window did not appear"
  sleep 0.5
  install_through_done "$window" 60 "the installation did not finish"
  wait "$program_pid" || fail "the installer failed"
  program_pid=""
  [ "$(cat "$sb/out/other.rc" 2>/dev/null)" = running ] || fail "the installer ended the user's own program called main"
  check "program installed" test -x "$target/main"
  check "desktop entry" test -f "$desktop_entry"
  check "menu entry" test -f "$menu_entry"
  check "uninstall script" test -f "$target/Uninstall_Qor Lumet.vbs"
  check "registry entry" test -f "$registry_entry"
}

# Runs `main --uninstall` from the folder $3 (default: the installation) in its own PID
# namespace, next to a running copy of the program (started first) and the user's own
# program called main; answers the question with $1 (Yes or No) and, after Yes, closes the
# closing box. Screenshots are named after $2. The exit codes of the uninstaller and of the
# copy land in $sb/out; the user's program must still run afterwards. With $extra set to a
# program, that program also runs in the namespace from the start; whether it still runs at
# the end lands in $sb/out/extra.rc.
start_uninstaller() {  # folder
  rm -f "$sb"/out/*
  unshare --pid --fork --mount-proc --kill-child bash -c '
    "$1/main" >/dev/null 2>&1 & copy=$!
    "$3" 600 & other=$!
    if [ -n "$4" ]; then "$4" 600 >/dev/null 2>&1 & extra=$!; fi
    sleep 1.5
    rc=0; "$1/main" --uninstall >"$2/uninstaller.log" 2>&1 || rc=$?
    echo "$rc" > "$2/uninstaller.rc"
    kill -0 "$copy" 2>/dev/null && { echo running > "$2/copy.rc"; kill -KILL "$copy"; }
    wait "$copy"; echo "$?" >> "$2/copy.rc"
    [ "$(awk "{print \$3}" "/proc/$other/stat" 2>/dev/null)" = S ] && echo running > "$2/other.rc"
    { kill -KILL "$other"; wait "$other"; } 2>/dev/null
    if [ -n "$4" ]; then
      kill -0 "$extra" 2>/dev/null && echo running > "$2/extra.rc"
      { kill -KILL "$extra"; wait "$extra"; } 2>/dev/null
    fi
  ' uninstall-run "$1" "$sb/out" "$sb/other/main" "${extra:-}" &
  program_pid=$!
}

finish_uninstaller() {
  wait_program_end 20 || fail "the uninstaller did not end"
  wait "$program_pid" || true
  program_pid=""
  check "the uninstaller's exit code" test -f "$sb/out/uninstaller.rc"
  [ "$(cat "$sb/out/other.rc" 2>/dev/null)" = running ] || fail "the uninstaller ended the user's own program called main"
}

uninstall() {
  local answer=$1 name=$2
  start_uninstaller "${3:-$target}"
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
  finish_uninstaller
}

# Runs `main --uninstall` from the folder $1, expects the one box that says it is no
# installation (no question), closes it. Screenshots are named after $2.
uninstall_refused() {
  local box
  start_uninstaller "$1"
  box=$(wait_window '^Uninstall Qor Lumet: not an installation$' 20) || fail "no box saying the folder is no installation"
  sleep 0.4
  shot "$2-refused"
  key_in "$box" Return
  finish_uninstaller
  [ "$(cat "$sb/out/uninstaller.rc")" = 1 ] || fail "the refusal ended with $(cat "$sb/out/uninstaller.rc")"
  [ "$(cat "$sb/out/copy.rc")" = "running
137" ] || fail "the refusal ended a running copy ($(cat "$sb/out/copy.rc"))"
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
    # Again over the installed program: now there is a program file whose copies are ended,
    # and the user's own program called main is not one of them.
    install
    echo "my notes" > "$target/notes.txt"
    uninstall Yes yes
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "uninstaller ended with $(cat "$sb/out/uninstaller.rc")"
    [ "$(cat "$sb/out/copy.rc")" = 137 ] || fail "the running copy was not ended ($(cat "$sb/out/copy.rc"))"
    check_removed
    [ "$(cat "$target/notes.txt")" = "my notes" ] || fail "the user's file changed"
    rm "$target/notes.txt"
    rmdir "$target"
    expect_unchanged "$before" "the root differs from before the installation"
    ;;
  no)
    install
    before=$(snapshot)
    uninstall No no
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "uninstaller ended with $(cat "$sb/out/uninstaller.rc")"
    [ "$(cat "$sb/out/copy.rc")" = "running
137" ] || fail "No ended the running copy ($(cat "$sb/out/copy.rc"))"
    expect_unchanged "$before" "No changed something"
    ;;
  twice)
    before=$(snapshot)
    install
    cp -p "$target/main" "$sb/out-saved-main"
    uninstall Yes first
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "first run ended with $(cat "$sb/out/uninstaller.rc")"
    check_removed
    [ ! -e "$target" ] || fail "the emptied folder stayed"
    # The program alone again where it was installed: no entry and no script name that
    # folder any more, so it is no installation and nothing is removed.
    mkdir -p "$target"
    mv "$sb/out-saved-main" "$target/main"
    uninstall_refused "$target" second
    [ -x "$target/main" ] || fail "the second run removed the program file"
    rm "$target/main"
    rmdir "$target"
    expect_unchanged "$before" "the root differs from before the installation"
    ;;
  copy)
    # A copy of the program folder in Downloads (its script names the real installation):
    # nothing there or anywhere else is removed.
    install
    mkdir -p "$sb/home/Downloads"
    cp -a "$target" "$sb/home/Downloads/Qor Lumet"
    echo "my picture" > "$sb/home/Downloads/Qor Lumet/Qor Lumet.png"
    before=$(snapshot)
    uninstall_refused "$sb/home/Downloads/Qor Lumet" copy
    grep -q "is not an installation of Qor Lumet: it is a copy: its uninstall script belongs to the installation in $target" "$sb/out/uninstaller.log" \
      || fail "the box does not say why: $(cat "$sb/out/uninstaller.log")"
    expect_unchanged "$before" "the refused run changed something"
    ;;
  fifo)
    # A pipe where the uninstall entry's file belongs: a clear line, the right exit code, no
    # hang; the program itself is still removed (the folder holds the installer's script).
    install
    rm "$registry_entry"
    mkfifo "$registry_entry"
    uninstall Yes fifo
    [ "$(cat "$sb/out/uninstaller.rc")" = 1 ] || fail "ended with $(cat "$sb/out/uninstaller.rc")"
    grep -q "Qor Lumet could not be removed completely." "$sb/out/uninstaller.log" || fail "no headline: $(cat "$sb/out/uninstaller.log")"
    grep -q "HKEY_LOCAL_MACHINE.*Qor Lumet: could not be read: not a regular file (a pipe or a device stands where the entry's file belongs)" "$sb/out/uninstaller.log" \
      || fail "no clear line for the pipe: $(cat "$sb/out/uninstaller.log")"
    [ -p "$registry_entry" ] || fail "the pipe was touched"
    [ ! -e "$target/main" ] || fail "the program stayed"
    ;;
  rights)
    # Installed by the administrator; an ordinary user (nobody) runs the uninstaller. It may
    # not change the folder, so it asks for rights as the installer does, or says in one box
    # that it cannot.
    [ "$(id -u)" = 0 ] || fail "running as another user needs root (setpriv)"
    install_for_ordinary_user
    before=$(snapshot)
    # Without an elevation tool.
    ( rc=0; as_user /usr/bin:/bin "$target/main" --uninstall >"$sb/out/uninstaller.log" 2>&1 || rc=$?
      echo "$rc" > "$sb/out/uninstaller.rc" ) &
    program_pid=$!
    box=$(wait_window '^Uninstall Qor Lumet$' 20) || fail "no box"
    sleep 0.4
    shot rights-no-tool
    key_in "$box" Return
    wait_program_end 20 || fail "the uninstaller did not end"
    program_pid=""
    [ "$(cat "$sb/out/uninstaller.rc")" = 1 ] || fail "ended with $(cat "$sb/out/uninstaller.rc")"
    grep -q "needs administrator rights, and this system has no way to ask for them (pkexec is not installed)" "$sb/out/uninstaller.log" \
      || fail "the box does not say why: $(cat "$sb/out/uninstaller.log")"
    expect_unchanged "$before" "something changed"
    # With one (a stand-in that records how it was started): the argument vector, no shell.
    printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s/out/pkexec.part"\nmv "%s/out/pkexec.part" "%s/out/pkexec.args"\n' "$sb" "$sb" "$sb" > "$sb/bin/pkexec"
    chmod 755 "$sb/bin/pkexec"
    rc=0; as_user "$sb/bin:/usr/bin:/bin" "$target/main" --uninstall >"$sb/out/uninstaller.log" 2>&1 || rc=$?
    [ "$rc" = 0 ] || fail "the hand-over ended with $rc: $(cat "$sb/out/uninstaller.log")"
    wait_until 10 test -f "$sb/out/pkexec.args" || fail "pkexec was not started"
    expected=$(printf '%s\n' /usr/bin/env "DISPLAY=$DISPLAY" "$target/main" --uninstall --elevated)
    [ "$(cat "$sb/out/pkexec.args")" = "$expected" ] || fail "pkexec got: $(cat "$sb/out/pkexec.args")"
    [ -x "$target/main" ] || fail "the hand-over removed something"
    # The installer itself, started by the same user without an elevation tool: it does not
    # end without a word, one box says why nothing happens.
    ( rc=0; as_user /usr/bin:/bin "$varnel" >"$sb/out/installer.log" 2>&1 || rc=$?
      echo "$rc" > "$sb/out/installer.rc" ) &
    program_pid=$!
    box=$(wait_window '^Administrator rights needed$' 20) || fail "the installer showed no box"
    sleep 0.4
    shot rights-installer
    key_in "$box" Return
    wait_program_end 20 || fail "the installer did not end"
    program_pid=""
    [ "$(cat "$sb/out/installer.rc")" = 1 ] || fail "the installer ended with $(cat "$sb/out/installer.rc")"
    ;;
  swap)
    # While the question is open, the installation folder is moved aside and a link to another
    # folder put in its place; there runs another program called main. After Yes nothing is
    # removed or ended anywhere, and one box says why.
    install
    mkdir -p "$sb/swap"
    cp /bin/sleep "$sb/swap/main"
    extra="$sb/swap/main" start_uninstaller "$target"
    question=$(wait_window '^Uninstall Qor Lumet$' 20) || fail "no question"
    mv "$target" "$target.aside"
    ln -s "$sb/swap" "$target"
    before=$(snapshot)
    key_in "$question" alt+y
    box=$(wait_window '^Uninstall Qor Lumet: stopped$' 30) || fail "no box saying the folder was replaced"
    sleep 0.4
    shot swap-stopped
    key_in "$box" Return
    finish_uninstaller
    [ "$(cat "$sb/out/extra.rc" 2>/dev/null)" = running ] || fail "the program in the link's target was ended"
    [ "$(cat "$sb/out/uninstaller.rc")" = 1 ] || fail "ended with $(cat "$sb/out/uninstaller.rc")"
    [ "$(cat "$sb/out/copy.rc")" = "running
137" ] || fail "a running copy was ended ($(cat "$sb/out/copy.rc"))"
    grep -q "was replaced while the question was open" "$sb/out/uninstaller.log" || fail "the box does not say why: $(cat "$sb/out/uninstaller.log")"
    expect_unchanged "$before" "something changed"
    ;;
  snapshot)
    # A hard-linked snapshot of the installation (what backup tools make) holds the very same
    # program file. Its uninstaller refuses; the installation's running program survives.
    install
    cp -al "$target" "$sb/snapshot"
    before=$(snapshot)
    extra="$target/main" uninstall_refused "$sb/snapshot" snapshot
    [ "$(cat "$sb/out/extra.rc" 2>/dev/null)" = running ] || fail "the installation's running program was ended"
    grep -q "it is a copy: its uninstall script belongs to the installation in $target" "$sb/out/uninstaller.log" \
      || fail "the box does not say it is a copy: $(cat "$sb/out/uninstaller.log")"
    expect_unchanged "$before" "the refused run changed something"
    ;;
  immutable)
    # A library that cannot be removed: the program, its entry and its shortcuts stay, and the
    # entry still starts a program that is there.
    install
    chattr +i "$target/libanalyzer.so" || fail "chattr +i is not possible here"
    trap 'chattr -i "$target/libanalyzer.so" 2>/dev/null; remove_sandbox' EXIT
    uninstall Yes immutable
    chattr -i "$target/libanalyzer.so"
    [ "$(cat "$sb/out/uninstaller.rc")" = 1 ] || fail "ended with $(cat "$sb/out/uninstaller.rc")"
    check "the program stayed" test -x "$target/main"
    check "the entry stayed" test -f "$registry_entry"
    check "the script stayed" test -f "$target/Uninstall_Qor Lumet.vbs"
    check "the desktop shortcut stayed" test -f "$desktop_entry"
    grep -q "^Exec=\"$target/main\"" "$desktop_entry" || fail "the shortcut starts: $(grep ^Exec "$desktop_entry")"
    grep -q "run the uninstaller again" "$sb/out/uninstaller.log" || fail "no advice: $(cat "$sb/out/uninstaller.log")"
    ;;
  refused)
    # Installed by the administrator; an ordinary user's uninstaller asks for rights through
    # pkexec, and the user dismisses the prompt (pkexec exits 126).
    [ "$(id -u)" = 0 ] || fail "running as another user needs root (setpriv)"
    install_for_ordinary_user
    printf '#!/bin/sh\nexit 126\n' > "$sb/bin/pkexec"
    chmod 755 "$sb/bin/pkexec"
    before=$(snapshot)
    ( rc=0; as_user "$sb/bin:/usr/bin:/bin" "$target/main" --uninstall >"$sb/out/uninstaller.log" 2>&1 || rc=$?
      echo "$rc" > "$sb/out/uninstaller.rc" ) &
    program_pid=$!
    box=$(wait_window '^Uninstall Qor Lumet$' 20) || fail "no box after the refused prompt"
    sleep 0.4
    shot refused
    key_in "$box" Return
    wait_program_end 20 || fail "the uninstaller did not end"
    program_pid=""
    [ "$(cat "$sb/out/uninstaller.rc")" = 1 ] || fail "ended with $(cat "$sb/out/uninstaller.rc")"
    grep -q "needs administrator rights, and they were not given." "$sb/out/uninstaller.log" \
      || fail "the box does not say why: $(cat "$sb/out/uninstaller.log")"
    grep -q "Nothing was removed." "$sb/out/uninstaller.log" || fail "the box does not say nothing was removed"
    expect_unchanged "$before" "something changed"
    ;;
  icon)
    # The user's own picture at the icon's name is kept, and listed.
    install
    echo "my picture" > "$target/Qor Lumet.png"
    uninstall Yes icon
    [ "$(cat "$target/Qor Lumet.png" 2>/dev/null)" = "my picture" ] || fail "the user's picture went"
    grep -q "Kept, changed since installation" "$sb/out/uninstaller.log" || fail "not listed: $(cat "$sb/out/uninstaller.log")"
    [ ! -e "$target/main" ] || fail "the program stayed"
    ;;
  cli)
    # A further argument: one usage line, no window. No display: the reason, no abort.
    install
    rc=0; timeout 30 "$target/main" --uninstall now >"$sb/out/usage.log" 2>&1 || rc=$?
    [ "$rc" = 2 ] || fail "a further argument ended with $rc"
    [ "$(wc -l < "$sb/out/usage.log")" = 1 ] && grep -q -- "--uninstall" "$sb/out/usage.log" \
      || fail "no usage line: $(cat "$sb/out/usage.log")"
    rc=0; timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY "$target/main" --uninstall >"$sb/out/nodisplay.log" 2>&1 || rc=$?
    [ "$rc" = 1 ] || fail "without a display it ended with $rc: $(cat "$sb/out/nodisplay.log")"
    grep -q "The uninstaller cannot show its window" "$sb/out/nodisplay.log" || fail "no reason: $(cat "$sb/out/nodisplay.log")"
    check "nothing removed" test -x "$target/main"
    ;;
  moved)
    # The installation folder moved elsewhere by hand: its entry and shortcuts start a program
    # that is gone. Uninstalling from the new place removes them too, and says so.
    before=$(snapshot)
    install
    mv "$target" "$sb/moved"
    uninstall Yes moved "$sb/moved"
    [ "$(cat "$sb/out/uninstaller.rc")" = 0 ] || fail "ended with $(cat "$sb/out/uninstaller.rc"): $(cat "$sb/out/uninstaller.log")"
    for gone in "$sb/moved" "$registry_entry" "$desktop_entry" "$menu_entry"; do
      [ ! -e "$gone" ] || fail "still there: $gone"
    done
    grep -q "This folder was moved here after the installation, from $target, where nothing is left now. Its entry in the list of installed programs and its 2 shortcuts, made for that place, were removed too." "$sb/out/uninstaller.log" \
      || fail "the box does not say so: $(cat "$sb/out/uninstaller.log")"
    expect_unchanged "$before" "the root differs from before the installation"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "ok [$scenario]"

#!/usr/bin/env bash
# Damaged copies of the packaged installer under Xvfb: a changed byte or bit, a cut, bytes
# appended. Each must end in exactly one error box (and no installer window), exit code 1,
# nothing installed and nothing left in the temporary folder.
#   damaged_e2e.sh VARNEL SCENARIO [TRAILER_TOOL]
set -euo pipefail
varnel=$1
scenario=$2
trailer_tool=${3:-}

source "$(dirname "$0")/sandbox.sh"

shot() {
  [ -n "${VARNEL_SCREENS:-}" ] || return 0
  mkdir -p "$VARNEL_SCREENS"
  /usr/bin/import -window root "$VARNEL_SCREENS/$1.png"
}

size=$(stat -c %s "$varnel")
# The trailer's two sizes (payload, record), little-endian, after its 8-byte magic.
read -r payload_size record_size < <(od -An -t u8 -j $((size - 32)) -N 16 "$varnel")
trailer_start=$((size - 40))
record_start=$((trailer_start - record_size))
payload_start=$((record_start - payload_size))
[ "$payload_start" -gt 0 ] || fail "no payload found after the program image"

copy="$sb/varnel-copy"
fresh_copy() { cp "$varnel" "$copy"; chmod +x "$copy"; }

flip_bits() {  # offset mask
  local byte
  byte=$(od -An -t u1 -j "$1" -N 1 "$copy" | tr -d ' ')
  printf "\\x$(printf %02x $((byte ^ $2)))" | dd of="$copy" bs=1 seek="$1" conv=notrunc status=none
}

# Runs the copy; it must show one error box before any installer window, and end with 1
# once the box is closed, having made nothing.
expect_damaged_box() {  # name
  local box rc=0
  unshare --pid --fork --mount-proc --kill-child "$copy" &
  program_pid=$!
  box=$(wait_window '^Error$' 30) || fail "$1: no error box"
  sleep 0.3
  shot "damaged-$1"
  [ "$(xdotool search --onlyvisible --name '^Error$' | wc -l)" = 1 ] || fail "$1: more than one box"
  [ -z "$(visible_window '^Installing ' || true)" ] || fail "$1: the installer window came up"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --clearmodifiers Return
  wait_program_end 20 || fail "$1: the installer did not end"
  wait "$program_pid" || rc=$?
  program_pid=""
  [ "$rc" = 1 ] || fail "$1: ended with $rc, expected 1"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$1: left in the temporary folder: $(ls -A "$TMPDIR")"
  [ ! -e "$target" ] || fail "$1: the installation folder was made"
  [ -z "$(find "$QOR_REGISTRY_ROOT" "$HOME/Desktop" -mindepth 1)" ] || fail "$1: something was installed"
}

case "$scenario" in
  file-byte)
    # One byte in the middle of the carried files (a library).
    fresh_copy; flip_bits $((payload_start + payload_size / 2)) 0xff
    expect_damaged_box file-byte
    ;;
  image-byte)
    # One byte of the installer's own program image, where the system loader never looks:
    # the null entry of the section table, and the image's last byte. Either runs the program
    # as it would run undamaged, so only the installer's own check can tell.
    section_table=$(od -An -t u8 -j 40 -N 8 "$varnel" | tr -d ' ')
    for at in $((section_table + 10)) $((payload_start - 1)); do
      fresh_copy; flip_bits "$at" 0x01
      expect_damaged_box "image-byte-$at"
    done
    ;;
  record-bit)
    # One bit of the record, the installer's index of its files: a digit of a size.
    fresh_copy; flip_bits $((record_start + 33)) 0x01
    expect_damaged_box record-bit
    ;;
  size-bit)
    # One bit of the trailer's payload size.
    fresh_copy; flip_bits $((trailer_start + 8)) 0x04
    expect_damaged_box size-bit
    ;;
  cut-image-tail)
    # Cut inside the program image, past the parts the system loader maps (the section
    # table at its end); a cut further in ends in the system loader before any of the
    # installer's code runs.
    fresh_copy; truncate -s $((payload_start - 100)) "$copy"
    expect_damaged_box cut-image-tail
    ;;
  cut-payload)
    for at in $((payload_start)) $((payload_start + 1)) $((payload_start + payload_size / 3)) \
        $((record_start - 1)); do
      fresh_copy; truncate -s "$at" "$copy"
      expect_damaged_box "cut-payload-$at"
    done
    ;;
  cut-record)
    fresh_copy; truncate -s $((record_start + record_size / 2)) "$copy"
    expect_damaged_box cut-record
    ;;
  cut-trailer)
    for at in $((trailer_start)) $((trailer_start + 20)) $((size - 1)); do
      fresh_copy; truncate -s "$at" "$copy"
      expect_damaged_box "cut-trailer-$at"
    done
    ;;
  appended)
    fresh_copy; printf 'x' >> "$copy"
    expect_damaged_box appended-byte
    fresh_copy; head -c 4096 /dev/zero >> "$copy"
    expect_damaged_box appended-block
    ;;
  record-path)
    # A record whose first path begins with ':', which Qt reads as one of its resources, under
    # a trailer made anew for it: only the record's own rules can refuse it. Started from an
    # empty working folder, below which such a path was once unpacked.
    [ -x "$trailer_tool" ] || fail "no trailer tool given"
    head -c "$trailer_start" "$varnel" >"$copy"
    "$trailer_tool" "$copy" "$payload_size" "$record_size"
    cmp -s "$copy" "$varnel" || fail "the trailer tool does not make the build's trailer"
    head -c "$record_start" "$varnel" >"$copy"
    tail -c "+$((record_start + 1))" "$varnel" | head -c "$record_size" |
      sed -E '1s|^([0-9a-f]{32} [0-9]+) .*$|\1 :x/y|' >>"$copy"
    grep -aq ' :x/y$' "$copy" || fail "the record was not changed"
    "$trailer_tool" "$copy" "$payload_size" $(($(stat -c %s "$copy") - record_start))
    chmod +x "$copy"
    mkdir "$sb/work"
    cd "$sb/work"
    expect_damaged_box record-path
    [ -z "$(ls -A "$sb/work")" ] || fail "made in the working folder: $(ls -A "$sb/work")"
    ;;
  tmpdir-missing)
    # TMPDIR naming a folder that does not exist: one box naming it, nothing unpacked at
    # the root of the file system (or anywhere).
    fresh_copy
    export TMPDIR="$sb/no-such-folder"
    at_root_before=$(ls -d /varnel-* 2>/dev/null || true)
    unshare --pid --fork --mount-proc --kill-child "$copy" &
    program_pid=$!
    box=$(wait_window '^Error$' 30) || fail "no error box"
    sleep 0.3
    shot tmpdir-missing
    [ "$(ls -d /varnel-* 2>/dev/null || true)" = "$at_root_before" ] || fail "unpacked at the root"
    [ ! -e "$TMPDIR" ] || fail "the missing folder was made"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --clearmodifiers Return
    wait_program_end 20 || fail "the installer did not end"
    rc=0; wait "$program_pid" || rc=$?; program_pid=""
    [ "$rc" = 1 ] || fail "ended with $rc, expected 1"
    [ ! -e "$target" ] || fail "the installation folder was made"
    ;;
  *)
    fail "unknown scenario"
    ;;
esac
echo "ok [$scenario]"

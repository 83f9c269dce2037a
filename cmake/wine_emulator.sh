#!/usr/bin/env bash
# Runs a Windows test program for CTest: wine_emulator.sh WINE PROGRAM [ARGUMENTS...]
# Wine starts helper processes on demand (the desktop's explorer.exe, conhost.exe) that inherit
# the output of the program that needed them and outlive it; holding a pipe of CTest's, they
# kept CTest waiting for tests that had ended until their time-out. The program writes into
# files here instead, passed on once it has ended.
set -u
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
"$@" >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"

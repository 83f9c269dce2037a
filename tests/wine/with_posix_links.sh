#!/usr/bin/env bash
# Runs the Windows link tests with links made on the POSIX side: Wine 8 makes no Windows link
# (CreateSymbolicLinkW reports success and makes nothing), but a symbolic link in the prefix
# to a folder shows in Wine as a folder with a reparse point (Wine follows one to a file, and
# shows a dangling one as nothing).
#   with_posix_links.sh COMMAND...   (the test program through its emulator, with its filter)
# The links go into a fresh folder on the prefix's drive C, named to the tests by
# QOR_POSIX_LINKS (its Windows path), and removed afterwards:
#   outside/kept.txt          a folder that is no part of any installation
#   folder-link -> outside
#   inst/sub -> ../outside    a link where an installation's sub-folder would be
set -euo pipefail
if [[ -z ${WINEPREFIX:-} ]]; then
  echo "WINEPREFIX is not set: the links go into a private prefix (scripts/test-windows.sh)" >&2
  exit 1
fi
dir=$(mktemp -d "$WINEPREFIX/drive_c/qor-links.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/outside" "$dir/inst"
printf 'kept' >"$dir/outside/kept.txt"
ln -s outside "$dir/folder-link"
ln -s ../outside "$dir/inst/sub"
QOR_POSIX_LINKS="C:\\${dir##*/}" "$@"

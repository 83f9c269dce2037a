# Sourced by the end-to-end scripts (after they set $scenario): restarts the script under a
# private Xvfb server, then makes a temporary root that HOME, the XDG folders, TMPDIR, the
# registry root and the Windows-style folder variables all point into, so that nothing is
# installed into the real system. Defines sb, target, desktop_entry, menu_entry, program_pid
# and the helpers fail, check and wait_window.

if [ -z "${QOR_E2E_INNER:-}" ]; then
  export QOR_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

sb=$(mktemp -d)
mkdir -p "$sb"/{home/Desktop,data,config,cache,tmp,programs,programdata,registry,run}
chmod 700 "$sb/run"
export HOME="$sb/home" USERPROFILE="$sb/home" XDG_DATA_HOME="$sb/data" XDG_CONFIG_HOME="$sb/config"
export XDG_CACHE_HOME="$sb/cache" TMPDIR="$sb/tmp" TEMP="$sb/tmp" QOR_REGISTRY_ROOT="$sb/registry"
export PROGRAMFILES="$sb/programs" PROGRAMDATA="$sb/programdata" APPDATA="$sb/data" LOCALAPPDATA="$sb/data"
export XDG_RUNTIME_DIR="$sb/run"
unset PUBLIC QT_QPA_PLATFORM
target="$PROGRAMFILES/Qor Lumet"
desktop_entry="$HOME/Desktop/Qor Lumet.desktop"
menu_entry="$PROGRAMDATA/applications/Qor Lumet/Qor Lumet.desktop"

# The program a scenario runs in the background, under `unshare --kill-child`: unshare passes
# no polite signal on, but killing it kills what runs inside. When the script ends, a program
# still running is killed and the sandbox removed.
program_pid=""
remove_sandbox() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$sb"
}
trap remove_sandbox EXIT

fail() { echo "FAIL [$scenario]: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

# Prints the id of the first visible window whose name matches, waiting up to $2 seconds.
wait_window() {
  local pattern=$1 limit=${2:-20} id
  for _ in $(seq $((limit * 20))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}

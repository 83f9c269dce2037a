# Sourced by the end-to-end scripts (after they set $scenario): starts a private Xvfb server,
# then makes a temporary root that HOME, the XDG folders, TMPDIR, the registry root and the
# Windows-style folder variables all point into, so that nothing is installed into the real
# system. Defines sb, target, desktop_entry, menu_entry, program_pid, the installer window's
# ACCEPT and INSTALL positions and the helpers fail, check, wait_until, wait_window,
# wait_program_end, click, press_return_in and install_through_done.

fail() { echo "FAIL [$scenario]: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

# Runs the command until it succeeds, for at most `seconds` of wall-clock time: a count of
# tries would stretch with the machine's load. False on time-out.
wait_until() {  # seconds command...
  local limit=$1 deadline
  shift
  deadline=$((${EPOCHREALTIME//[!0-9]/} + limit * 1000000))
  until "$@"; do
    ((${EPOCHREALTIME//[!0-9]/} < deadline)) || return 1
    sleep 0.05
  done
}

sb=$(mktemp -d)

# The program a scenario runs in the background, under `unshare --kill-child`: unshare passes
# no polite signal on, but killing it kills what runs inside. When the script ends, a program
# still running is killed, the X server ended and the sandbox removed.
program_pid=""
xvfb_pid=""
remove_sandbox() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$sb"
}
trap remove_sandbox EXIT

# Xvfb takes a free display itself (-displayfd) and writes its number once it accepts
# connections, so runs side by side never race for a display number. Without -noreset the
# server resets when its last client leaves, and a program connecting during the reset (an
# xdotool poll may have come and gone before it) is refused.
mkfifo -m 600 "$sb/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$sb/display" >"$sb/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 30 display <"$sb/display" || true
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$sb/xvfb.log")"
export DISPLAY=":$display"
unset XAUTHORITY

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

# Prints the id of the first visible window whose name matches; false when there is none.
visible_window() {  # pattern
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
  [ -n "$id" ] && echo "$id"
}

# Prints the id of the first visible window whose name matches, waiting up to $2 seconds.
wait_window() {  # pattern [seconds]
  wait_until "${2:-20}" visible_window "$1"
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# Waits up to $1 seconds for the background program to end; false when it still runs.
wait_program_end() {  # seconds
  wait_until "$1" program_ended
}

# Widget positions inside the installer's 650x600 window (they follow from the fixed layout).
ACCEPT=(33 444)
INSTALL=(465 576)

click() {  # window x y
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.15
}

press_return_in() {  # window
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.1
  xdotool key --clearmodifiers Return
}

# Installs once from the installer window $1: the agreement ticked, Install pressed, and the
# "Done" box closed once it comes (within $2 seconds, else the failure $3). The caller starts
# the installer and waits for it to end.
install_through_done() {  # window [seconds] [failure]
  local done_box
  click "$1" "${ACCEPT[@]}"
  click "$1" "${INSTALL[@]}"
  done_box=$(wait_window '^Done$' "${2:-60}") || fail "${3:-no Done box}"
  press_return_in "$done_box"
}

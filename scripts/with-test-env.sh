#!/usr/bin/env bash
# with-test-env.sh CMD...
# Runs CMD inside a private, headless desktop: an Xvfb display with openbox, a private session bus,
# an unlocked gnome-keyring and temporary HOME and XDG folders. Every process started here is
# stopped again on exit, and the exit status is CMD's.
set -euo pipefail

# The services the private bus may start when a program asks for one, by bus name; each comes from
# the machine's own service file for it, where the machine has one. No other service of the machine
# is ever started on this bus: a notification daemon or clipboard manager installed there would
# otherwise answer the programs under test in place of the tests' own stand-ins. A test that needs
# another service adds its name here.
bus_services=(
  # The accessibility bus, for the screen-reader walks of the windows (it starts its own registry).
  org.a11y.Bus
  # The activity log a clipboard manager (diodon) records its copies in.
  org.gnome.zeitgeist.Engine
)

# Writes the bus's configuration and its folder of services into folder $1.
write_bus_config() {
  local folder=$1 name dir file
  local -a data_dirs
  mkdir -p "$folder/services"
  IFS=: read -r -a data_dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  for name in "${bus_services[@]}"; do
    for dir in "${data_dirs[@]}"; do
      file=$(grep -lx "Name=$name" "$dir"/dbus-1/services/*.service 2>/dev/null | head -n 1 || true)
      if [ -n "$file" ]; then
        cp "$file" "$folder/services/$name.service"
        break
      fi
    done
  done
  cat >"$folder/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$folder</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$folder/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

if [ -z "${QUOR_TEST_ENV_BUS:-}" ]; then
  QUOR_TEST_ENV_BUS=$(mktemp -d /tmp/quor-test-bus.XXXXXX)
  export QUOR_TEST_ENV_BUS
  trap 'rm -rf "$QUOR_TEST_ENV_BUS"' EXIT
  write_bus_config "$QUOR_TEST_ENV_BUS"
  set +e
  dbus-run-session --config-file="$QUOR_TEST_ENV_BUS/session.conf" -- "$0" "$@"
  exit $?
fi

root=$(mktemp -d /tmp/quor-test-env.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$root/home XDG_RUNTIME_DIR=$root/run
export XDG_DATA_HOME=$root/home/.local/share XDG_CONFIG_HOME=$root/home/.config
export XDG_CACHE_HOME=$root/home/.cache XDG_STATE_HOME=$root/home/.local/state
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER

# Xvfb picks a free display number and writes it to the descriptor we hand it.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$root/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 1 100); do
  read -r -t 0.1 -u "$displayfd" display || true
  [ -n "$display" ] && break
done
exec {displayfd}<&-
if [ -z "$display" ]; then
  echo "with-test-env: Xvfb did not start" >&2
  cat "$root/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
# Services the private bus starts (the accessibility bus and its registry among them) get this
# desktop's display and folders, not those of the shell that started the bus: otherwise every
# private desktop on the machine would share one accessibility bus socket under the real HOME, and
# a second desktop starting its own would take it over from the first.
dbus-update-activation-environment DISPLAY HOME XDG_RUNTIME_DIR XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME \
  XDG_STATE_HOME

openbox --sm-disable >"$root/openbox.log" 2>&1 &
pids+=($!)
# Tests that bound a latency across the desktop discount the time these waited for a CPU.
export QUOR_TEST_DESKTOP_PIDS="${pids[*]}"
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# Without --unlock the daemon would spawn a password prompter and hang.
printf 'pass' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$root/keyring.env" 2>"$root/keyring.log" &
pids+=($!)
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done

set +e
"$@"
status=$?
set -e
exit $status

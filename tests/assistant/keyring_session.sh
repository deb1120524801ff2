#!/bin/sh
# Runs a command on a private session bus with a gnome-keyring daemon whose
# files live under <home>:
#   keyring_session.sh <home> unlocked|bare <command>...
# "unlocked" unlocks (creating on first use) the login keyring with a fixed
# password, as a desktop login does; "bare" starts the daemon without any
# keyring, where storing would need a prompt.
set -eu
home=$1
mode=$2
shift 2
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- sh -c '
  if [ "$0" = unlocked ]; then
    printf "%s" velto-test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  else
    gnome-keyring-daemon --start --components=secrets >/dev/null
  fi
  exec "$@"' "$mode" "$@"

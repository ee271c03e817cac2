# Sourced: starts a private X server (Xvfb) with a window manager (openbox) for the
# windows to run on, as on a desktop, and stops both when the calling shell exits.
# Sets DISPLAY and QT_QPA_PLATFORM=xcb; KVASTRA_X_SCREEN sets the screen (default
# 1280x800x24). Needs xvfb, openbox and x11-utils (scripts/deps.sh).

kvastra_xcb_plugin=$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' 2>/dev/null | head -n1)
if [ -z "$kvastra_xcb_plugin" ]; then
  echo "Qt's xcb platform plugin (libqxcb.so) is missing" >&2
  exit 1
fi
if ldd "$kvastra_xcb_plugin" | grep -q 'not found'; then
  echo "Qt's xcb platform plugin lacks libraries:" >&2
  ldd "$kvastra_xcb_plugin" | grep 'not found' >&2
  exit 1
fi

kvastra_x_log=$(mktemp -d)
export XDG_RUNTIME_DIR="$kvastra_x_log/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

# Xvfb picks a display number nobody uses and writes it, once it takes connections.
exec {kvastra_display_fd}>"$kvastra_x_log/display"
Xvfb -displayfd "$kvastra_display_fd" -screen 0 "${KVASTRA_X_SCREEN:-1280x800x24}" -nolisten tcp \
  >"$kvastra_x_log/xvfb.log" 2>&1 &
kvastra_xvfb_pid=$!
exec {kvastra_display_fd}>&-
kvastra_stop_x() {
  [ -n "${kvastra_wm_pid:-}" ] && kill "$kvastra_wm_pid" 2>/dev/null
  kill "$kvastra_xvfb_pid" 2>/dev/null
  wait "$kvastra_xvfb_pid" 2>/dev/null
  rm -rf "$kvastra_x_log"
}
trap kvastra_stop_x EXIT
trap "exit 1" INT TERM  # so that a stopped run stops its X server too

kvastra_wait_for() {  # command... : retries for up to 10 seconds
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
if ! kvastra_wait_for grep -q '[0-9]' "$kvastra_x_log/display"; then
  echo "Xvfb did not start:" >&2; cat "$kvastra_x_log/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(tr -dc '0-9' <"$kvastra_x_log/display")"
if ! kvastra_wait_for xprop -root; then
  echo "Xvfb did not start on $DISPLAY:" >&2; cat "$kvastra_x_log/xvfb.log" >&2; exit 1
fi
# On a loaded machine openbox has been seen failing to open a display that xprop had just
# reached: it is started again, up to three times, before the run gives up.
for kvastra_wm_try in 1 2 3; do
  openbox >"$kvastra_x_log/openbox.log" 2>&1 &
  kvastra_wm_pid=$!
  if kvastra_wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
    break
  fi
  kill "$kvastra_wm_pid" 2>/dev/null
  if [ "$kvastra_wm_try" = 3 ]; then
    echo "openbox did not start on $DISPLAY:" >&2; cat "$kvastra_x_log/openbox.log" >&2; exit 1
  fi
done

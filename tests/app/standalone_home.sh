# Starts the stand-alone application in a fresh home folder on the session's JACK server.
# Sourced after jack_session.sh by standalone_jack_test.sh and scripts/screenshot.sh.

# Users see this name in their JACK patchbay.
standalone_jack_client="Pruma Saturator"

# The wrapper mutes the input until the user says otherwise; "audioSetup" is left out so that it opens
# the default device, which is the running JACK server.
standalone_home_unmuted() {
    mkdir -p "$1/.config"
    cat >"$1/.config/Pruma Saturator.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
}

# standalone_display_scale N: the application's display scale, before standalone_start, on an X server of our
# own started with session_dpi = 96 N. JUCE 7.0.5 reads a scale only for the displays that XRandR lists, and
# only once a window manager has published the work area, which we do in its place; it then asks GNOME's
# "scaling-factor" where gsettings exists (an answer of 0 means 1) and else divides the DPI by 96. The fresh
# home gets the GNOME setting through GSettings' keyfile store.
standalone_display_scale() {
    local settings="$session_dir/home/.config/glib-2.0/settings" size
    size=$(xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w ", " h }')
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $size"
    mkdir -p "$settings"
    printf '[org/gnome/desktop/interface]\nscaling-factor=%s\n' "$1" >"$settings/keyfile"
    export GSETTINGS_BACKEND=keyfile
}

# standalone_start APP: sets app_pid and app_log once the application's JACK ports are up.
standalone_start() {
    local home="$session_dir/home"
    standalone_home_unmuted "$home"
    app_log="$session_dir/app.log"
    # In a sanitizer build, the whole application's leak report is dominated by libX11's modules, which
    # JUCE unloads before the report can name them; our own code's leaks are checked in the unit tests.
    HOME="$home" XDG_CONFIG_HOME="$home/.config" TARNEL_NO_UPDATE_CHECK=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$1" >"$app_log" 2>&1 &
    app_pid=$!
    session_add_client "$app_pid" app
    session_wait_for_ports "$standalone_jack_client" "$app_pid" "$app_log" 20
}

# standalone_wait_for_window: sets app_window to the application's top-level window once it is mapped
# (on a shared display, another one may run too).
standalone_wait_for_window() {
    local id
    app_window=""
    for _ in $(seq 100); do
        for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Pruma Saturator":/ { print $1 }'); do
            if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $app_pid\$" \
                && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
                app_window="$id"
                return 0
            fi
        done
        kill -0 "$app_pid" 2>/dev/null || { tail -n 20 "$app_log" >&2; session_fail "the application ended before its window appeared"; }
        sleep 0.1
    done
    session_fail "no window of the application after 10 s"
}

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

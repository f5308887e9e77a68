#!/bin/sh
# display_lost.sh -- the game ends when its X server goes away, each case on a server of
# its own that the test ends: at the menu (the server killed outright), in a one-player
# game drawn through SDL's OpenGL renderer (the server told to stop), and in a one-player
# game just ended with a name put on the high-score table (killed outright). Within three
# seconds the game has ended, with a non-zero status and a message naming the lost
# display, without spinning meanwhile, and its preferences file is whole: 727 bytes with
# the switch the test wrote kept, and in the last case the new name on top of the table.
#   display_lost.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
TICKS=$(getconf CLK_TCK)

# own_display: a fresh home and a fresh X server for the next case; DISPLAY is the server's.
own_display() {
    fresh_home
    od_dir=$(mktemp -d)
    start_xvfb "$od_dir"
    OWN_XVFB_PID=$XVFB_PID
    DISPLAY=$XVFB_DISPLAY
    export DISPLAY
}

# game_gone: whether the game has ended; LAST_CPU is its processor time at the last look
# that found it running (once ended, the shell may have reaped it and its record gone).
game_gone() {
    gg_cpu=$(cpu_jiffies "$GAME_PID" 2>/dev/null) || return 0
    game_running || return 0
    LAST_CPU=$gg_cpu
    return 1
}

# lose_display SIGNAL: ends the case's X server with SIGNAL; the game must end within
# three seconds, using little of a core meanwhile, with a non-zero status and the message.
lose_display() {
    ld_before=$(cpu_jiffies "$GAME_PID")
    LAST_CPU=$ld_before
    ld_killed=$(now_ms)
    kill "-$1" "$OWN_XVFB_PID"
    wait_until 3 game_gone
    ld_gone=$?
    ld_used=$((LAST_CPU - ld_before))
    ld_took=$(($(now_ms) - ld_killed))
    echo "X server ended ($1): the game gone after $ld_took ms, having used $ld_used clock ticks ($TICKS a second) up to the last look that found it running"
    [ "$ld_gone" = 0 ] ||
        fail "the game still runs $ld_took ms after its X server ended ($1), having used $ld_used of $((ld_took * TICKS / 1000)) clock ticks"
    # The server and the window manager on it are this script's children: waited for,
    # their ids are not kept for the trap to kill.
    wait "$OWN_XVFB_PID" 2>/dev/null
    OWN_XVFB_PID=""
    kill "$WM_PID" 2>/dev/null
    wait "$WM_PID" 2>/dev/null
    WM_PID=""
    # A third of a core at most, over a second at least: saving and closing take little.
    ld_span=$((ld_took > 1000 ? ld_took : 1000))
    [ $((ld_used * 1000 * 3)) -lt $((ld_span * TICKS)) ] ||
        fail "the game used $ld_used clock ticks in the $ld_took ms before it ended: it spun"
    wait_for_exit "$GAME_PID" 10 || fail "the ended game could not be waited for"
    [ "$EXIT_STATUS" != 0 ] || fail "the game ended with status 0 after losing its display"
    grep -q "DisplayLost: the connection to the X server of display \"$DISPLAY\" is broken" "$GAME_ERR" ||
        fail "no message naming the lost display (status $EXIT_STATUS); the game wrote: $(cat "$GAME_ERR")"
    grep -q "XIO:" "$GAME_ERR" && fail "Xlib's own fatal message came: $(cat "$GAME_ERR")"
    WINDOW=""
    GAME_PID=""
}

# prefs_whole: the saved file is the game's whole file (727 bytes), and KEY holds 0.
prefs_whole() {
    pw_size=$(file_size "$(prefs_file)")
    [ "$pw_size" = 727 ] || fail "the preferences file is $pw_size bytes after the display was lost"
    [ "$(saved_value "$1")" = 0 ] || fail "$1 was saved as $(saved_value "$1"), not the 0 the test wrote"
}

# At the menu.
own_display
write_prefs music=0
reach_menu SDL_AUDIODRIVER=dummy
lose_display KILL
prefs_whole MusicOn

# In play, through OpenGL.
own_display
write_prefs sound=0
TITLE_REQUIRED="" reach_menu SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=opengl
choose_entry 1
wait_for_game 0
lose_display TERM
prefs_whole SoundOn

# A game ended through the pause dialog's "End Game" with a score that makes the table:
# the name typed, and the display lost as the game-over picture (or the menu after it)
# shows.
own_display
write_low_table
reach_menu SDL_AUDIODRIVER=dummy
choose_entry 1
wait_for_game 0
open_pause_dialog
point_at 400 280
xdotool click 1
wait_until 60 name_entry_shown || fail "no name entry after \"End Game\""
xdotool type --delay 100 "Ada"
xdotool key Return
wait_until 60 game_over_or_menu || fail "neither the game-over picture nor the menu followed the name entry"
lose_display KILL
NAME=$(saved_name)
echo "the saved table's first entry: $NAME"
[ "$NAME" = Ada ] || fail "the name just typed is not on top of the saved table"
[ "$(file_size "$(prefs_file)")" = 727 ] || fail "the preferences file is not 727 bytes"
echo "PASS"

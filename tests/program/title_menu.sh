#!/bin/sh
# title_menu.sh -- the program from its start to the menu and out, in the layout the
# first-run settings give (full screen, widescreen): the title appears, the menu
# follows, the entry under the pointer glows, a click on "Quit" ends the program with
# status 0, and the music reached the audio device.
#   title_menu.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
under_xvfb "$0" "$@"
GAME=$1
BUILD=$2
fresh_home
cd "$BUILD" || fail "no build folder"
T=$TEST_HOME
RECORDING=$T/audio.raw
WIDE=1

# What the screen should show, at frame size: the title in the shown band (above the
# version line), and the top of the menu picture, which the menu shows 70 rows lower.
convert FizzbaneResources/PICT_300.* -crop 640x300+0+60 +repage "$T/title.png"
convert FizzbaneResources/PICT_302.png -crop 160x130+240+0 +repage "$T/logo.png"

start_wm
start_logged_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RECORDING"
WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 60) || fail "no window titled as the game"

# shot FRAME-RECT...: a screenshot, cut to the frame rectangle, in $T/crop.png.
shot() {
    check_not_fatal
    import -window root "$T/screen.png"
    window_geometry "$WINDOW"
    frame_crop "$T/screen.png" "$T/crop.png" "$1" "$2" "$3" "$4" "$WIDE"
}

i=0
until shot 0 60 640 360 && [ "$(difference "$T/crop.png" "$T/title.png")" -lt 24 ]; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || fail "the title never appeared"
done

i=0
until shot 240 70 400 200 && [ "$(difference "$T/crop.png" "$T/logo.png")" -lt 24 ]; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || fail "the menu did not follow the title"
done

# The pointer away from every entry, then on "Quit": its text brightens.
# shellcheck disable=SC2046
xdotool mousemove $(screen_point 100 300 $WIDE)
sleep 0.5
shot 225 377 265 405
RESTING=$(mean_level "$T/crop.png")
# shellcheck disable=SC2046
xdotool mousemove $(screen_point 240 391 $WIDE)
sleep 1
shot 225 377 265 405
GLOWING=$(mean_level "$T/crop.png")
echo "Quit: $RESTING at rest, $GLOWING under the pointer"
[ $((GLOWING * 10)) -gt $((RESTING * 18)) ] || fail "Quit does not glow under the pointer"

xdotool click 1
wait_for_exit "$GAME_PID" 15 || fail "the program did not end after Quit"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Quit"

LEVEL=$(audio_level "$RECORDING")
echo "recorded audio level: $LEVEL thousandths of full scale"
[ "$LEVEL" -gt 10 ] || fail "the recorded audio is silent"
echo "PASS"

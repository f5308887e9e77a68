#!/bin/sh
# present_paths.sh -- both ways of presenting show the same picture on a real X server: SDL's
# renderer on Mesa's OpenGL and our scaler on the window surface, in both layouts, with crisp
# upscaling off (scale 1.98) and on (scale 2), within a small difference per pixel.
#   present_paths.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
PROBE=$BUILD/tests/present_probe
T=$TEST_HOME
# WIDTH HEIGHT WIDE CRISP
cat >"$T/settings" <<'LIST'
1270 1000 0 0
1270 1000 1 0
1280 1000 0 1
1280 1000 1 1
LIST

# shoot WAY [VAR=VALUE...]: shows the probe picture through one way in every setting and
# keeps a screenshot of the window for each as $T/WAY.N.png.
shoot() {
    way=$1
    shift
    mkfifo "$T/in.$way"
    setsid env "$@" "$PROBE" "$way" <"$T/in.$way" >"$T/out.$way" 2>"$T/err.$way" &
    GAME_PID=$!
    trap 'stop_everything' EXIT
    exec 3>"$T/in.$way"
    n=0
    while read -r w h wide crisp; do
        n=$((n + 1))
        echo "$w $h $wide $crisp" >&3
        i=0
        until [ "$(grep -c shown "$T/out.$way")" -ge "$n" ]; do
            kill -0 "$GAME_PID" 2>/dev/null || fail "the probe ($way) ended: $(cat "$T/err.$way")"
            i=$((i + 1))
            [ "$i" -lt 600 ] || fail "the probe ($way) did not show setting $n"
            sleep 0.1
        done
        import -window root -crop "${w}x${h}+0+0" +repage "$T/$way.$n.png"
    done <"$T/settings"
    exec 3>&-
    wait "$GAME_PID"
}

shoot renderer SDL_RENDER_DRIVER=opengl
shoot surface

n=0
while read -r w h wide crisp; do
    n=$((n + 1))
    convert "$T/renderer.$n.png" "$T/surface.$n.png" -compose difference -composite \
        -separate -evaluate-sequence max "$T/diff.$n.png"
    largest=$(convert "$T/diff.$n.png" -format '%[fx:int(255*maxima+0.5)]' info:)
    echo "${w}x$h wide $wide crisp $crisp: largest difference $largest of 255"
    mean=$(mean_level "$T/surface.$n.png")
    [ "$mean" -gt 20 ] || fail "setting $n shows no picture (mean level $mean)"
    # Pixel-exact scaling leaves nothing to round; smooth scaling rounds its weights.
    if [ "$crisp" = 1 ]; then
        [ "$largest" -le 1 ] || fail "crisp upscaling differs between the two ways (setting $n)"
    else
        [ "$largest" -le 6 ] || fail "smooth scaling differs between the two ways (setting $n)"
    fi
done <"$T/settings"
echo "PASS"

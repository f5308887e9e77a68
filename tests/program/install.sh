#!/bin/sh
# install.sh -- the installed game: cmake --install into a temporary prefix puts the binary,
# the resource folder, the desktop entry, the icons, the AppStream file and the man page in
# their places; the desktop entry and the AppStream file validate, the man page renders
# without warnings; the installed binary, started from a folder without resources, reaches
# the menu with its window icon set, and ends with status 0 when its window is closed.
#   install.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
PREFIX=$TEST_HOME/prefix
APP=org.fizzbane.Fizzbane
cmake --install "$BUILD" --prefix "$PREFIX" >"$TEST_HOME/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 5 "$TEST_HOME/install.log")"

for file in bin/fizzbane share/applications/$APP.desktop share/metainfo/$APP.metainfo.xml \
    share/man/man6/fizzbane.6.gz share/fizzbane/FizzbaneResources/PICT_302.png \
    share/fizzbane/FizzbaneResources/mod_128.mod share/fizzbane/FizzbaneResources/snd_128.wav; do
    [ -f "$PREFIX/$file" ] || fail "$file was not installed"
done
[ -x "$PREFIX/bin/fizzbane" ] || fail "the installed game is not executable"
gzip -t "$PREFIX/share/man/man6/fizzbane.6.gz" || fail "the installed man page is not compressed"
# Only the game's own files go into its data folder: not the generator's stamp, not the
# desktop icons, which have their own place.
[ ! -e "$PREFIX/share/fizzbane/FizzbaneResources/.generated" ] || fail "the generator's stamp was installed"
[ ! -e "$PREFIX/share/fizzbane/FizzbaneResources/icons" ] || fail "the icons went into the data folder"

# The icon theme's sizes, each a square PNG of its size with a transparent corner.
for size in 16 24 32 48 64 128 256; do
    icon=$PREFIX/share/icons/hicolor/${size}x${size}/apps/$APP.png
    [ -f "$icon" ] || fail "no ${size}x$size icon"
    found=$(identify -format '%m %w %h %A' "$icon")
    corner=$(convert "$icon" -format '%[fx:int(255*p{0,0}.a)]' info:)
    echo "icon ${size}: $found, corner alpha $corner"
    case $found in "PNG $size $size "[Bb]lend | "PNG $size $size "[Tt]rue) ;;
    *) fail "the ${size}x$size icon is $found" ;; esac
    [ "$corner" = 0 ] || fail "the ${size}x$size icon's corner is not transparent"
done

desktop-file-validate "$PREFIX/share/applications/$APP.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$APP.metainfo.xml" >"$TEST_HOME/as.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$TEST_HOME/as.log")"
WARNINGS=$(MANWIDTH=80 man --warnings -l "$PREFIX/share/man/man6/fizzbane.6.gz" 2>&1 >"$TEST_HOME/man.txt")
[ -z "$WARNINGS" ] || fail "the man page renders with warnings: $WARNINGS"
grep -q '^NAME' "$TEST_HOME/man.txt" && grep -q 'fizzbane - ' "$TEST_HOME/man.txt" ||
    fail "the man page has no NAME section"
grep -q 'Exec=fizzbane$' "$PREFIX/share/applications/$APP.desktop" || fail "the desktop entry does not start fizzbane"

# Started from an empty folder as a desktop menu starts it: the game finds its installed
# resources. reach_menu reads the pictures it looks for from the build folder.
ELSEWHERE=$TEST_HOME/elsewhere
mkdir -p "$ELSEWHERE"
GAME=$TEST_HOME/start-installed
printf '#!/bin/sh\ncd "%s" && exec "%s"\n' "$ELSEWHERE" "$PREFIX/bin/fizzbane" >"$GAME"
chmod +x "$GAME"
reach_menu SDL_AUDIODRIVER=dummy
ICON=$(xprop -id "$WINDOW" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | head -n 1)
echo "window icon: ${ICON:-none}"
[ "$ICON" = "Icon (64 x 64)" ] || fail "the window carries no 64x64 icon"
close_and_expect_exit
[ -z "$(ls -A "$ELSEWHERE")" ] || fail "the game wrote into its working folder: $(ls -A "$ELSEWHERE")"
echo "PASS"

#!/bin/sh
# name_entry.sh -- a one-player game lost with a score that makes the table (every stored
# entry has -1 points): "No" to the continue offer, then the name entry asks for a name,
# the typed name is taken with Return, the game-over picture and the menu follow; closing
# the window saves the table with the name at the top.
#   name_entry.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"

# A table of ten entries called "Low" with -1 points each, in the game's own format.
file=$(prefs_file)
mkdir -p "$(dirname "$file")"
{
    printf '\012HighScores\270\001\000\000'
    for rank in 1 2 3 4 5 6 7 8 9 10; do
        printf 'Low'
        head -c 37 /dev/zero
        printf '\377\377\377\377'
    done
} >"$file"

# saved_name: the name of the first entry of the saved table.
saved_name() {
    od -An -v -tu1 "$(prefs_file)" | awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    END {
        at = 0
        while (at < n) {
            len = b[at]; k = ""
            for (i = 1; i <= len; i++) k = k sprintf("%c", b[at + i])
            d = b[at + len + 1] + 256 * b[at + len + 2]
            if (k == "HighScores") {
                s = ""
                for (i = at + len + 5; b[i] != 0; i++) s = s sprintf("%c", b[i])
                print s; exit
            }
            at += len + 5 + d
        }
        print "none"
    }'
}

# drop_until_offer: drops pair after pair with the drop key until the continue offer's
# box stands open.
drop_until_offer() {
    i=0
    until shot 0 60 640 420 && dialog_shown 120; do
        xdotool keydown x
        sleep 0.2
        xdotool keyup x
        i=$((i + 1))
        [ "$i" -lt 150 ] || fail "the board filled up without a continue offer"
    done
}

reach_menu SDL_AUDIODRIVER=dummy
choose_entry 1
wait_for_game 0
drop_until_offer
# "No" ends the game: its box closes, and the name entry's opens in its place.
point_at 420 290
xdotool click 1
wait_for_dialog 120 gone
wait_for_dialog 120
xdotool type --delay 100 "Ada"
xdotool key Return
wait_for_game_over
wait_for_menu
close_and_expect_exit
NAME=$(saved_name)
echo "the table's first entry after the game: $NAME"
[ "$NAME" = Ada ] || fail "the typed name is not at the top of the saved table"
echo "PASS"

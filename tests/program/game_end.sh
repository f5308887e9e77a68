#!/bin/sh
# game_end.sh -- a one-player game to its end, lost by dropping every pair down the middle
# over a table whose entries all have -1 points: the continue offer appears; "Yes" starts
# level 1 again with the score the round began with; lost again, the offer left alone runs
# out, the name entry asks for a name and takes the typed one with Return, the game-over
# picture and the menu follow; closing the window saves the table with the name on top.
# (Lost with no pops, both scores are 0 and the score check cannot tell them apart; the
# unit tests check the score with pops.)
#   game_end.sh FIZZBANE BUILD-FOLDER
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

# drop_until_offer: drops pair after pair with the drop key, a few between screenshots,
# until the continue offer's box stands open.
drop_until_offer() {
    i=0
    until shot 0 60 640 420 && dialog_shown 120; do
        for press in 1 2 3; do
            xdotool keydown x
            sleep 0.15
            xdotool keyup x
        done
        i=$((i + 1))
        [ "$i" -lt 100 ] || fail "the board filled up without a continue offer"
    done
}

# click_until_closed H V: clicks frame point H, V until the dialog's box has closed: a
# click while the box is still opening is not taken.
click_until_closed() {
    point_at "$1" "$2"
    i=0
    while shot 0 60 640 420 && dialog_shown 120; do
        xdotool click 1
        sleep 0.3
        i=$((i + 1))
        [ "$i" -lt 20 ] || fail "clicks at $1, $2 never closed the dialog"
    done
}

# box_at_120: whether a dialog's box stands open with its top edge on frame row 120, by
# a quick look: the edge's row is black across, the row below it is not dark.
box_at_120() {
    check_not_fatal
    probe 100 120 440 1 100 124 440 1 | awk '
        NR == 1 { edge = ($1 + $2 + $3) / 3 }
        NR == 2 { inside = ($1 + $2 + $3) / 3 }
        END { exit !(edge < 24 && inside > 60) }'
}
no_box_at_120() { ! box_at_120; }

# caret_shown: whether the name entry's caret shows where the empty name starts: blue
# whether it blinks bright or dark, beside a box that is not. The box stands whole one
# frame before its content is drawn, and keys that come before that frame has passed are
# not read; a caret on the screen means the next key counts.
caret_shown() {
    check_not_fatal
    probe 147 300 3 18 157 300 3 18 | awk '
        NR == 1 { caret = $3 }
        NR == 2 { beside = $3 }
        END { exit !(caret > beside + 60) }'
}

# The score box under the left board.
score_shot() {
    recrop 76 388 220 418 "$T/$1.png"
}

# score_box_in NAME: takes screenshots until the score box has come in (it is dark while
# the round's screen fades in), kept as NAME.
score_box_in() {
    i=0
    until shot 0 60 640 420 && score_shot "$1" && [ "$(mean_level "$T/$1.png")" -gt 40 ]; do
        i=$((i + 1))
        [ "$i" -lt 60 ] || fail "the score box never came in"
    done
}

reach_menu SDL_AUDIODRIVER=dummy
choose_entry 1
wait_for_game 0
score_box_in score-start
drop_until_offer
score_shot score-lost
echo "score box after the loss: $(difference "$T/score-lost.png" "$T/score-start.png") away from the start's"

# "Yes": the same level from the start, with the round's starting score.
click_until_closed 240 290
wait_for_game 0
score_box_in score-continued
[ "$(difference "$T/score-continued.png" "$T/score-start.png")" -lt 24 ] ||
    fail "the continued round does not show the score the round began with"

# Lost again, the offer is left alone: after ten seconds its box closes and the name
# entry's opens in its place.
drop_until_offer
wait_until 30 no_box_at_120 || fail "the continue offer did not run out"
wait_until 30 box_at_120 || fail "no name entry after the continue offer"
wait_until 10 caret_shown || fail "the name entry shows no caret"
xdotool type --delay 100 "Ada"
xdotool key Return
wait_for_game_over
wait_for_menu
close_and_expect_exit
NAME=$(saved_name)
echo "the table's first entry after the game: $NAME"
[ "$NAME" = Ada ] || fail "the typed name is not at the top of the saved table"
echo "PASS"

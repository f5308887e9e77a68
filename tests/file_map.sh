#!/bin/sh
# file_map.sh -- fails when a tracked source, header, C file or shell script is missing
# from the README's file map, so the map stays a true guide to the tree.
#   file_map.sh SOURCE-FOLDER
# A file counts as listed when the first column of a row in the "File map" section names it
# in backticks; a header also counts when the .cpp of the same name is listed (the map
# describes a module once). Outside a git checkout there is nothing tracked to compare:
# the test reports itself skipped (status 77).
ROOT=${1:-.}
README=$ROOT/README.md
[ -f "$README" ] || { echo "FAIL: no README.md in $ROOT" >&2; exit 1; }
if ! git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIP: $ROOT is not a git checkout"
    exit 77
fi

LISTED=$(mktemp)
trap 'rm -f "$LISTED"' EXIT
# Every backticked name in the first cell of the map's table rows.
awk '
    /^## / { inmap = ($0 == "## File map") ; next }
    inmap && /^\|/ {
        split($0, cell, "|")
        rest = cell[2]
        while (match(rest, /`[^`]+`/)) {
            print substr(rest, RSTART + 1, RLENGTH - 2)
            rest = substr(rest, RSTART + RLENGTH)
        }
    }' "$README" | sort -u >"$LISTED"
[ -s "$LISTED" ] || { echo "FAIL: README.md has no \"## File map\" section with file rows" >&2; exit 1; }

# A tracked file is missing unless the map names it; a header also counts as named when
# its .cpp is.
MISSING=$(git -C "$ROOT" ls-files -- '*.cpp' '*.h' '*.c' '*.sh' '*.inc' | awk -v listed="$LISTED" '
    BEGIN { while ((getline f < listed) > 0) named[f] = 1 }
    {
        if ($0 in named) next
        if ($0 ~ /\.h$/ && (substr($0, 1, length($0) - 2) ".cpp") in named) next
        print
    }')

if [ -n "$MISSING" ]; then
    echo "FAIL: these tracked files are missing from the file map in README.md; add a row" >&2
    echo "      \"| \`path\` | what it is for |\" for each under its folder's heading:" >&2
    echo "$MISSING" | sed 's/^/        /' >&2
    exit 1
fi

STALE=$(cd "$ROOT" && while read -r f; do [ -e "$f" ] || echo "$f"; done <"$LISTED")
if [ -n "$STALE" ]; then
    echo "FAIL: the file map in README.md lists files that do not exist:" >&2
    echo "$STALE" | sed 's/^/        /' >&2
    exit 1
fi
echo "PASS: every tracked source, header and script is in the file map"

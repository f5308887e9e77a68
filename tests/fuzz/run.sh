#!/bin/sh
# run.sh -- builds the fuzz targets with clang's libFuzzer (ASan and UBSan on) and runs them: the
# WAV parser and the online game's message decoder. Not part of CI.
# Usage: tests/fuzz/run.sh [SECONDS] [wav|message]   (default 300 seconds each, both targets)
set -eu
cd "$(dirname "$0")/../.."
out=build-fuzz
seconds=${1:-300}
which=${2:-all}
flags="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I."
mkdir -p "$out/corpus" "$out/message-corpus"

if [ "$which" = all ] || [ "$which" = wav ]; then
    clang++-14 $flags $(sdl2-config --cflags) tests/fuzz/wav_fuzz.cpp audio/wavstream.cpp audio/mixer.cpp \
        $(sdl2-config --libs) -o "$out/wav_fuzz"
    # Seeds: a mono 16-bit file, and a stereo 8-bit one with a list chunk before fmt.
    printf 'RIFF\054\0\0\0WAVEfmt \020\0\0\0\001\0\001\0\104\254\0\0\210\130\001\0\002\0\020\0data\010\0\0\0\0\0\001\0\002\0\003\0' \
        > "$out/corpus/seed-mono16.wav"
    printf 'RIFF\070\0\0\0WAVELIST\004\0\0\0abcdfmt \020\0\0\0\001\0\002\0\021\053\0\0\042\126\0\0\002\0\010\0data\006\0\0\0\200\377\000\200\177\001' \
        > "$out/corpus/seed-stereo8.wav"
    "$out/wav_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus"
fi

if [ "$which" = all ] || [ "$which" = message ]; then
    clang++-14 $flags tests/fuzz/message_fuzz.cpp net/message.cpp net/lockstep.cpp -o "$out/message_fuzz"
    # Seeds: a hello, records for ticks 201 and 202, a hash of tick 180, a bye.
    printf '\001FZBN\001\000' > "$out/message-corpus/hello"
    printf '\004\311\000\000\000\002\001\000\000\017\000\000' > "$out/message-corpus/input"
    printf '\005\264\000\000\000\264\000\000\000' > "$out/message-corpus/hash"
    printf '\010\004' > "$out/message-corpus/bye"
    "$out/message_fuzz" -max_total_time="$seconds" -max_len=128 -print_final_stats=1 "$out/message-corpus"
fi

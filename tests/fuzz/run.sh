#!/bin/sh
# run.sh -- builds the WAV parser's fuzz target with clang's libFuzzer (ASan and UBSan on) and
# runs it. Not part of CI. Usage: tests/fuzz/run.sh [SECONDS]   (default 300)
set -eu
cd "$(dirname "$0")/../.."
out=build-fuzz
mkdir -p "$out/corpus"
clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I. $(sdl2-config --cflags) tests/fuzz/wav_fuzz.cpp audio/wavstream.cpp audio/mixer.cpp \
    $(sdl2-config --libs) -o "$out/wav_fuzz"
# Seeds: a mono 16-bit file, and a stereo 8-bit one with a list chunk before fmt.
printf 'RIFF\054\0\0\0WAVEfmt \020\0\0\0\001\0\001\0\104\254\0\0\210\130\001\0\002\0\020\0data\010\0\0\0\0\0\001\0\002\0\003\0' \
    > "$out/corpus/seed-mono16.wav"
printf 'RIFF\070\0\0\0WAVELIST\004\0\0\0abcdfmt \020\0\0\0\001\0\002\0\021\053\0\0\042\126\0\0\002\0\010\0data\006\0\0\0\200\377\000\200\177\001' \
    > "$out/corpus/seed-stereo8.wav"
exec "$out/wav_fuzz" -max_total_time="${1:-300}" -max_len=4096 -print_final_stats=1 "$out/corpus"

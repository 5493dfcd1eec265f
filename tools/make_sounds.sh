#!/bin/sh
# Makes the Sounds gallery's folder: five sub-folders of five short sounds each, synthesised
# with sox (22,050 Hz, 16-bit, mono, each under two seconds). Repeatable: the same bytes on
# every run.
# Usage: make_sounds.sh OUTPUT_FOLDER   (the program folder's "SndFldr")
set -eu

out=${1:?usage: make_sounds.sh OUTPUT_FOLDER}
command -v sox >/dev/null 2>&1 || { echo "make_sounds.sh: sox is not installed" >&2; exit 1; }

# make FOLDER NAME VOICES SYNTH-AND-EFFECT-ARGUMENTS...
# Each voice is one channel of the synthesised input; they are mixed down to mono, and the
# sound is cut at 1.9 s.
make() {
    folder=$1
    name=$2
    voices=$3
    shift 3
    mkdir -p "$out/$folder"
    tmp="$out/$folder/.$name.tmp.wav"
    sox -V1 -R -r 22050 -c "$voices" -n -b 16 -c 1 -e signed-integer "$tmp" "$@" trim 0 1.9
    mv -f "$tmp" "$out/$folder/$name.wav"
}

make Beeps "high beep" 1 synth 0.25 sine 1760 fade 0.01 0.25 0.05 gain -6
make Beeps "low beep" 1 synth 0.3 sine 440 fade 0.01 0.3 0.05 gain -6
make Beeps "double beep" 1 synth 0.12 sine 1200 pad 0 0.08 repeat 1 fade 0.005 0 0.02 gain -6
make Beeps "alarm" 1 synth 0.6 square 900 tremolo 12 90 fade 0.01 0.6 0.05 gain -14
make Beeps "blip" 1 synth 0.08 sine 2400 fade 0.005 0.08 0.02 gain -6

make Chimes "doorbell" 2 synth 0.9 sine E5 sine C5 delay 0 0.45 fade 0 1.35 0.6 gain -4
make Chimes "glass" 2 synth 1.2 sine 2093 sine 3136 fade 0 1.2 1.0 gain -8
make Chimes "bell" 2 synth 1.5 sine A4 sine A5 fade 0 1.5 1.2 gain -4
make Chimes "wind chime" 3 synth 1.6 sine C6 sine E6 sine G6 delay 0 0.3 0.6 fade 0 1.6 0.8 gain -6
make Chimes "ding" 1 synth 0.8 sine 1318 fade 0 0.8 0.7 gain -6

make Drums "kick" 1 synth 0.35 sine 150-40 fade 0 0.35 0.3 gain -3
make Drums "snare" 1 synth 0.25 whitenoise lowpass 5000 fade 0 0.25 0.22 gain -8
make Drums "hi hat" 1 synth 0.12 whitenoise highpass 7000 fade 0 0.12 0.1 gain -10
make Drums "tom" 1 synth 0.5 sine 220-110 fade 0 0.5 0.45 gain -4
make Drums "drum roll" 1 synth 0.06 whitenoise lowpass 3000 fade 0 0.06 0.05 pad 0 0.04 repeat 9 gain -8

make _Effects "whoosh" 1 synth 1.0 pinknoise bandpass 1200 800 fade q 0.4 1.0 0.5 gain -6
make _Effects "laser" 1 synth 0.4 sine 3000-300 fade 0 0.4 0.1 gain -8
make _Effects "rising" 1 synth 1.2 sine 200-1600 fade 0.05 1.2 0.2 gain -8
make _Effects "falling" 1 synth 1.2 sine 1600-200 fade 0.05 1.2 0.2 gain -8
make _Effects "pop" 1 synth 0.05 sine 600-100 fade 0 0.05 0.04 gain -3

make Tones "a440" 1 synth 1.0 sine 440 fade 0.02 1.0 0.1 gain -8
make Tones "c major" 3 synth 1.2 sine C4 sine E4 sine G4 fade 0.02 1.2 0.2 gain -10
make Tones "dial tone" 2 synth 1.5 sine 350 sine 440 gain -12
make Tones "organ" 3 synth 1.2 sine 262 sine 524 sine 786 fade 0.05 1.2 0.2 gain -12
make Tones "square" 1 synth 0.8 square 330 fade 0.02 0.8 0.1 gain -16

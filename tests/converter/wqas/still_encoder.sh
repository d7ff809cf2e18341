#!/bin/sh
# Stands in for ffmpeg behind the converter program: an encoder that stays on
# one converted time for a while, as a starved one does, reporting it on its
# progress descriptor (3) every half second, and then ends well.
for i in 1 2 3 4 5 6 7; do
    printf 'out_time=00:00:01.000000\nprogress=continue\n' >&3
    sleep 0.5
done
printf 'out_time=00:00:01.000000\nprogress=end\n' >&3

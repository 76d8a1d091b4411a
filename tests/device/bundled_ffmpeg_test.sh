#!/bin/sh
# The device's own ffmpeg (and aplay) under qemu-aarch64, started by the real
# engine from an app folder laid out as on the device, plays 720p HLS streams
# with sound (H.264 + AAC in MPEG-TS, HEVC + MP3 in fMP4) over HTTPS from
# 127.0.0.1 with a self-signed certificate.
#
#   bundled_ffmpeg_test.sh SOURCE_DIR
# Runs in the test sandbox: the engine's marker and PID file are fixed /tmp paths.
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/device/device_test.sh"

[ "${VAVU_IN_SANDBOX:-}" = 1 ] || skip "needs the root sandbox (private /tmp and PID namespace)"
device_program ffmpeg
FFMPEG=$DEVICE_PROGRAM
command -v ffmpeg >/dev/null || skip "no host ffmpeg to make the test stream"

MARKER=/tmp/qm_tv_playing
# The panel the fake sysfs describes: 320x180, 32-bit, no line padding.
PANEL_W=320
PANEL_H=180
FRAME_BYTES=$((PANEL_W * PANEL_H * 4))
# 48 kHz 16-bit stereo.
PCM_BYTES_PER_SECOND=192000
STREAM_SECONDS=4

# Four seconds of 720p test picture and a tone as HLS with 2 s segments, into
# $WORK/www/NAME.m3u8 with segments NAME-N.EXTENSION, coded as the rest of the
# arguments say.
make_stream() {
    name=$1 extension=$2
    shift 2
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=1280x720:rate=25 \
        -f lavfi -i sine=frequency=440:sample_rate=48000 -t $STREAM_SECONDS -g 50 "$@" \
        -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
        -hls_fmp4_init_filename "$name-init.mp4" \
        -hls_segment_filename "$WORK/www/$name-%d.$extension" "$WORK/www/$name.m3u8" ||
        fail "the host ffmpeg could not make the $name test stream"
}
mkdir "$WORK/www" "$WORK/server"
make_stream h264-aac-ts ts -c:v libx264 -preset ultrafast -c:a aac
make_stream hevc-mp3-fmp4 m4s -c:v libx265 -preset ultrafast -x265-params log-level=error \
    -c:a libmp3lame -hls_segment_type fmp4
start_https_server "$WORK/www" "$WORK/server"

# The app folder: the engine with the device programs beside it.
mkdir "$WORK/app" "$WORK/sys"
cp "$SOURCE_DIR/bin/play_stream.sh" "$WORK/app/"
qemu_wrapper "$WORK/app/ffmpeg" "$FFMPEG"
printf 'U:%dx%dp-60\n' $PANEL_W $PANEL_H >"$WORK/sys/modes"
echo 32 >"$WORK/sys/bits_per_pixel"
echo $((PANEL_W * 4)) >"$WORK/sys/stride"
export VAVU_ENGINE_FB_DEVICE="$WORK/fb" VAVU_ENGINE_FB_SYSFS="$WORK/sys"

# Prints the byte size of FILE, 0 when it is missing.
size_of() {
    if [ -e "$1" ]; then wc -c <"$1" | tr -d ' '; else echo 0; fi
}

# Plays stream $1; checks the status, the marker, a whole non-black frame on
# the framebuffer and the whole stream's sound in PCM file $2.
play_and_check() {
    rm -f "$MARKER" "$WORK/fb" "$2"
    sh "$WORK/app/play_stream.sh" "$SERVER_URL/$1.m3u8" 2>"$WORK/engine.log" ||
        fail "the engine failed on $1: $(cat "$WORK/engine.log")"
    [ -e "$MARKER" ] || fail "no playing marker"
    [ "$(size_of "$WORK/fb")" = $FRAME_BYTES ] ||
        fail "framebuffer holds $(size_of "$WORK/fb") bytes, not one $FRAME_BYTES-byte frame"
    # testsrc's colour bars fill the top of the picture (alpha is always set).
    row=$((PANEL_H / 6))
    colour=$(od -An -tu1 -j $(((row * PANEL_W + PANEL_W / 2) * 4)) -N 3 "$WORK/fb" |
        awk '{ print $1 + $2 + $3 }')
    [ "$colour" -gt 0 ] || fail "the picture is black"
    pcm=$(size_of "$2")
    min=$((PCM_BYTES_PER_SECOND * (STREAM_SECONDS - 1)))
    [ "$pcm" -ge $min ] || fail "$1: only $pcm bytes of PCM in $2, expected at least $min"
}

# The engine's test sink: PCM straight from ffmpeg into a file.
for stream in h264-aac-ts hevc-mp3-fmp4; do
    VAVU_ENGINE_AUDIO_SINK="$WORK/sink.raw" play_and_check $stream "$WORK/sink.raw"
    echo "ffmpeg: frames and sound of $stream over HTTPS"
done

# The device's sound path: ffmpeg pipes PCM into the bundled aplay. The
# firmware has no ALSA configuration, so the engine points aplay at the one
# beside it, here one that plays into a file.
device_program aplay
mkdir "$WORK/bin"
qemu_wrapper "$WORK/bin/aplay" "$DEVICE_PROGRAM"
cat >"$WORK/app/alsa.conf" <<CONF
pcm.default {
    type file
    slave.pcm { type null }
    file "$WORK/aplay.raw"
    format raw
}
CONF
unset ALSA_CONFIG_PATH
PATH="$WORK/bin:$PATH" VAVU_ENGINE_SYSTEM_ALSA_CONFIG="$WORK/no-alsa.conf" \
    play_and_check h264-aac-ts "$WORK/aplay.raw"
echo "aplay: sound through the engine's own ALSA configuration"

# The configuration shipped beside the engine parses and names a default PCM:
# opening it gets as far as the sound card, which the test machine lacks
# (alsa-lib reports configuration faults as "ALSA lib" lines).
status=0
ALSA_CONFIG_PATH="$SOURCE_DIR/bin/alsa.conf" qemu-aarch64 "$DEVICE_PROGRAM" -q -t raw -f S16_LE \
    -c 2 -r 48000 /dev/null >"$WORK/aplay.log" 2>&1 || status=$?
if grep -q "ALSA lib" "$WORK/aplay.log" ||
    { [ $status != 0 ] && ! grep -q "audio open error" "$WORK/aplay.log"; }; then
    fail "aplay rejects the shipped configuration: $(cat "$WORK/aplay.log")"
fi
echo "aplay: the shipped ALSA configuration parses"

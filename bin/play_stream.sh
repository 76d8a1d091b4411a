#!/bin/sh
# VA-VU stream engine.
#
# Usage: play_stream.sh PRIMARY_URL [FALLBACK_URL]
#
# Decodes one HLS stream with ffmpeg straight onto the framebuffer and plays
# its sound through aplay (or ffmpeg's own ALSA output when aplay is missing).
# The fallback URL is tried only when the primary one never showed a frame.
#
# Contract with the VA-VU program:
#   /tmp/qm_tv_stream.pid  PID of the running decoder (the program kills it)
#   /tmp/qm_tv_playing     created once frames really reach the screen
#   exit                   the stream has ended (status 0 if anything played)
# The program starts this script in its own process group and may kill that
# group at any moment, so nothing here needs tidying up after a kill.
#
# Test hooks (never set by the program): VAVU_ENGINE_FB_DEVICE replaces
# /dev/fb0, VAVU_ENGINE_FB_SYSFS replaces /sys/class/graphics/fb0 (where the
# panel geometry is read) and VAVU_ENGINE_AUDIO_SINK names a file that takes
# the raw PCM instead of the sound card, VAVU_ENGINE_SYSTEM_ALSA_CONFIG replaces
# /usr/share/alsa/alsa.conf (whose absence brings in the engine's own).

PLAYING_MARKER=/tmp/qm_tv_playing
PID_FILE=/tmp/qm_tv_stream.pid
FB_DEVICE=${VAVU_ENGINE_FB_DEVICE:-/dev/fb0}
FB_SYSFS=${VAVU_ENGINE_FB_SYSFS:-/sys/class/graphics/fb0}
AUDIO_SINK=${VAVU_ENGINE_AUDIO_SINK:-}

# PCM format shared by ffmpeg and aplay.
AUDIO_RATE=48000
AUDIO_CHANNELS=2

PRIMARY_URL=${1:-}
FALLBACK_URL=${2:-}

ENGINE_DIR=$(dirname "$0")
if [ -x "$ENGINE_DIR/ffmpeg" ]; then
    FFMPEG=$ENGINE_DIR/ffmpeg
else
    FFMPEG=ffmpeg
fi

# The bundled aplay's ALSA library reads its configuration from /usr/share/alsa.
# A firmware without one gets the minimal configuration beside the engine.
SYSTEM_ALSA_CONFIG=${VAVU_ENGINE_SYSTEM_ALSA_CONFIG:-/usr/share/alsa/alsa.conf}
if [ -z "${ALSA_CONFIG_PATH:-}" ] && [ ! -e "$SYSTEM_ALSA_CONFIG" ] &&
    [ -f "$ENGINE_DIR/alsa.conf" ]; then
    ALSA_CONFIG_PATH=$ENGINE_DIR/alsa.conf
    export ALSA_CONFIG_PATH
fi

log() {
    echo "[Engine] $*" >&2
}

# Prints the first line of a sysfs attribute, nothing when it is missing.
sysfs_value() {
    head -n 1 "$FB_SYSFS/$1" 2>/dev/null
}

is_number() {
    case $1 in
    '' | *[!0-9]*) return 1 ;;
    *) [ "$1" -gt 0 ] 2>/dev/null ;;
    esac
}

# Sets PANEL_W, PANEL_H (visible size), LINE_W (pixels per memory line) and
# PIX_FMT from the framebuffer's sysfs attributes; 1280x720 32-bit when they
# cannot be read.
read_panel() {
    PANEL_W=1280
    PANEL_H=720
    # "modes" holds the visible mode, e.g. "U:1280x720p-60".
    mode=$(sysfs_value modes | sed -n 's/^[^:]*:\([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    if [ -z "$mode" ]; then
        # The virtual size may cover several pages of a double-buffered panel.
        mode=$(sysfs_value virtual_size | sed -n 's/^\([0-9]*\),\([0-9]*\)$/\1 \2/p')
    fi
    set -- $mode
    if is_number "${1:-}" && is_number "${2:-}"; then
        PANEL_W=$1
        PANEL_H=$2
        while [ "$PANEL_H" -gt "$PANEL_W" ]; do
            PANEL_H=$((PANEL_H / 2))
        done
    fi
    bpp=$(sysfs_value bits_per_pixel)
    if [ "$bpp" = 16 ]; then
        PIX_FMT=rgb565le
        bytes=2
    else
        PIX_FMT=bgra
        bytes=4
    fi
    LINE_W=$PANEL_W
    stride=$(sysfs_value stride)
    if is_number "$stride" && [ $((stride / bytes)) -gt "$PANEL_W" ]; then
        LINE_W=$((stride / bytes))
    fi
}

video_filter() {
    filter="scale=$PANEL_W:$PANEL_H:force_original_aspect_ratio=decrease:flags=fast_bilinear"
    filter="$filter,pad=$PANEL_W:$PANEL_H:(ow-iw)/2:(oh-ih)/2,format=$PIX_FMT"
    if [ "$LINE_W" -gt "$PANEL_W" ]; then
        filter="$filter,pad=$LINE_W:$PANEL_H:0:0"
    fi
    echo "$filter"
}

# Creates the marker as soon as ffmpeg's progress report counts a frame, then
# keeps draining the report so ffmpeg never blocks on it.
watch_progress() {
    while IFS= read -r line; do
        case $line in
        frame=0 | frame=) ;;
        frame=*)
            : >"$PLAYING_MARKER"
            # From here on the report only needs draining. The shell reads a
            # pipe a byte at a time, a block every 20 ms for the whole stream;
            # cat takes it in large reads.
            exec cat >/dev/null
            ;;
        esac
    done
}

# Runs the decoder for URL $1 with the audio going to format $2, target $3.
# Pacing is done by the realtime filters, not by -re: -re throttles reading
# from the first packet, so the first frame waited until the first audio
# packet of the stream was due in real time (a fifth of a second and more on
# common streams); the filters let the start burst through and pace from the
# first decoded frame on. The progress report comes every 20 ms, so the
# marker follows the first frame within that.
# The decoder writes its own PID just before it becomes ffmpeg, so the file
# always names the live decoder. The tee output lets a stream without sound
# (or without picture) play: a branch whose stream is missing is dropped.
# Video frames overwrite the framebuffer from its first byte (update=1
# reopens the target for every frame). The progress report goes to standard
# output, which the caller pipes into watch_progress.
run_decoder() {
    sh -c 'echo $$ >"$0" && exec "$@"' "$PID_FILE" \
        "$FFMPEG" -nostdin -hide_banner -loglevel error \
        -progress pipe:1 -stats_period 0.02 \
        -i "$1" \
        -map '0:v:0?' -vf "realtime,$(video_filter)" -c:v rawvideo \
        -map '0:a:0?' -af arealtime -ac "$AUDIO_CHANNELS" -ar "$AUDIO_RATE" -c:a pcm_s16le \
        -f tee "[f=image2:update=1:select=v:onfail=ignore]$FB_DEVICE|[f=$2:select=a:onfail=ignore]$3"
}

# Plays URL $1 until the stream ends. Succeeds when a frame was shown.
play() {
    if [ -n "$AUDIO_SINK" ]; then
        run_decoder "$1" s16le "$AUDIO_SINK" | watch_progress
    elif command -v aplay >/dev/null 2>&1; then
        # fd 4 carries the PCM to aplay; the watcher's own output is unused.
        { run_decoder "$1" s16le pipe:3 3>&4 4>&- | watch_progress >/dev/null 4>&-; } 4>&1 |
            aplay -q -t raw -f S16_LE -c "$AUDIO_CHANNELS" -r "$AUDIO_RATE" -
    else
        run_decoder "$1" alsa default | watch_progress
    fi
    [ -e "$PLAYING_MARKER" ]
}

# Plays URL $1 and forgets the decoder's PID afterwards: a PID file left
# behind would name a process that no longer exists and whose number the
# system may hand to someone else.
play_once() {
    play "$1"
    played=$?
    rm -f "$PID_FILE"
    return $played
}

if [ -z "$PRIMARY_URL" ]; then
    log "usage: play_stream.sh PRIMARY_URL [FALLBACK_URL]"
    exit 2
fi

rm -f "$PLAYING_MARKER"
# Without a framebuffer (a desktop) ffmpeg would create a plain file in its place.
if [ -z "${VAVU_ENGINE_FB_DEVICE:-}" ] && [ ! -c "$FB_DEVICE" ]; then
    log "no framebuffer device at $FB_DEVICE"
    exit 1
fi
read_panel
log "panel ${PANEL_W}x${PANEL_H} ($PIX_FMT, line $LINE_W)"

if play_once "$PRIMARY_URL"; then
    exit 0
fi
if [ -n "$FALLBACK_URL" ] && [ "$FALLBACK_URL" != "$PRIMARY_URL" ]; then
    log "primary stream failed, trying fallback"
    if play_once "$FALLBACK_URL"; then
        exit 0
    fi
fi
log "no stream could be played"
exit 1

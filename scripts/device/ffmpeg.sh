# ffmpeg for the stream engine (bin/play_stream.sh), static, with only what the
# engine asks of it: HLS over HTTP(S) carrying MPEG-TS, fMP4 or raw AAC/MP3
# segments; H.264, HEVC, AAC and MPEG audio decoding; the -vf chain
# (realtime pacing, scale, pad, format; arealtime for the sound) plus what
# ffmpeg inserts on its own for -ac/-ar and
# pixel-format conversion; the tee of image2 frames onto the framebuffer and
# raw s16le PCM; the progress report on a pipe.
#
# TLS is OpenSSL's static libraries from Debian's arm64 packages. Certificates
# are not verified (ffmpeg's own default, as on the desktop): a handheld that
# lost its clock would reject every certificate.
SOURCE_PACKAGE=ffmpeg

build() {
    device_pkg_config
    cc="$DEVICE_TRIPLET-gcc"
    # Recompiling after a recipe change is mostly cache hits.
    command -v ccache >/dev/null && cc="ccache $cc"
    # --disable-autodetect keeps the build host's libraries out; pthreads is
    # part of what autodetection would have found, and the decoders need it to
    # use all cores.
    ./configure --prefix="$PREFIX" \
        --enable-cross-compile --arch=aarch64 --target-os=linux \
        --cross-prefix="$DEVICE_TRIPLET-" --cc="$cc" --pkg-config=pkg-config \
        --pkg-config-flags=--static --extra-ldflags=-static \
        --enable-version3 --disable-autodetect --disable-iconv --enable-pthreads \
        --disable-debug --disable-doc --disable-programs --enable-ffmpeg \
        --disable-avdevice --disable-postproc \
        --disable-everything \
        --enable-openssl --enable-zlib \
        --enable-protocol=file,pipe,http,https,tcp,tls,crypto \
        --enable-demuxer=hls,mpegts,mov,aac,mp3 \
        --enable-parser=h264,hevc,aac,aac_latm,mpegaudio \
        --enable-decoder=h264,hevc,aac,aac_latm,mp3float,mp2float \
        --enable-filter=scale,pad,format,realtime,aformat,aresample,arealtime,null,anull \
        --enable-encoder=rawvideo,pcm_s16le \
        --enable-muxer=tee,image2,pcm_s16le >configure.log 2>&1 ||
        { tail -n 30 configure.log; return 1; }
    make -j"$(jobs)" >build.log 2>&1 || { tail -n 30 build.log; return 1; }
    install_static_program ffmpeg ffmpeg
    cp configure.log "$PREFIX/configure.log"
}

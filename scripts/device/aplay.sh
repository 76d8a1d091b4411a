# aplay, the engine's sound output, static on the static alsa-lib: a stock
# firmware is not sure to have one. Only aplay is built from alsa-utils.
ALSA_LIB_PREFIX=$(device_build alsa-lib)
RECIPE_INPUTS=$ALSA_LIB_PREFIX
SOURCE_PACKAGE=alsa-utils

build() {
    # libtool takes a plain -static for its own flag and links dynamically;
    # the spelling only gcc knows reaches the compiler.
    ./configure --host="$DEVICE_TRIPLET" --prefix=/usr CC="$DEVICE_TRIPLET-gcc --static" \
        --with-alsa-prefix="$ALSA_LIB_PREFIX/lib" --with-alsa-inc-prefix="$ALSA_LIB_PREFIX/include" \
        --disable-dependency-tracking --disable-maintainer-mode --disable-nls --disable-alsatest \
        --disable-alsamixer --disable-alsaconf --disable-alsaloop --disable-bat --disable-xmlto \
        --disable-rst2man \
        >configure.log 2>&1 || { tail -n 30 configure.log; return 1; }
    make -C aplay aplay >build.log 2>&1 || { tail -n 30 build.log; return 1; }
    install_static_program aplay/aplay aplay
}

# alsa-lib as a static archive for the bundled aplay. Only the PCM and control
# parts aplay uses; without libdl, since a static program cannot load plugin
# modules anyway (the built-in plug, hw, dmix... plugins stay).
#
# The configuration directory stays /usr/share/alsa, the firmware's own when it
# has one; the engine falls back to a configuration of its own when it has none.
SOURCE_PACKAGE=alsa-lib

build() {
    ./configure --host="$DEVICE_TRIPLET" --prefix=/usr \
        --enable-static --disable-shared --disable-dependency-tracking \
        --disable-python --disable-topology --disable-ucm --disable-alisp \
        --disable-rawmidi --disable-hwdep --disable-seq --disable-aload \
        --disable-old-symbols --with-libdl=no >configure.log 2>&1 ||
        { tail -n 30 configure.log; return 1; }
    make -j"$(jobs)" >build.log 2>&1 || { tail -n 30 build.log; return 1; }
    # Staged under the prefix: a plain install would write /usr/share/alsa.
    make install DESTDIR="$PREFIX/stage" >>build.log 2>&1
    mv "$PREFIX/stage/usr/lib" "$PREFIX/stage/usr/include" "$PREFIX/"
    rm -rf "$PREFIX/stage"
}

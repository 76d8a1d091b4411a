# FreeType for the device with only what the program uses: the TrueType
# driver, the smooth rasteriser and the sfnt tables. Debian's static archive
# carries every font format plus PNG, bzip2 and brotli for colour and WOFF2
# fonts, about 0.8 MB of the binary that our one compiled-in TrueType font
# never touches. Same source, same rasteriser: glyph pixels are unchanged.
SOURCE_PACKAGE=freetype

build() {
    cat >modules.cfg <<'MODULES'
FONT_MODULES += truetype
RASTER_MODULES += smooth
AUX_MODULES += sfnt
AUX_MODULES += psnames
AUX_MODULES += gzip
BASE_EXTENSIONS += ftbitmap.c
MODULES
    # CC must be set for the build, not only the host triplet: FreeType's
    # build compiles a helper for the build machine with CC_BUILD.
    # Debian's zlib, not FreeType's bundled copy: the copy exports the same
    # symbols as the zlib the program links anyway.
    PKG_CONFIG_LIBDIR="$DEVICE_SYSROOT_LIB/pkgconfig" \
        ./configure --host="$DEVICE_TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
        --with-zlib=yes --without-bzip2 --without-png --without-harfbuzz --without-brotli \
        CC="$DEVICE_TRIPLET-gcc" CFLAGS="-O2"
    make -j"$(jobs)"
    make install
}

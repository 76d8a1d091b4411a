# libzip as a static archive for the device: Debian ships only the shared
# library. zlib only; the program reads stored and deflated entries and never
# needs libzip's encryption, which would pull in libcrypto.
SOURCE_PACKAGE=libzip

build() {
    # shellcheck disable=SC2046
    cmake -S . -B build-device $(cmake_cross_args) \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DZLIB_LIBRARY="$DEVICE_SYSROOT_LIB/libz.a" -DZLIB_INCLUDE_DIR=/usr/include -Wno-dev
    cmake --build build-device -j"$(jobs)"
    cmake --install build-device
}

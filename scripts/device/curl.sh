# curl for the updater, static, HTTP and HTTPS only (OpenSSL's static libraries
# from Debian's arm64 packages). The updater passes -k (a handheld that lost
# its clock rejects every certificate), so no CA bundle is compiled in; without
# -k curl tries OpenSSL's default locations.
SOURCE_PACKAGE=curl

build() {
    device_pkg_config
    # libtool takes a plain -static for its own flag and links dynamically;
    # the spelling only gcc knows reaches the compiler.
    ./configure --host="$DEVICE_TRIPLET" --prefix="$PREFIX" CC="$DEVICE_TRIPLET-gcc --static" \
        --disable-shared --enable-static --disable-dependency-tracking \
        --with-openssl --disable-openssl-auto-load-config \
        --without-ca-bundle --without-ca-path --with-ca-fallback \
        --without-zlib --without-brotli --without-zstd --without-libpsl --without-libidn2 \
        --without-nghttp2 --without-nghttp3 --without-ngtcp2 --without-librtmp \
        --without-libssh2 --without-libssh --without-gssapi --without-hyper \
        --disable-ftp --disable-file --disable-ldap --disable-ldaps --disable-rtsp \
        --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap \
        --disable-smb --disable-smtp --disable-gopher --disable-mqtt --disable-websockets \
        --disable-manual --disable-libcurl-option --disable-ntlm --disable-ntlm-wb \
        --disable-tls-srp --disable-unix-sockets --disable-cookies --disable-alt-svc \
        --disable-hsts --disable-doh --disable-netrc --disable-mime \
        >configure.log 2>&1 || { tail -n 30 configure.log; return 1; }
    { make -C lib -j"$(jobs)" && make -C src -j"$(jobs)" curl; } >build.log 2>&1 ||
        { tail -n 30 build.log; return 1; }
    install_static_program src/curl curl
}

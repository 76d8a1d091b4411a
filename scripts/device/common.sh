# Shared by the device library and program builds: Debian source packages,
# unpacked and built for aarch64 outside the checkout, cached by what they are
# built from (source version + the recipe that builds them).
#
# A recipe is scripts/device/<name>.sh defining SOURCE_PACKAGE and build().
# build() runs in the unpacked source tree and installs into $PREFIX. A recipe
# that builds on another one gets its prefix with $(device_build OTHER) and
# adds that prefix to RECIPE_INPUTS: the prefix names the other build's source
# version and recipe, so a change there also gives this build a new key.

set -eu

DEVICE_CACHE="${VAVU_DEVICE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/va-vu/device}"
DEVICE_TRIPLET=aarch64-linux-gnu
DEVICE_SYSROOT_LIB="/usr/lib/$DEVICE_TRIPLET"
SOURCES_FILE=/etc/apt/sources.list.d/va-vu-sources.sources

# Source entries for the same suites the binary packages come from, in a file of
# our own; Debian's own lists stay untouched.
ensure_source_entries() {
    [ -f "$SOURCES_FILE" ] && return 0
    . /etc/os-release
    # Same Signed-By as Debian's own entries: apt refuses one source with two.
    sudo_cmd tee "$SOURCES_FILE" >/dev/null <<LIST
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $VERSION_CODENAME-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
    sudo_cmd apt-get update -qq
}

sudo_cmd() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# The newest source version apt offers for a package, or empty.
source_version() {
    apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# Prints the install prefix of a recipe, building it first when the cache has
# no build for this source version and recipe.
device_build() {
    recipe_file="$(dirname "$0")/device/$1.sh"
    [ -f "$recipe_file" ] || { echo "device build: no recipe '$1'" >&2; return 2; }
    unset -f build
    RECIPE_INPUTS=""
    . "$recipe_file"
    # The version is only known once the source entries exist; a cached build
    # for the same recipe stands when apt cannot be asked (offline re-runs).
    version=$(source_version "$SOURCE_PACKAGE")
    if [ -z "$version" ]; then
        ensure_source_entries
        version=$(source_version "$SOURCE_PACKAGE")
    fi
    if [ -z "$version" ]; then
        # The entries exist but the lists were cleaned away since.
        sudo_cmd apt-get update -qq
        version=$(source_version "$SOURCE_PACKAGE")
    fi
    [ -n "$version" ] || { echo "device build: no source for $SOURCE_PACKAGE" >&2; return 1; }
    recipe_hash=$({
        cat "$(dirname "$0")/device/common.sh" "$recipe_file"
        echo "$RECIPE_INPUTS"
        # What every build links statically or compiles with: a security
        # update of OpenSSL or zlib must reach the bundled programs.
        dpkg-query -W -f='${Package} ${Version}\n' libssl-dev:arm64 zlib1g-dev:arm64 \
            gcc-aarch64-linux-gnu libc6-dev-arm64-cross 2>/dev/null || true
    } | sha256sum | cut -c1-12)
    key="$1-$(echo "$version" | tr ':~+' '___')-$recipe_hash"
    prefix="$DEVICE_CACHE/$key"
    if [ ! -f "$prefix/.complete" ]; then
        build_into "$1" "$version" "$prefix" >&2
    fi
    ln -sfn "$key" "$DEVICE_CACHE/$1"
    for old in "$DEVICE_CACHE/$1"-[0-9]*; do
        [ "$old" = "$prefix" ] || rm -rf "$old"
    done
    echo "$prefix"
}

build_into() {
    name=$1 version=$2 prefix=$3
    echo "device build: $name ($SOURCE_PACKAGE $version) -> $prefix"
    started=$(date +%s)
    work=$(mktemp -d "$DEVICE_CACHE/.work-$name.XXXXXX")
    rm -rf "$prefix"
    # Not run as a tested command: the shell would ignore set -e inside it, and
    # a recipe's failing step would go unnoticed.
    set +e
    (
        set -e
        cd "$work"
        apt-get source -qq --only-source "$SOURCE_PACKAGE=$version"
        cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -n 1)"
        PREFIX="$prefix"
        export PREFIX
        build
    ) >"$work/build.log" 2>&1
    status=$?
    set -e
    if [ "$status" != 0 ]; then
        tail -n 40 "$work/build.log"
        echo "device build: $name failed (log: $work/build.log)"
        return 1
    fi
    # Builds that use the prefix see it through the stable link, so a rebuilt
    # library keeps its path and CMake's cached link lines stay right.
    find "$prefix" -name '*.pc' -exec sed -i "s|$prefix|$DEVICE_CACHE/$name|g" {} +
    touch "$prefix/.complete"
    rm -rf "$work"
    echo "device build: $name took $(($(date +%s) - started)) s"
}

# CMake cross-compilation settings for recipes that build with CMake.
cmake_cross_args() {
    echo "-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64" \
        "-DCMAKE_C_COMPILER=$DEVICE_TRIPLET-gcc -DCMAKE_CXX_COMPILER=$DEVICE_TRIPLET-g++" \
        "-DCMAKE_FIND_ROOT_PATH=/usr/$DEVICE_TRIPLET -DCMAKE_BUILD_TYPE=Release" \
        "-DCMAKE_INSTALL_PREFIX=$PREFIX -DCMAKE_INSTALL_LIBDIR=lib"
}

# pkg-config answers for the arm64 multiarch packages, never the build host's.
device_pkg_config() {
    PKG_CONFIG_LIBDIR="$DEVICE_SYSROOT_LIB/pkgconfig:/usr/share/pkgconfig"
    export PKG_CONFIG_LIBDIR
}

# Installs program SOURCE stripped as $PREFIX/bin/NAME; fails unless it is
# static (no program interpreter), whatever the build system made of the flags.
install_static_program() {
    mkdir -p "$PREFIX/bin"
    "$DEVICE_TRIPLET-strip" -o "$PREFIX/bin/$2" "$1"
    if "$DEVICE_TRIPLET-readelf" -l "$PREFIX/bin/$2" | grep -q INTERP; then
        echo "device build: $2 is not statically linked" >&2
        return 1
    fi
}

jobs() {
    nproc 2>/dev/null || echo 2
}

#!/bin/sh
# The release: builds everything for aarch64 and writes
#   dist/va-vu-VERSION-trimui-aarch64.zip  one top folder va-vu/: unzip it into
#                                          Apps/ on the SD card, or serve it as
#                                          the update package (same file)
#   dist/public/                           the update server's files
#                                          (manifest, channel list, package)
#
#   scripts/package.sh [--key PRIVATE_KEY_FILE] [publish.py options...]
#
# With --key the package is signed for builds that carry its public key (see
# docs/publishing.md). The base URL is the one the build was configured with.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh aarch64
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j"$(nproc)" --target va-vu va-vu-icon

base_url=$(sed -n 's/^VAVU_UPDATE_BASE_URL:STRING=//p' build/aarch64/CMakeCache.txt)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/aarch64/CMakeCache.txt)
scripts/make-app-folder.sh build/aarch64 dist/app/va-vu

package="va-vu-$version-trimui-aarch64.zip"
tools/publish/publish.py --version "$version" --base-url "$base_url" --app-dir dist/app/va-vu \
    --package-name "$package" --out dist/public "$@"
cp dist/public/"$package" dist/"$package"
echo "package: dist/$package ($(wc -c <dist/"$package") bytes)"

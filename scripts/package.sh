#!/bin/sh
# The release: builds everything for aarch64 and writes
#   dist/va-vu-VERSION-trimui-aarch64.zip  one top folder va-vu/: unzip it into
#                                          Apps/ on the SD card, or serve it as
#                                          the update package (same file)
#   dist/public/                           the update server's files
#                                          (manifest, channel list, package)
#
#   scripts/package.sh [--base-url URL] [publish.py options...]
#
# The base URL defaults to the one the build was configured with.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh aarch64
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j"$(nproc)" --target va-vu va-vu-icon

base_url=$(sed -n 's/^VAVU_UPDATE_BASE_URL:STRING=//p' build/aarch64/CMakeCache.txt)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/aarch64/CMakeCache.txt)
ffmpeg=$(scripts/build-device-deps.sh ffmpeg)
aplay=$(scripts/build-device-deps.sh aplay)
curl=$(scripts/build-device-deps.sh curl)

app=dist/app/va-vu
rm -rf dist/app
mkdir -p "$app/bin"
strip_into() {
    aarch64-linux-gnu-strip -o "$2" "$1"
    chmod 0755 "$2"
}
strip_into build/aarch64/src/main/va-vu "$app/va-vu"
strip_into "$ffmpeg/bin/ffmpeg" "$app/bin/ffmpeg"
strip_into "$aplay/bin/aplay" "$app/bin/aplay"
strip_into "$curl/bin/curl" "$app/bin/curl"
cp launch.sh "$app/launch.sh"
cp bin/* "$app/bin/"
chmod 0755 "$app/launch.sh" "$app/bin/"*
# The icon is drawn by the cross-built tool itself, run through qemu.
qemu-aarch64 build/aarch64/tools/icon/va-vu-icon "$app/icon.png"
cat >"$app/config.json" <<JSON
{
  "label": "VA-VU",
  "icon": "icon.png",
  "launch": "launch.sh",
  "description": "Truyền hình trực tiếp Việt Nam và quốc tế"
}
JSON

package="va-vu-$version-trimui-aarch64.zip"
tools/publish/publish.py --version "$version" --base-url "$base_url" --app-dir "$app" \
    --package-name "$package" --out dist/public "$@"
cp dist/public/"$package" dist/"$package"
echo "package: dist/$package ($(wc -c <dist/"$package") bytes)"

#!/usr/bin/env python3
"""Lays out the files of a VA-VU update server from a build.

    tools/publish/publish.py --version 1.0.1 --base-url https://updates.example.org \
        [--build-dir build/aarch64] [--out public] [--id ID] [--summary TEXT] \
        [--channels assets/channels.json] [--launch-script PATH]
    [--app-dir STAGED_FOLDER] [--package-name NAME.zip]

Writes into OUT (default "public"), ready to copy onto any static HTTPS host
whose root is BASE_URL:

    OUT/ota/va-vu.json          manifest: id, version, downloadUrl, summary
    OUT/channels_tv.json        the channel list the sync downloads
    OUT/va-vu-VERSION.zip       the package; every entry under "va-vu/"

The package holds the program (BUILD_DIR/src/main/va-vu), launch.sh and the
bin/ folder of the source tree (the stream engine). The archive is
reproducible: fixed time stamps, sorted entries, deflate compression.
"""
import argparse
import json
import os
import re
import sys
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREFIX = "va-vu"
MIN_PACKAGE_SIZE = 50_000  # the device refuses smaller downloads
FIXED_TIME = (2020, 1, 1, 0, 0, 0)


def fail(message):
    sys.exit("publish: " + message)


def app_dir_files(app_dir):
    """Every file of a staged app folder, under the package's top folder."""
    files = []
    for root, dirs, names in os.walk(app_dir):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            files.append((PREFIX + "/" + os.path.relpath(path, app_dir), path))
    if not files:
        fail("the app folder " + app_dir + " is empty")
    return files


def package_files(args):
    """(archive name, file on disk) pairs, in archive order."""
    if args.app_dir:
        return app_dir_files(args.app_dir)
    files = [(PREFIX + "/va-vu", os.path.join(args.build_dir, "src", "main", "va-vu"))]
    launch = args.launch_script or os.path.join(SOURCE_DIR, "launch.sh")
    if os.path.exists(launch):
        files.append((PREFIX + "/launch.sh", launch))
    else:
        print("publish: warning: no launch.sh at " + launch + "; the package will not "
              "replace the device's launcher script", file=sys.stderr)
    bin_dir = os.path.join(SOURCE_DIR, "bin")
    for name in sorted(os.listdir(bin_dir)) if os.path.isdir(bin_dir) else []:
        path = os.path.join(bin_dir, name)
        if os.path.isfile(path):
            files.append((PREFIX + "/bin/" + name, path))
    for _, path in files:
        if not os.path.isfile(path):
            fail("missing " + path + " (build first, or pass --build-dir)")
    return files


def add_entry(archive, name, data, executable):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.create_system = 3  # Unix, so unzip keeps the modes below
    mode = 0o40755 if name.endswith("/") else (0o100755 if executable else 0o100644)
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else zipfile.ZIP_DEFLATED
    archive.writestr(info, data)


def write_package(path, files):
    folders = sorted({PREFIX + "/"} | {name.rsplit("/", 1)[0] + "/" for name, _ in files})
    with zipfile.ZipFile(path, "w") as archive:
        for folder in folders:
            add_entry(archive, folder, b"", False)
        for name, source in files:
            with open(source, "rb") as f:
                data = f.read()
            executable = "/bin/" in name or name.endswith(".sh") or name == PREFIX + "/va-vu"
            add_entry(archive, name, data, executable)
    size = os.path.getsize(path)
    if size < MIN_PACKAGE_SIZE:
        os.remove(path)
        fail("the package is only %d bytes; the device refuses anything under %d"
             % (size, MIN_PACKAGE_SIZE))


def check_channels(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        catalog = json.loads(raw)
    except ValueError as error:
        fail(path + " is not JSON: " + str(error))
    if isinstance(catalog, dict):
        for key in ("version", "categories", "channels"):
            if key not in catalog:
                fail(path + " lacks the key " + key)
    return raw


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--version", required=True, help="version of the release, e.g. 1.0.1")
    parser.add_argument("--base-url", required=True,
                        help="the update server as built in (VAVU_UPDATE_BASE_URL)")
    parser.add_argument("--build-dir", default=os.path.join(SOURCE_DIR, "build", "aarch64"))
    parser.add_argument("--out", default="public")
    parser.add_argument("--id", help="release identifier (default: va-vu-VERSION)")
    parser.add_argument("--summary", default="")
    parser.add_argument("--channels", default=os.path.join(SOURCE_DIR, "assets", "channels.json"))
    parser.add_argument("--launch-script", help="launch.sh to ship (default: the source tree's)")
    parser.add_argument("--app-dir",
                        help="a complete staged app folder to package as is "
                             "(replaces --build-dir, --launch-script and the source tree's bin/)")
    parser.add_argument("--package-name", help="file name of the package (default: va-vu-VERSION.zip)")
    args = parser.parse_args()

    if not re.fullmatch(r"v*[0-9]+(\.[0-9]+)*", args.version):
        fail("the version must be dotted numbers, e.g. 1.0.1")
    if not args.base_url.startswith("https://"):
        fail("the base URL must be https://")
    base = args.base_url.rstrip("/")
    package_name = args.package_name or "va-vu-" + args.version + ".zip"
    if "/" in package_name or not package_name.endswith(".zip"):
        fail("the package name must be a plain file name ending in .zip")

    os.makedirs(os.path.join(args.out, "ota"), exist_ok=True)
    write_package(os.path.join(args.out, package_name), package_files(args))
    with open(os.path.join(args.out, "channels_tv.json"), "wb") as f:
        f.write(check_channels(args.channels))
    manifest = {
        "id": args.id or "va-vu-" + args.version,
        "version": args.version,
        "downloadUrl": base + "/" + package_name,
        "summary": args.summary,
    }
    with open(os.path.join(args.out, "ota", "va-vu.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")
    print("publish: wrote " + args.out + " for " + base)


if __name__ == "__main__":
    main()

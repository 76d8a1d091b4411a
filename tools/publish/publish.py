#!/usr/bin/python3
"""Lays out the files of a VA-VU update server from a build, signed.

    tools/publish/publish.py key PRIVATE_KEY_FILE

Makes an Ed25519 key pair: PRIVATE_KEY_FILE (mode 0600; keep it offline,
never in the repository) and PRIVATE_KEY_FILE.pub, whose one line is the
value of the build setting VAVU_UPDATE_PUBLIC_KEY.

    tools/publish/publish.py --version 1.0.1 --base-url https://updates.example.org \
        [--key PRIVATE_KEY_FILE] [--build-dir build/aarch64] [--out public] [--id ID] \
        [--summary TEXT] [--channels assets/channels.json] [--launch-script PATH] \
        [--app-dir STAGED_FOLDER] [--package-name NAME.zip]

Writes into OUT (default "public"), ready to copy onto any static HTTPS host
whose root is BASE_URL:

    OUT/ota/va-vu.json          manifest: id, version, downloadUrl, summary,
                                sha256 and signature of the package
    OUT/channels_tv.json        the channel list the sync downloads
    OUT/va-vu-VERSION.zip       the package; every entry under "va-vu/"

The package holds the program (BUILD_DIR/src/main/va-vu), launch.sh and the
bin/ folder of the source tree (the stream engine). The archive is
reproducible: fixed time stamps, sorted entries, deflate compression.

Runs on the system python3, into which Debian's python3-nacl (libsodium's
Python binding) installs.
"""
import argparse
import base64
import hashlib
import json
import os
import re
import sys
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREFIX = "va-vu"
MIN_PACKAGE_SIZE = 50_000  # the device refuses smaller downloads
FIXED_TIME = (2020, 1, 1, 0, 0, 0)
# First line of a private key file: tells it from the .pub file, whose one
# line is also 32 bytes of base64 and would otherwise sign with a wrong key.
PRIVATE_KEY_HEADER = "VA-VU update signing key (Ed25519 seed, base64). Keep it offline."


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


def nacl_signing():
    try:
        import nacl.signing
    except ImportError:
        fail("signing needs PyNaCl: install the Debian package python3-nacl and run this "
             "script with /usr/bin/python3")
    return nacl.signing


def inside_source_tree(path):
    tree = os.path.realpath(SOURCE_DIR)
    return os.path.commonpath([os.path.realpath(path), tree]) == tree


def make_key(path):
    """Writes a new key pair; never overwrites one (a lost private key means
    no device built with its public key can be updated again)."""
    if inside_source_tree(path):
        fail("refusing to write a private key inside the source tree (" + path + "); "
             "keep it outside the repository, ideally on an offline medium")
    signing = nacl_signing()
    key = signing.SigningKey.generate()
    public = base64.b64encode(bytes(key.verify_key)).decode("ascii")
    try:
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    except FileExistsError:
        fail(path + " already exists; a key pair is never overwritten")
    except OSError as error:
        fail("cannot write " + path + ": " + error.strerror)
    with os.fdopen(fd, "w") as f:
        f.write(PRIVATE_KEY_HEADER + "\n" + base64.b64encode(bytes(key)).decode("ascii") + "\n")
    with open(path + ".pub", "w") as f:
        f.write(public + "\n")
    print("publish: private key " + path + " (keep it offline, never commit it)")
    print("publish: public key " + path + ".pub; build with")
    print("    -DVAVU_UPDATE_PUBLIC_KEY=" + public)


def load_key(path):
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except (OSError, ValueError) as error:
        fail("cannot read the private key " + path + ": " + str(error))
    try:
        seed = base64.b64decode(lines[1], validate=True) if len(lines) == 2 else b""
    except ValueError:
        seed = b""
    if lines[:1] != [PRIVATE_KEY_HEADER] or len(seed) != 32:
        fail(path + " is not a private key made by 'publish.py key'")
    return nacl_signing().SigningKey(seed)


def sign_package(path, key):
    """The manifest's sha256 and signature of the package file's bytes."""
    with open(path, "rb") as f:
        data = f.read()
    signature = key.sign(data).signature
    return {
        "sha256": hashlib.sha256(data).hexdigest(),
        "signature": base64.b64encode(signature).decode("ascii"),
    }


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
    if sys.argv[1:2] == ["key"]:
        if len(sys.argv) != 3 or sys.argv[2].startswith("-"):
            fail("usage: publish.py key PRIVATE_KEY_FILE")
        make_key(sys.argv[2])
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--version", required=True, help="version of the release, e.g. 1.0.1")
    parser.add_argument("--base-url", required=True,
                        help="the update server as built in (VAVU_UPDATE_BASE_URL)")
    parser.add_argument("--key",
                        help="private key file from 'publish.py key'; devices built with "
                        "its public key install only packages signed with it. Without it "
                        "the package is unsigned: fine for a manual install, refused as an "
                        "update by every build that has a public key")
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
    key = load_key(args.key) if args.key else None

    os.makedirs(os.path.join(args.out, "ota"), exist_ok=True)
    package_path = os.path.join(args.out, package_name)
    write_package(package_path, package_files(args))
    with open(os.path.join(args.out, "channels_tv.json"), "wb") as f:
        f.write(check_channels(args.channels))
    manifest = {
        "id": args.id or "va-vu-" + args.version,
        "version": args.version,
        "downloadUrl": base + "/" + package_name,
        "summary": args.summary,
        **(sign_package(package_path, key) if key else {}),
    }
    with open(os.path.join(args.out, "ota", "va-vu.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")
    if key:
        print("publish: wrote " + args.out + " for " + base + ", signed for the public key "
              + base64.b64encode(bytes(key.verify_key)).decode("ascii"))
    else:
        print("publish: wrote " + args.out + " for " + base + ", UNSIGNED (no --key): devices "
              "built with a public key will refuse this package as an update", file=sys.stderr)


if __name__ == "__main__":
    main()

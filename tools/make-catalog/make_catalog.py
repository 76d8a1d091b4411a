#!/usr/bin/env python3
"""Builds assets/channels.json, the default channel catalog compiled into va-vu.

Input is a folder of public iptv-org playlists (see its SOURCES.md):
  - iptv-org_generated_categories_*.m3u give each channel's categories
    (group-title), keyed by tvg-id;
  - iptv-org_iptv_streams/*.m3u and iptv-org_iptv_streams_vn.m3u give the
    current stream URLs, keyed by the same tvg-id.
Vietnamese channels (tvg-id country "vn") go to vtv/htv/local whatever their
category; the world's channels go to music/news/sports/kids by category.

Playlists are read, and the list is written, by `va-vu-catalog import`: this
script only decides which channels the built-in list has, what they are
called and in which order. It hands the importer one curated playlist
(tvg-id, our category as group-title, a description attribute, the display
name, one line per URL) and the importer turns it into the list (ids,
shortName, colour, fallbackUrl) exactly as it does for any curator's
playlists.

Usage: make_catalog.py [PLAYLISTS_DIR] [-o OUTPUT] [--tool VA_VU_CATALOG] [--stats]
The output is a pure function of the input files: same input, same bytes.
Only the Python standard library is used.
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unicodedata
from collections import Counter
from dataclasses import dataclass
from urllib.parse import parse_qsl, urlsplit

VERSION = "2026.09.27"
UPDATED_AT = "2026-09-27T06:52:36Z"
FREQUENCY = "Live Stream"
SHORT_NAME_MAX = 11

# The importer's category tabs, after "all"; channels are sorted in this order.
CATEGORY_ORDER = ["vtv", "htv", "local", "music", "news", "sports", "kids"]

# iptv-org category (group-title entry, lower case) -> our category.
SOURCE_CATEGORIES = {
    "music": "music",
    "news": "news",
    "sports": "sports",
    "science": "sports",
    "documentary": "sports",
    "kids": "kids",
    "animation": "kids",
}
CATEGORY_FILES = [
    "iptv-org_generated_categories_" + name + ".m3u"
    for name in ("music", "news", "sports", "science", "documentary", "kids", "animation")
]
# The guide draws every text with this font and shapes nothing, so names
# must use only characters it has a glyph for.
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
STREAMS_DIR = "iptv-org_iptv_streams"
STREAMS_VN = "iptv-org_iptv_streams_vn.m3u"

# Third-party relays flagged by SOURCES.md: not broadcasters' own hosts.
RELAY_HOSTS = ("dethich.pw", "freem3u.xyz")
# Query parameters that carry access tokens, signatures or someone's notes.
TOKEN_PARAMS = re.compile(
    r"^(token|.*_token|_upt|auth.*|key|apikey|api_key|sig|sign|signature|hdnts|"
    r"hdnea|wmsauthsign|md5|st|e|expires|exp|hash|jwt|.*session.*|sid|uid|"
    r"userid|user|admin|password|pass|note|deviceid|requesttime|time)$",
    re.IGNORECASE,
)
LONG_HEX = re.compile(r"^[0-9a-fA-F]{16,}$")
JWT = re.compile(r"^eyJ[A-Za-z0-9_-]+\.")
NAME_LABEL = re.compile(r"\s*(\(\d+[pi]\)|\[[^\]]*\])\s*$")

# Vietnamese names of the countries in tvg-ids ("Name.fr@SD" -> "fr").
COUNTRIES = {
    "ad": "Andorra", "ae": "UAE", "af": "Afghanistan", "ag": "Antigua và Barbuda",
    "al": "Albania", "am": "Armenia", "ao": "Angola", "ar": "Argentina",
    "at": "Áo", "au": "Úc", "aw": "Aruba", "az": "Azerbaijan",
    "ba": "Bosnia và Herzegovina", "bb": "Barbados", "bd": "Bangladesh",
    "be": "Bỉ", "bf": "Burkina Faso", "bg": "Bulgaria", "bh": "Bahrain",
    "bj": "Bénin", "bn": "Brunei", "bo": "Bolivia", "bq": "Caribe Hà Lan",
    "br": "Brazil", "bs": "Bahamas", "by": "Belarus", "bz": "Belize",
    "ca": "Canada", "cd": "CHDC Congo", "cg": "Congo", "ch": "Thụy Sĩ",
    "ci": "Bờ Biển Ngà", "cl": "Chile", "cm": "Cameroon", "cn": "Trung Quốc",
    "co": "Colombia", "cr": "Costa Rica", "cu": "Cuba", "cv": "Cabo Verde",
    "cw": "Curaçao", "cy": "Síp", "cz": "Séc", "de": "Đức", "dk": "Đan Mạch",
    "do": "Cộng hòa Dominica", "dz": "Algérie", "ec": "Ecuador",
    "ee": "Estonia", "eg": "Ai Cập", "eh": "Tây Sahara", "er": "Eritrea",
    "es": "Tây Ban Nha", "et": "Ethiopia", "fi": "Phần Lan", "fo": "Quần đảo Faroe",
    "fr": "Pháp", "ge": "Gruzia", "gf": "Guyane thuộc Pháp", "gh": "Ghana",
    "gm": "Gambia", "gn": "Guinée", "gp": "Guadeloupe", "gq": "Guinea Xích Đạo",
    "gr": "Hy Lạp", "gt": "Guatemala", "gu": "Guam", "gy": "Guyana",
    "hk": "Hồng Kông", "hn": "Honduras", "hr": "Croatia", "ht": "Haiti",
    "hu": "Hungary", "id": "Indonesia", "ie": "Ireland", "il": "Israel",
    "in": "Ấn Độ", "iq": "Iraq", "ir": "Iran", "is": "Iceland", "it": "Ý",
    "jm": "Jamaica", "jo": "Jordan", "jp": "Nhật Bản", "ke": "Kenya",
    "kg": "Kyrgyzstan", "kh": "Campuchia", "kn": "Saint Kitts và Nevis",
    "kp": "Triều Tiên", "kr": "Hàn Quốc", "kw": "Kuwait", "kz": "Kazakhstan",
    "la": "Lào", "lb": "Liban", "lc": "Saint Lucia", "lk": "Sri Lanka",
    "lt": "Litva", "lu": "Luxembourg", "lv": "Latvia", "ly": "Libya",
    "ma": "Maroc", "mc": "Monaco", "md": "Moldova", "me": "Montenegro",
    "mk": "Bắc Macedonia", "ml": "Mali", "mm": "Myanmar", "mn": "Mông Cổ",
    "mo": "Ma Cao", "mq": "Martinique", "mt": "Malta", "mv": "Maldives",
    "mx": "Mexico", "my": "Malaysia", "mz": "Mozambique", "na": "Namibia",
    "ne": "Niger", "ng": "Nigeria", "ni": "Nicaragua", "nl": "Hà Lan",
    "no": "Na Uy", "np": "Nepal", "nz": "New Zealand", "om": "Oman",
    "pa": "Panama", "pe": "Peru", "pf": "Polynésie thuộc Pháp",
    "pg": "Papua New Guinea", "ph": "Philippines", "pk": "Pakistan",
    "pl": "Ba Lan", "pr": "Puerto Rico", "ps": "Palestine", "pt": "Bồ Đào Nha",
    "py": "Paraguay", "qa": "Qatar", "ro": "Romania", "rs": "Serbia",
    "ru": "Nga", "rw": "Rwanda", "sa": "Ả Rập Xê Út", "sd": "Sudan",
    "se": "Thụy Điển", "sg": "Singapore", "si": "Slovenia", "sk": "Slovakia",
    "sl": "Sierra Leone", "sm": "San Marino", "sn": "Sénégal", "so": "Somalia",
    "sr": "Suriname", "sv": "El Salvador", "sx": "Sint Maarten", "sy": "Syria",
    "td": "Tchad", "tg": "Togo", "th": "Thái Lan", "tj": "Tajikistan",
    "tm": "Turkmenistan", "tn": "Tunisia", "tr": "Thổ Nhĩ Kỳ",
    "tt": "Trinidad và Tobago", "tw": "Đài Loan", "tz": "Tanzania",
    "ua": "Ukraina", "ug": "Uganda", "uk": "Anh", "us": "Mỹ", "uy": "Uruguay",
    "uz": "Uzbekistan", "va": "Vatican", "vc": "Saint Vincent và Grenadines",
    "ve": "Venezuela", "vg": "Quần đảo Virgin thuộc Anh", "vn": "Việt Nam",
    "ws": "Samoa", "xk": "Kosovo", "ye": "Yemen", "za": "Nam Phi",
    "zw": "Zimbabwe",
}

# What kind of channel, by the iptv-org category it was classified from.
KIND = {
    "music": "âm nhạc",
    "news": "tin tức",
    "sports": "thể thao",
    "science": "khoa học",
    "documentary": "tài liệu",
    "kids": "thiếu nhi",
    "animation": "hoạt hình",
}


@dataclass
class Entry:
    """One #EXTINF entry of a playlist."""

    tvg_id: str
    name: str
    attrs: dict
    url: str
    problem: str = ""  # why the importer left it out ("" when usable)


class Playlists:
    """Every entry of the playlists as `va-vu-catalog import --entries` reads
    them (usable or left out), by file."""

    def __init__(self, tool, paths):
        result = subprocess.run([tool, "import", "--entries", *paths], check=True,
                                capture_output=True, encoding="utf-8")
        self.by_file = {path: [] for path in paths}
        for e in json.loads(result.stdout)["entries"]:
            self.by_file[e["file"]].append(
                Entry(e["tvgId"], e["title"], {"group-title": e["groupTitle"]}, e["url"],
                      e["problem"]))

    def entries(self, path):
        return self.by_file[path]


def clean_name(title):
    """Display name: NFC, labels like '(720p)' and '[Geo-blocked]' removed."""
    name = unicodedata.normalize("NFC", title)
    while True:
        stripped = NAME_LABEL.sub("", name)
        if stripped == name:
            break
        name = stripped
    return " ".join(name.split())


def font_coverage(path):
    """Code points mapped by the font's Unicode cmap subtables (formats 4, 12)."""
    with open(path, "rb") as f:
        data = f.read()
    num_tables = struct.unpack_from(">H", data, 4)[0]
    tables = {data[12 + 16 * i:16 + 16 * i]: struct.unpack_from(">I", data, 20 + 16 * i)[0]
              for i in range(num_tables)}
    cmap = tables[b"cmap"]
    covered = set()
    for i in range(struct.unpack_from(">H", data, cmap + 2)[0]):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        if (platform, encoding) in ((3, 1), (3, 10), (0, 3), (0, 4)):
            covered |= cmap_subtable(data, cmap + offset)
    return covered


def cmap_subtable(data, at):
    fmt = struct.unpack_from(">H", data, at)[0]
    covered = set()
    if fmt == 4:
        segments = struct.unpack_from(">H", data, at + 6)[0] // 2
        ends = struct.unpack_from(">%dH" % segments, data, at + 14)
        starts = struct.unpack_from(">%dH" % segments, data, at + 16 + 2 * segments)
        for start, end in zip(starts, ends):
            covered.update(range(start, end + 1))
    elif fmt == 12:
        for g in range(struct.unpack_from(">I", data, at + 12)[0]):
            start, end, _ = struct.unpack_from(">III", data, at + 16 + 12 * g)
            covered.update(range(start, end + 1))
    covered.discard(0xFFFF)
    return covered


def drawable_name(name, tvg_id, covered):
    """The name without characters the font cannot draw: groups such as
    '(華視新聞資訊)' go whole; a name with nothing drawable left is spelled
    from the tvg-id ('PhoenixInfoNewsChannel.cn' -> 'Phoenix Info News Channel')."""
    if all(ord(c) in covered for c in name):
        return name
    name = re.sub(r"\s*[(\[][^)\]]*[)\]]",
                  lambda m: m.group(0) if all(ord(c) in covered for c in m.group(0)) else "", name)
    name = " ".join("".join(c for c in name if ord(c) in covered).split()).strip(" -/.,:")
    if any(c.isalnum() for c in name):
        return name
    base = tvg_id.split("@", 1)[0].rsplit(".", 1)[0]
    return " ".join(re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|\d+", base)) or base


def country_of(tvg_id):
    """'VTV1.vn@HD' -> 'vn'; '' when the id has no country part."""
    base = tvg_id.split("@", 1)[0]
    return base.rsplit(".", 1)[1].lower() if "." in base else ""


def drop_reason(entry):
    """Why a stream entry cannot go into the default catalog, or None."""
    if not entry.tvg_id:
        return "no tvg-id (cannot be joined with a category)"
    parts = urlsplit(entry.url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        return "not http(s)"
    if not parts.path.lower().endswith(".m3u8"):
        return "not HLS (.m3u8)"
    if entry.problem.startswith("needs"):
        return "needs request headers"
    if entry.problem:
        return entry.problem
    host = parts.hostname.lower()
    if any(host == h or host.endswith("." + h) for h in RELAY_HOSTS):
        return "third-party relay host"
    if has_token(parts):
        return "access token or note in URL"
    if parts.username or parts.password:
        return "access token or note in URL"
    return None


def has_token(parts):
    for name, value in parse_qsl(parts.query, keep_blank_values=True):
        if TOKEN_PARAMS.match(name) or LONG_HEX.match(value) or JWT.match(value):
            return True
    return False


def category_files(folder):
    return [os.path.join(folder, name) for name in CATEGORY_FILES]


def load_categories(folder, playlists):
    """tvg-id -> (our category, iptv-org category), first usable group-title
    entry wins; files are read in a fixed order."""
    result = {}
    for path in category_files(folder):
        for entry in playlists.entries(path):
            if entry.tvg_id and entry.tvg_id not in result:
                source = first_source_category(entry.attrs.get("group-title", ""))
                if source:
                    result[entry.tvg_id] = (SOURCE_CATEGORIES[source], source)
    return result


def first_source_category(group_title):
    for part in group_title.split(";"):
        if part.strip().lower() in SOURCE_CATEGORIES:
            return part.strip().lower()
    return None


def stream_files(folder):
    sub = os.path.join(folder, STREAMS_DIR)
    files = [os.path.join(folder, STREAMS_VN)]
    files += [os.path.join(sub, n) for n in sorted(os.listdir(sub)) if n.endswith(".m3u")]
    return files


def collect_streams(folder, playlists, drops):
    """tvg-id -> list of acceptable entries (distinct URLs, file order)."""
    by_id, seen_urls = {}, set()
    for path in stream_files(folder):
        for entry in playlists.entries(path):
            reason = drop_reason(entry)
            if reason is None and entry.url in seen_urls:
                reason = "duplicate URL"
            if reason:
                drops[reason] += 1
                continue
            seen_urls.add(entry.url)
            by_id.setdefault(entry.tvg_id, []).append(entry)
    return by_id


def rank(entry):
    """Entries without caveats first: a geo-blocked or part-time stream is
    only the primary URL when nothing better exists."""
    return ("[Geo-blocked]" in entry.name) + ("[Not 24/7]" in entry.name)


def merge_feeds(streams, categories):
    """Groups classified tvg-ids into channels. Feeds of one channel
    ('VTV10.vn@SD', 'VTV10.vn@HD') that show the same name become one
    channel whose further URLs serve as fallbacks; the first feed seen names
    it and decides its category."""
    groups, order = {}, []
    for tvg_id, entries in streams.items():
        kind = classify(tvg_id, categories)
        if kind is None:
            continue
        entries = sorted(entries, key=rank)
        key = (tvg_id.split("@", 1)[0].lower(), clean_name(entries[0].name))
        if key not in groups:
            groups[key] = (tvg_id, kind, [])
            order.append(key)
        groups[key][2].extend(entries)
    return [groups[key] for key in order]


def vietnamese_category(tvg_id):
    base = tvg_id.split("@", 1)[0].split(".", 1)[0].upper()
    if re.match(r"^VTV\d", base):
        return "vtv"
    if base.startswith("HTV"):
        return "htv"
    return "local"


def classify(tvg_id, categories):
    """(our category, iptv-org category or None), or None when unclassified."""
    if country_of(tvg_id) == "vn":
        return vietnamese_category(tvg_id), categories.get(tvg_id, (None, None))[1]
    return categories.get(tvg_id)


def description(category, source, country):
    if category == "vtv":
        return "Kênh truyền hình quốc gia của Đài Truyền hình Việt Nam"
    if category == "htv":
        return "Kênh của Đài Truyền hình Thành phố Hồ Chí Minh"
    if category == "local":
        kind = KIND.get(source)
        return "Kênh " + kind + " Việt Nam" if kind else "Kênh truyền hình trong nước"
    text = "Kênh " + KIND[source] + (" quốc tế" if category == "news" else "")
    place = COUNTRIES.get(country)
    return text + " từ " + place if place else text


@dataclass
class Choice:
    """One channel of the built-in list as this script decides it."""

    tvg_id: str
    name: str
    category: str
    description: str
    urls: list


def make_choice(tvg_id, entries, category, source, covered):
    name = drawable_name(clean_name(entries[0].name) or tvg_id, tvg_id, covered)
    return Choice(tvg_id, name, category, description(category, source, country_of(tvg_id)),
                  [e.url for e in entries[:2]])


def sort_key(choice):
    """Category order, then natural order of the accent-free name."""
    plain = unicodedata.normalize("NFKD", choice.name.casefold())
    plain = "".join(c for c in plain if not unicodedata.combining(c)).replace("đ", "d")
    natural = [(0, int(t), "") if t.isdigit() else (1, 0, t) for t in re.findall(r"\d+|\D+", plain)]
    return (CATEGORY_ORDER.index(choice.category), natural, choice.name, choice.tvg_id.lower())


def curated_playlist(choices):
    """The chosen channels as the playlist the importer turns into the list:
    one entry per URL, the second URL of a channel becoming its fallback."""
    lines = ["#EXTM3U"]
    for c in choices:
        for text in (c.tvg_id, c.description):
            assert '"' not in text and "\n" not in text, c
        assert "\n" not in c.name, c
        for url in c.urls:
            lines.append('#EXTINF:-1 tvg-id="%s" group-title="%s" description="%s",%s'
                         % (c.tvg_id, c.category, c.description, c.name))
            lines.append(url)
    return "\n".join(lines) + "\n"


def build(folder, tool, covered):
    drops = Counter()
    playlists = Playlists(tool, category_files(folder) + stream_files(folder))
    categories = load_categories(folder, playlists)
    streams = collect_streams(folder, playlists, drops)
    for tvg_id, entries in streams.items():
        if classify(tvg_id, categories) is None:
            drops["not in a wanted category"] += len(entries)
    choices = [make_choice(tvg_id, entries, kind[0], kind[1], covered)
               for tvg_id, kind, entries in merge_feeds(streams, categories)]
    choices.sort(key=sort_key)
    with tempfile.TemporaryDirectory() as work:
        playlist = os.path.join(work, "built-in.m3u")
        with open(playlist, "w", encoding="utf-8", newline="\n") as f:
            f.write(curated_playlist(choices))
        result = subprocess.run([tool, "import", playlist, "--version", VERSION,
                                 "--updated-at", UPDATED_AT], check=True,
                                capture_output=True, encoding="utf-8")
    text = result.stdout
    assert len(json.loads(text)["channels"]) == len(choices), result.stderr
    return text, drops


def render(catalog):
    return json.dumps(catalog, ensure_ascii=False, indent=2) + "\n"


def validate(text, covered):
    """Re-reads the output and checks every rule the catalog must follow."""
    catalog = json.loads(text)
    assert list(catalog) == ["version", "updatedAt", "categories", "channels"]
    assert catalog["version"] == VERSION and catalog["updatedAt"] == UPDATED_AT
    assert [c["id"] for c in catalog["categories"]] == ["all"] + CATEGORY_ORDER
    keys = ["id", "name", "shortName", "frequency", "category", "color",
            "streamUrl", "fallbackUrl", "description"]
    ids = Counter()
    for ch in catalog["channels"]:
        assert list(ch) == keys, ch
        assert all(isinstance(ch[k], str) for k in keys), ch
        assert ch["id"] and ch["name"] and ch["description"], ch
        assert ch["id"] == ch["id"].lower(), ch
        assert "\n" not in ch["description"] and "\r" not in "".join(ch.values()), ch
        assert ch["frequency"] == FREQUENCY, ch
        assert all(ord(c) in covered for k in ("name", "shortName", "description")
                   for c in ch[k]), ch
        assert 0 < len(ch["shortName"]) <= SHORT_NAME_MAX, ch
        assert ch["category"] in CATEGORY_ORDER, ch
        assert re.fullmatch(r"[0-9A-F]{6}", ch["color"]), ch
        for key in ("streamUrl", "fallbackUrl"):
            assert drop_reason(Entry(ch["id"], "", {}, ch[key])) is None, ch
        ids[ch["id"]] += 1
    assert max(ids.values(), default=1) == 1, "duplicate ids"
    assert 1500 <= len(catalog["channels"]) <= 2000, len(catalog["channels"])
    assert text == render(catalog), "output is not in canonical form"
    return catalog


REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def default_playlists():
    return os.path.join(REPO_ROOT, "..", "shared", "data", "playlists")


def default_output():
    return os.path.join(REPO_ROOT, "assets", "channels.json")


def default_tool():
    """The importer of the release build, else of the test build, else PATH's."""
    for preset in ("release", "test"):
        path = os.path.join(REPO_ROOT, "build", preset, "tools", "catalog-check", "va-vu-catalog")
        if os.access(path, os.X_OK):
            return path
    return shutil.which("va-vu-catalog") or "va-vu-catalog"


def print_stats(catalog, drops):
    counts = Counter(ch["category"] for ch in catalog["channels"])
    for cid in CATEGORY_ORDER:
        print("%-8s %5d" % (cid, counts[cid]))
    print("%-8s %5d" % ("total", len(catalog["channels"])))
    print("with a second URL: %d" % sum(c["fallbackUrl"] != c["streamUrl"] for c in catalog["channels"]))
    print("dropped stream entries:")
    for reason, count in sorted(drops.items(), key=lambda kv: (-kv[1], kv[0])):
        print("  %5d  %s" % (count, reason))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("playlists", nargs="?", default=default_playlists(),
                        help="playlists folder (default: ../shared/data/playlists)")
    parser.add_argument("-o", "--output", default=default_output(),
                        help="output file (default: assets/channels.json)")
    parser.add_argument("--tool", default=default_tool(),
                        help="va-vu-catalog to read and write with (default: the build's)")
    parser.add_argument("--font", default=FONT, help="font the guide draws with (default: %(default)s)")
    parser.add_argument("--stats", action="store_true", help="print counts per category and drops")
    args = parser.parse_args(argv)
    try:
        covered = font_coverage(args.font)
        text, drops = build(args.playlists, args.tool, covered)
    except OSError as error:
        sys.exit("make_catalog: " + str(error))
    except subprocess.CalledProcessError as error:
        sys.exit("make_catalog: %s failed:\n%s" % (" ".join(error.cmd[:2]), error.stderr))
    catalog = validate(text, covered)
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    if args.stats:
        print_stats(catalog, drops)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

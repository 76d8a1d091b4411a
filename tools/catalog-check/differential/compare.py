#!/usr/bin/env python3
"""Differential check of the catalog JSON reader against serde_json.

The record formats were first defined with serde_json; our reader must accept
and reject exactly the same texts with the same messages. This script feeds
the same inputs to both and prints every difference.

Build the reference once (offline, from Debian's librust-serde-json-dev and
librust-serde-derive-dev):
    cargo build --release --manifest-path tools/catalog-check/differential/Cargo.toml
and the driver: cmake --build <build> --target catalog-json-driver. Then:
    compare.py REFERENCE DRIVER [--cases N] [--seed S] [--corpus DIR...]

Known difference: more than 32 unpaired \\uD800..\\uDBFF escapes or
out-of-range numbers inside skipped values (each costs our reader one more
pass) are rejected; serde accepts them.
"""
import argparse
import os, random, struct, subprocess, sys

REFERENCE = DRIVER = None
def pack(cases): return b"".join(struct.pack("<I", len(c)) + c for c in cases)
def run(cmd, kind, cases):
    return subprocess.run([cmd, kind], input=pack(cases), capture_output=True).stdout.decode("utf-8", "replace").splitlines()
def compare(kind, cases, show=20):
    a = run(REFERENCE, kind, cases)
    b = run(DRIVER, kind, cases)
    assert len(a) == len(cases), (len(a), len(cases))
    assert len(b) == len(cases), ("driver crashed?", len(b), len(cases))
    bad = 0
    for c, x, y in zip(cases, a, b):
        if x != y:
            bad += 1
            if bad <= show: print(repr(c[:200]), "\n  serde:", x, "\n  ours: ", y)
    print(kind, "cases", len(cases), "mismatches", bad)
SEED_CAT = rb'''{"version":"1","updatedAt":"x","categories":[{"id":"all","name":"T","nameEn":"A"},["news","Tin"]],
 "channels":[{"id":"a1","name":"A\u00e91","shortName":"A","frequency":"Live","category":"news","color":"EF4444","streamUrl":"http://a/x.m3u8","fallbackUrl":"http://b","description":"d\n\"q\""},
  ["b2","B",  "", "", "news", "123456", "u"], {"extra":[1,{"k":[true,false,null,-1.5e3]}],"id":"c","name":"n","category":"x","streamUrl":"s"}]}'''
SEED_STATE = rb'''{"station_id":"vtv1 hd","station_name":"VTV1 HD","stream_url":"http://x","frequency":"Live Stream","pid":1234,"started_at":1700000000, "x": [0.5]}'''
SEED_FAV = rb'''[ "a", "b\u0041\ud83d\ude00", "c" ]'''
ALPHA = b'{}[]:,"\\ \n\t0123456789-+.eEtrufalsn/u\x00\x01\xff\xc3\xa9dD8'
def mutate(s, rnd):
    s = bytearray(s)
    for _ in range(rnd.randint(1, 3)):
        op = rnd.randint(0, 4)
        if not s: s += b"{"; continue
        p = rnd.randrange(len(s) + 1)
        if op == 0 and p < len(s): del s[p]
        elif op == 1: s[p:p] = bytes([rnd.choice(ALPHA)])
        elif op == 2: s = s[:p]
        elif op == 3 and p < len(s): s[p] = rnd.choice(ALPHA)
        else:
            q = rnd.randrange(len(s)+1); a, b = min(p,q), max(p,q)
            r = rnd.randrange(len(s)+1); s[r:r] = s[a:b]
    return bytes(s)

def targeted():
    nums = [b"0", b"-0", b"1", b"-1", b"4294967295", b"4294967296", b"18446744073709551615", b"18446744073709551616",
            b"-9223372036854775808", b"-9223372036854775809", b"1.5", b"1e5", b"1E-5", b"-1.0", b"0.1", b"12E34", b"1e308", b"1e309",
            b"1e400", b"0e400", b"1e-400", b"123456789012345678901234567890", b"1.23456789012345678901234", b"1e2147483648", b"0.0000001",
            b"01", b"-", b"1.", b"1e", b"1e+", b"-a", b"1.e5", b"\"5\"", b"true", b"null", b"[]", b"{}", b"9"*400, b"1" + b"0"*310 + b".5"]
    st = []
    for n in nums:
        st.append(b'{"station_id":"a","station_name":"b","stream_url":"c","frequency":"d","pid":' + n + b',"started_at":' + n + b'}')
        st.append(b'{"x":' + n + b',"station_id":"a","station_name":"b","stream_url":"c","frequency":"d","pid":1,"started_at":2}')
        st.append(b'{"x":' + n)
        st.append(b'[' + n + b']')
    compare("state", st)
    cat = [b"", b" ", b"\n\n  ", b"{", b"[", b"[]", b'["1"]', b'["1",""]', b'["1","",[]]', b'["1","",[],[]]', b'["1","",[],[],1]',
           b'["1","",[],[],]', b'["1","",[],[] ,', b'["1","",[],[] x', b'{"version":"1","categories":[],"channels":[]}',
           b'{"version":"1","categories":[],"channels":[["a"]]}', b'{"version":"1","categories":[],"channels":[["a","b","c","d","e"]]}',
           b'{"version":"1","categories":[],"channels":[["a","b","c","d","e","f","g","h","i","j"]]}',
           b'{"version":"1","categories":[],"channels":[{"id":"a","name":"b","category":"c","streamUrl":"d","color":123}]}',
           b'{"version":"1","categories":[],"channels":[{"id":"a","name":"b","category":"c","streamUrl":"d","color":null}]}',
           b'{"version":"1","categories":[],"channels":[{"id":"a","name":"b","category":"c"}]}',
           b'{"x":' + b"[" * 1000 + b"]" * 1000 + b',"version":"1","categories":[],"channels":[]}',
           b'{"x":' + b"[" * 100000, b"[" * 100000, b'{"x":' + b'{"a":' * 1000 + b"1" + b"}" * 1000 + b',"version":"1","categories":[],"channels":[]}',
           b'{"version":"\\ud800"}', b'{"version":"\\udc00"}', b'{"version":"\\ud800\\u0041"}', b'{"version":"\\ud800x"}', b'{"version":"\\ud800\\x"}',
           b'{"version":"\\ud800\\udc00","categories":[],"channels":[]}', b'{"version":"\\ud8', b'{"version":"\\ud800\\ud', b'{"version":"\\uZZZZ"}',
           b'{"x":"\\udc00","version":"1","categories":[],"channels":[]}', b'{"x":"\\ud800","version":"1","categories":[],"channels":[]}',
           b'{"x":{"\\ud800":["\\ud800\\ud800"]},"version":"1","categories":[],"channels":[]}', b'{"x":"\\ud800\\x"}', b'{"\\ud800":1}', b'{"version":"\xc3\xa9\xff"}', b'{"x":"\xff","version":"1","categories":[],"channels":[]}',
           b'{"\xff":1}', b'{"version":"1"}\x00', b'\x00', b'{"version":"a\x00b"}', b'{"version" \x00}', b'{"version":"1",}', b'{"version":"1",',
           b'{"x":[1,],"version":"1"}', b'{"x":{"a":1,},"version":"1"}', b'{"x":{"a":1,', b'{"x":[1,', b'{"x":[', b'{"x":{', b'{"x":{"a"', b'{"x":tr', b'{"x":nul',
           b'{"version":tr', b'{"version":nulx', b'{"version":"1","version":"2"}', b'{"version":"1","version"  \n  :"2"}', b'{"version":"1","version"',
           b'{"categories":{}}', b'{"categories":"x"}', b'{"categories":[1]}', b'{"categories":[{"id":1}]}', b'{"channels":[{}]}', b'\n\n {"a":1} x',
           b'{"version":"1","categories":[],"channels":[]} \n ', b'{"version":"1","categories":[],"channels":[]}}', b'{"a":"\t"}', b'{"version":"\t"}',
           b'{"version":5e3}', b'{"version":-5}', b'{"version":"a\\"b\\\\c\\n\\u0001"}', b'"x"', b'1', b'null', b'{"x":1e400,"version":"1"}']
    compare("catalog", cat)
    fav = [b"[]", b"[ ]", b'["a","a"]', b'{"a":1}', b'["a",1]', b'["a",null]', b'[', b'["a",', b'["a",]', b'["a"] x', b'"a"', b'', b'[["a"]]']
    compare("fav", fav)

def main():
    global REFERENCE, DRIVER
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("driver")
    parser.add_argument("--cases", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--corpus", nargs="*", default=[])
    args = parser.parse_args()
    REFERENCE, DRIVER = args.reference, args.driver
    rnd = random.Random(args.seed)
    for kind, seed in (("catalog", SEED_CAT), ("state", SEED_STATE), ("fav", SEED_FAV)):
        compare(kind, [seed] + [mutate(seed, rnd) for _ in range(args.cases)])
    targeted()
    inputs = []
    for directory in args.corpus:
        for name in sorted(os.listdir(directory)):
            with open(os.path.join(directory, name), "rb") as f:
                inputs.append(f.read())
    if inputs:
        for kind in ("catalog", "state", "fav"):
            compare(kind, inputs)

if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Wall time and peak memory of `va-vu-catalog probe` and `import`.

  probe   2,000 channels served by a local HTTP server (a media playlist and a
          segment each), spread over 50 host names (h0.localhost ...
          h49.localhost, which libcurl resolves to 127.0.0.1 itself) and, for
          comparison, all on one host; default limits;
  import  every playlist of the public playlists folder.

Each is run RUNS times; the median wall time and the largest peak resident
set size are printed. Usage:
  catalog_tools_bench.py VA_VU_CATALOG [PLAYLISTS_DIR] [--runs N]
The tool is best a release build (build/release/tools/catalog-check/).
"""

import argparse
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CHANNELS = 2000
HOSTS = 50
SEGMENT = b"\x47" + bytes(187)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go out in two writes

    def do_GET(self):
        if self.path.startswith("/c/"):
            n = self.path[3:].split(".", 1)[0]
            body = ("#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\n/seg/%s.ts\n" % n).encode()
        else:
            body = SEGMENT
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def measured(argv):
    """(wall seconds, peak RSS in MiB, exit status) of one run."""
    start = time.monotonic()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return time.monotonic() - start, usage.ru_maxrss / 1024, child.returncode


def report(label, argv, runs):
    results = [measured(argv) for _ in range(runs)]
    walls = [r[0] for r in results]
    print("%-34s median %6.2f s  (min %.2f, max %.2f)  peak RSS %5.1f MiB  exit %s"
          % (label, statistics.median(walls), min(walls), max(walls),
             max(r[1] for r in results), sorted({r[2] for r in results})))
    sys.stdout.flush()


def channel_list(port, hosts):
    channels = [{"id": "c%d" % n, "name": "C %d" % n, "category": "news",
                 "streamUrl": "http://h%d.localhost:%d/c/%d.m3u8" % (n % hosts, port, n)}
                for n in range(CHANNELS)]
    if hosts == 1:
        for c in channels:
            c["streamUrl"] = c["streamUrl"].replace("h0.localhost", "127.0.0.1")
    for c in channels:
        c["fallbackUrl"] = c["streamUrl"]
    return {"version": "bench", "categories": [{"id": "news", "name": "Tin"}],
            "channels": channels}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("tool")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("playlists", nargs="?",
                        default=os.path.join(here, "..", "..", "..", "shared", "data", "playlists"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    http.server.ThreadingHTTPServer.daemon_threads = True
    http.server.ThreadingHTTPServer.request_queue_size = 256
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    with tempfile.TemporaryDirectory() as work:
        for hosts in (HOSTS, 1):
            path = os.path.join(work, "list-%d.json" % hosts)
            with open(path, "w") as f:
                json.dump(channel_list(port, hosts), f)
            report("probe %d channels, %d host%s" % (CHANNELS, hosts, "s" if hosts > 1 else ""),
                   [args.tool, "probe", path], args.runs)
        if os.path.isdir(args.playlists):
            files = sorted(os.path.join(root, name)
                           for root, _, names in os.walk(args.playlists)
                           for name in names if name.endswith(".m3u"))
            report("import %d playlists" % len(files),
                   [args.tool, "import", *files, "-o", os.path.join(work, "all.json")], args.runs)
        else:
            print("import: no playlists at %s, skipped" % args.playlists)
    server.shutdown()


if __name__ == "__main__":
    main()

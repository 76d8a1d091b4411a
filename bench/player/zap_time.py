#!/usr/bin/env python3
"""Zap time: start to first decoded frame on a local live HLS stream.

Our engine (bin/play_stream.sh), ffplay and mpv, side by side in one run,
taking turns, on a live stream generated here (1280x720 H.264 25 fps + AAC,
2 s segments, a sliding window of 5) and served over HTTP from 127.0.0.1,
first directly, then with 50 ms added before every answer. Usage:

    bench/player/zap_time.py [--runs 9] [--engine bin/play_stream.sh] [--before OLD]

With --before, an older copy of the engine script takes its turn as well.

Runs inside the test sandbox (private /tmp), because the engine writes its
fixed files there. First frame, as each player reports it:
  * our engine: "/tmp/qm_tv_playing" exists (the engine's own signal to the
    program; framebuffer redirected to a file, PCM to /dev/null);
  * ffplay: the first frame line of a `showinfo` filter (SDL dummy drivers);
  * mpv: "first video frame after restart shown" (-v, null outputs).
Also prints the decoder's peak resident memory after 10 s of playing.
"""
import http.server
import os
import select
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
SANDBOX = os.path.join(ROOT, "tests", "support", "sandbox.sh")
MARKER = "/tmp/qm_tv_playing"
TIMEOUT = 20.0


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # players that are killed mid-answer


def make_handler(root, delay):
    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"  # persistent connections when asked for

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def do_GET(self):
            time.sleep(delay)
            super().do_GET()

        def end_headers(self):
            self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def log_message(self, *args):
            pass

    return Handler


def start_live_stream(folder):
    return subprocess.Popen(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-re",
         "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
         "-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-b:v", "2M",
         "-c:a", "aac", "-f", "hls", "-hls_time", "2", "-hls_list_size", "5",
         "-hls_flags", "delete_segments", os.path.join(folder, "live.m3u8")],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fake_panel(folder):
    sysfs = os.path.join(folder, "sysfs")
    os.mkdir(sysfs)
    for name, value in {"modes": "U:1280x720p-60", "bits_per_pixel": "32",
                        "stride": "5120"}.items():
        with open(os.path.join(sysfs, name), "w") as f:
            f.write(value + "\n")
    return sysfs


def wait_line(proc, needle, started):
    buffer = b""
    while time.monotonic() - started < TIMEOUT:
        ready, _, _ = select.select([proc.stdout], [], [], 0.01)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            buffer += chunk
            if needle in buffer:
                return time.monotonic()
            buffer = buffer[-4096:]
    return None


def stop(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


ENGINE_BUDGET_MB = 160  # the decoder while playing 720p, on a 1 GB device


def peak_rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def engine_memory(engine, url, work, seconds=10):
    """Peak resident memory of the decoder after `seconds` of playing."""
    env = dict(os.environ, VAVU_ENGINE_FB_DEVICE=os.path.join(work, "fb"),
               VAVU_ENGINE_FB_SYSFS=os.path.join(work, "sysfs"),
               VAVU_ENGINE_AUDIO_SINK="/dev/null")
    proc = subprocess.Popen(["sh", engine, url, ""], env=env, cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    time.sleep(seconds)
    peak = 0
    try:
        with open("/tmp/qm_tv_stream.pid") as f:
            peak = peak_rss_kb(int(f.read().strip()))
    except (OSError, ValueError):
        pass
    stop(proc)
    return peak


def run_engine(engine, url, work):
    if os.path.exists(MARKER):
        os.remove(MARKER)
    env = dict(os.environ, VAVU_ENGINE_FB_DEVICE=os.path.join(work, "fb"),
               VAVU_ENGINE_FB_SYSFS=os.path.join(work, "sysfs"),
               VAVU_ENGINE_AUDIO_SINK="/dev/null")
    started = time.monotonic()
    proc = subprocess.Popen(["sh", engine, url, ""], env=env, cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    seen = None
    while time.monotonic() - started < TIMEOUT and proc.poll() is None:
        if os.path.exists(MARKER):
            seen = time.monotonic()
            break
        time.sleep(0.002)
    stop(proc)
    return None if seen is None else seen - started


def run_reporting(command, needle, env=None):
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            start_new_session=True)
    seen = wait_line(proc, needle, started)
    stop(proc)
    return None if seen is None else seen - started


def run_ffplay(url, _work):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    return run_reporting(["ffplay", "-hide_banner", "-vf", "showinfo", url],
                         b"] n:   0 ", env)


def run_mpv(url, _work):
    return run_reporting(["mpv", "-v", "--no-config", "--vo=null", "--ao=null", url],
                         b"first video frame after restart shown")


def describe(times):
    if not times:
        return "no frame"
    ms = sorted(t * 1000 for t in times)
    return (f"median {statistics.median(ms):6.0f} ms  (min {ms[0]:.0f}, max {ms[-1]:.0f}, "
            f"n={len(ms)})")


def main():
    if os.environ.get("VAVU_IN_SANDBOX") != "1":
        os.execv(SANDBOX, [SANDBOX, sys.executable] + sys.argv)
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 9
    engine = os.path.abspath(sys.argv[sys.argv.index("--engine") + 1]
                             if "--engine" in sys.argv else os.path.join(ROOT, "bin",
                                                                         "play_stream.sh"))
    players = {"engine": lambda url, work: run_engine(engine, url, work),
               "ffplay": run_ffplay, "mpv": run_mpv}
    if "--before" in sys.argv:
        before = os.path.abspath(sys.argv[sys.argv.index("--before") + 1])
        players["before"] = lambda url, work: run_engine(before, url, work)
    with tempfile.TemporaryDirectory() as work:
        live = os.path.join(work, "live")
        os.mkdir(live)
        fake_panel(work)
        generator = start_live_stream(live)
        try:
            while not os.path.exists(os.path.join(live, "live2.ts")):
                time.sleep(0.1)
            for delay in (0.0, 0.05):
                server = Server(("127.0.0.1", 0), make_handler(live, delay))
                threading.Thread(target=server.serve_forever, daemon=True).start()
                url = f"http://127.0.0.1:{server.server_address[1]}/live.m3u8"
                results = {name: [] for name in players}
                for _ in range(runs):
                    for name, play in players.items():
                        t = play(url, work)
                        if t is not None:
                            results[name].append(t)
                if delay == 0.0:
                    peak = engine_memory(engine, url, work)
                    print(f"engine decoder peak resident memory after 10 s: {peak / 1024:.1f} MB "
                          f"(budget {ENGINE_BUDGET_MB} MB)")
                server.shutdown()
                print(f"added latency per request {delay * 1000:.0f} ms:")
                for name, times in results.items():
                    print(f"  {name:7s} {describe(times)}")
                if results["engine"] and results["ffplay"]:
                    ratio = statistics.median(results["engine"]) / statistics.median(
                        results["ffplay"])
                    print(f"  engine / ffplay median = {ratio:.2f}")
        finally:
            generator.kill()
            generator.wait()


if __name__ == "__main__":
    main()

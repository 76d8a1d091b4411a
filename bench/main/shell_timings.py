#!/usr/bin/env python3
"""Start-up time and CPU use of the real va-vu binary.

Runs inside the test sandbox (private /tmp, /mnt and PID namespace, root),
because the program runs `killall` on every stop. Usage:

    bench/main/shell_timings.py build/release/src/main/va-vu [--runs 20] [--before OLD]

With --before, the idle guide of an older build (for example one built from
the previous commit) is measured in the same run, right after the new one.

Figures:
  * start-up: process start until the first main-loop iteration, seen as the
    first "[Main] Received action" line for a command written into the pipe
    as soon as it exists (the action is queued before the loop starts, so the
    first iteration logs it);
  * guide CPU: user+system time of an idle guide over 30 s (still screen:
    nothing plays, nothing changes);
  * full-screen CPU: user+system time over 30 s once a stand-in engine's
    video is "active";
  * window CPU (when Xvfb is installed): the idle guide again, each frame
    also shown in the desktop window on a private Xvfb, beside the same
    guide without a display, alternated in the same run; as the program
    chooses (SDL's software path: Xvfb has no GPU) and with OpenGL drawn by
    Mesa on the CPU, plus the X server's own CPU.
  * peak resident memory (VmHWM) of the program after the idle guide run.
"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SANDBOX = os.path.join(HERE, "..", "..", "tests", "support", "sandbox.sh")
CATALOG = """{"version": "b", "categories": [{"id": "all", "name": "All"}],
 "channels": [{"id": "a", "name": "A", "category": "x", "streamUrl": "http://127.0.0.1:9/a"}]}"""
ENGINE = """#!/bin/sh
sleep 600 &
echo $! > /tmp/qm_tv_stream.pid
: > /tmp/qm_tv_playing
wait
"""
TICKS = os.sysconf("SC_CLK_TCK")
# The device has 1 GB shared with the launcher and the stream engine.
IDLE_BUDGET_MB = 64


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


class Program:
    def __init__(self, binary, cwd, extra_env=None):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(TRIMUI_SIMULATOR="1", **(extra_env or {}))
        self.proc = subprocess.Popen([binary], cwd=cwd, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, bufsize=0)
        self.started = time.monotonic()
        self.pending = b""

    def wait_for(self, needle, timeout=20):
        # Reads the pipe itself: a buffered reader would hold lines that
        # select() no longer reports, and a quiet program would never wake it.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.05)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                break
            self.pending += chunk
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                if needle.encode() in line:
                    return time.monotonic()
        raise RuntimeError(f"no line with {needle!r}")

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def command(text, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            fd = os.open("/tmp/qm_radio_cmd", os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            time.sleep(0.0005)
            continue
        os.write(fd, (text + "\n").encode())
        os.close(fd)
        return
    raise RuntimeError("command pipe never opened")


def startup(binary, runs):
    times = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as cwd:
            program = Program(binary, cwd)
            command("UP")
            seen = program.wait_for("[Main] Received action: Up")
            times.append((seen - program.started) * 1000)
            program.stop()
    return statistics.median(times)


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_over(program, seconds):
    before = cpu_seconds(program.proc.pid)
    time.sleep(seconds)
    return (cpu_seconds(program.proc.pid) - before) / seconds * 100


def idle_guide(binary, extra_env=None, ready="[Catalog]", others=(), seconds=10):
    """CPU of the program (and of `others`, by PID) over `seconds` of idle
    guide, and the program's peak resident memory."""
    with tempfile.TemporaryDirectory() as cwd:
        program = Program(binary, cwd, extra_env)
        program.wait_for(ready)
        time.sleep(1)
        before = [cpu_seconds(pid) for pid in others]
        usage = cpu_over(program, seconds)
        after = [cpu_seconds(pid) for pid in others]
        peak = peak_rss_kb(program.proc.pid)
        program.stop()
    return usage, peak, [(a - b) / seconds * 100 for a, b in zip(after, before)]


def start_xvfb():
    """A private Xvfb; it picks a display number free in this network
    namespace (shared with the rest of the machine) and writes it to the
    -displayfd pipe once it accepts clients."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                             "-noreset", "-screen", "0", "1600x1000x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 30)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, f":{number.decode().strip()}"


def window_cpu(binary, rounds=3):
    """Idle-guide CPU without a display and with the window, alternated."""
    xvfb, display = start_xvfb()
    figures = {"no display": [], "window": [], "window, OpenGL on the CPU": [], "Xvfb": []}
    try:
        for _ in range(rounds):
            figures["no display"].append(idle_guide(binary)[0])
            usage, _, (server,) = idle_guide(binary, {"DISPLAY": display}, "[Window] Showing",
                                             [xvfb.pid])
            figures["window"].append(usage)
            figures["Xvfb"].append(server)
            usage, _, _ = idle_guide(binary, {"DISPLAY": display, "SDL_RENDER_DRIVER": "opengl"},
                                     "[Window] Showing")
            figures["window, OpenGL on the CPU"].append(usage)
    finally:
        xvfb.terminate()
        xvfb.wait()
    return figures


def fullscreen(binary):
    with tempfile.TemporaryDirectory() as cwd:
        with open(os.path.join(cwd, "channels.json"), "w") as f:
            f.write(CATALOG)
        os.mkdir(os.path.join(cwd, "bin"))
        with open(os.path.join(cwd, "bin", "play_stream.sh"), "w") as f:
            f.write(ENGINE)
        program = Program(binary, cwd)
        program.wait_for("[Catalog]")
        command("A")
        program.wait_for("Stream active!")
        usage = cpu_over(program, 30)
        program.stop()
    return usage


def main():
    if os.environ.get("VAVU_IN_SANDBOX") != "1":
        os.execv(SANDBOX, [SANDBOX, sys.executable] + sys.argv)
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 20
    print(f"start-up to first iteration, median of {runs}: {startup(binary, runs):.1f} ms")
    usage, peak, _ = idle_guide(binary, seconds=30)
    print(f"idle guide CPU over 30 s: {usage:.2f} % of one core")
    print(f"idle guide peak resident memory: {peak / 1024:.1f} MB (budget {IDLE_BUDGET_MB} MB)")
    if "--before" in sys.argv:
        before = os.path.abspath(sys.argv[sys.argv.index("--before") + 1])
        print(f"idle guide CPU over 30 s, before: {idle_guide(before, seconds=30)[0]:.2f} % of one core")
    print(f"active full-screen CPU over 30 s: {fullscreen(binary):.2f} % of one core")
    if shutil.which("Xvfb"):
        for what, values in window_cpu(binary).items():
            shown = " / ".join(f"{v:.1f}" for v in values)
            print(f"idle guide CPU over 10 s, {what}: {shown} % of one core "
                  f"(median {statistics.median(values):.1f})")
    else:
        print("window CPU: skipped, Xvfb is not installed")


if __name__ == "__main__":
    main()

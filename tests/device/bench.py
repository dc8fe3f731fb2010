#!/usr/bin/python3
"""Loopback figures of the bare adb client against the emulated device.

Prints the shell round trip and push/pull throughput, so that benchmarks of the
program can state its overhead as a ratio to these. A benchmark, not a test.

    /usr/bin/python3 tests/device/bench.py [--profile firetv] [--rounds 50] [--mb 50]
"""

import argparse
import os
import shutil
import statistics
import tempfile
import time

import adbenv


def timed(fn):
    start = time.perf_counter()
    out = fn()
    return time.perf_counter() - start, out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--profile", default="firetv")
    ap.add_argument("--rounds", type=int, default=50)
    ap.add_argument("--mb", type=int, default=50)
    ap.add_argument("--files", type=int, default=100)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="adb-bench-")
    env = adbenv.AdbEnv(os.path.join(work, "adb"))
    try:
        env.start_server()
        device = env.start_device(args.profile, parent_pid=os.getpid())
        device.connect()
        device.shell("true")

        rounds = [timed(lambda: device.shell("true"))[0] for _ in range(args.rounds)]
        print("shell round trip ('adb shell true', %d runs): median %.1f ms, min %.1f ms, "
              "max %.1f ms" % (args.rounds, statistics.median(rounds) * 1e3,
                               min(rounds) * 1e3, max(rounds) * 1e3))
        getprop = [timed(lambda: device.shell("getprop ro.build.version.release"))[0]
                   for _ in range(args.rounds)]
        print("device command ('adb shell getprop ...'): median %.1f ms"
              % (statistics.median(getprop) * 1e3))

        big = os.path.join(work, "big.bin")
        size = args.mb * 1000 * 1000
        with open(big, "wb") as f:
            f.write(os.urandom(size))
        seconds, out = timed(lambda: device.adb("push", big, "/data/local/tmp/big.bin"))
        assert out.returncode == 0, out.stdout + out.stderr
        print("push %d MB: %.3f s, %.0f MB/s" % (args.mb, seconds, args.mb / seconds))
        seconds, out = timed(lambda: device.adb("pull", "/data/local/tmp/big.bin",
                                                os.path.join(work, "big.back")))
        assert out.returncode == 0, out.stdout + out.stderr
        print("pull %d MB: %.3f s, %.0f MB/s" % (args.mb, seconds, args.mb / seconds))

        small = os.path.join(work, "small")
        os.makedirs(small)
        for i in range(args.files):
            with open(os.path.join(small, "f%03d.txt" % i), "w") as f:
                f.write("file %d\n" % i)
        seconds, out = timed(lambda: device.adb("push", small, "/data/local/tmp/small"))
        assert out.returncode == 0, out.stdout + out.stderr
        print("push %d small files: %.3f s" % (args.files, seconds))
        seconds, out = timed(lambda: device.adb("pull", "/data/local/tmp/small",
                                                os.path.join(work, "small.back")))
        assert out.returncode == 0, out.stdout + out.stderr
        print("pull %d small files: %.3f s" % (args.files, seconds))
    finally:
        env.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

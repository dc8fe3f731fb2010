"""A slow device (shell delay, sync throughput, late handshake) and the fault options."""

import json
import os
import re
import subprocess
import time
import unittest

import adbenv
from devicetest import DeviceTestCase

SCRIPT = os.path.join(adbenv.HERE, "adbenv.py")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class SlowTest(DeviceTestCase):
    PROFILES = ("firetv",)

    def setUp(self):
        self.device = self.dev["firetv"]
        self.addCleanup(self.device.set_faults, clear=True)

    def last(self, **fields):
        found = [r for r in self.device.records()
                 if all(r.get(k) == v for k, v in fields.items())]
        return found[-1] if found else None

    def test_shell_delay(self):
        self.device.set_faults(shell_delay_ms=400)
        start = time.monotonic()
        self.assertShell(self.device, "echo slow", "slow\n")
        # A lower bound only: a loaded machine makes it longer, never shorter.
        self.assertGreaterEqual(time.monotonic() - start, 0.4)
        self.assertEqual(self.last(command="echo slow")["delay_ms"], 400)
        self.device.set_faults(shell_delay_ms=0)
        self.device.shell("echo quick")
        self.assertNotIn("delay_ms", self.last(command="echo quick"))

    def test_sync_throughput_limit(self):
        src = self.local("s.bin")
        write(src, os.urandom(200000))
        self.device.set_faults(sync_rate=100000)
        out = self.device.adb("push", src, "/data/local/tmp/s.bin")
        seconds = float(re.search(r"\(200000 bytes in ([\d.]+)s\)", out.stdout).group(1))
        self.assertGreaterEqual(seconds, 1.5, out.stdout)
        entry = self.last(fault="sync_rate", request="SEND")
        self.assertEqual((entry["path"], entry["rate"], entry["bytes"]),
                         ("/data/local/tmp/s.bin,33188", 100000, 200000))
        out = self.device.adb("pull", "/data/local/tmp/s.bin", self.local("s.back"))
        self.assertIn("1 file pulled", out.stdout)
        entry = self.last(fault="sync_rate", request="RECV")
        self.assertEqual((entry["path"], entry["bytes"]), ("/data/local/tmp/s.bin", 200000))

    def test_handshake_delay(self):
        self.device.set_faults(handshake_delay_ms=1500)
        self.env.adb("disconnect", self.device.serial)
        start = time.monotonic()
        out = self.env.adb("connect", self.device.serial)
        self.assertEqual((out.stdout, out.returncode), ("connected to %s\n" % self.device.serial, 0))
        self.assertGreaterEqual(time.monotonic() - start, 1.5)
        self.assertEqual(self.last(service="connect")["delay_ms"], 1500)

    def test_faults_as_options_and_from_the_command_line(self):
        folder = self.local("cli")
        run = lambda *args: subprocess.run([adbenv.PYTHON, SCRIPT, *args], capture_output=True,
                                           text=True, timeout=60)
        out = run("start", "--profile", "firetv", "--dir", folder, "--lifetime", "120",
                  "--read-only", "/sdcard/Movies", "--full", "/sdcard/Music=5000",
                  "--drop-sync-after", "7", "--drop-shell-after", "3", "--shell-delay", "20",
                  "--sync-rate", "900000", "--handshake-delay", "10",
                  "--json", '{"read_only": ["/sdcard/DCIM"]}')
        self.addCleanup(run, "stop", "--dir", folder)
        self.assertEqual(out.returncode, 0, out.stderr)
        expected = {"read_only": ["/sdcard/DCIM", "/sdcard/Movies"],
                    "full": {"/sdcard/Music": 5000}, "drop_sync_after": 7,
                    "drop_shell_after": 3, "shell_delay_ms": 20, "sync_rate": 900000,
                    "handshake_delay_ms": 10, "cut_shell": None, "hold": None, "held": 0}
        self.assertEqual(json.loads(run("fault", "--dir", folder).stdout), expected)
        out = run("fault", "--dir", folder, "--clear", "--shell-delay", "5")
        self.assertEqual(json.loads(out.stdout), dict(
            expected, read_only=[], full={}, drop_sync_after=None, drop_shell_after=None,
            shell_delay_ms=5, sync_rate=0, handshake_delay_ms=0))
        out = run("fault", "--dir", folder, "--read-only", "/none")
        self.assertEqual(out.returncode, 1)
        self.assertIn("no such file or folder on the device: /none", out.stderr)
        # A second device for the same server, with faults of its own; stop ends it too.
        out = run("add-device", "--dir", folder, "--profile", "quest", "--lifetime", "120",
                  "--shell-delay", "40")
        self.assertEqual(out.returncode, 0, out.stderr)
        extra = json.loads(out.stdout)
        out = run("fault", "--dir", folder, "--serial", extra["serial"])
        self.assertEqual(json.loads(out.stdout)["shell_delay_ms"], 40)
        self.assertEqual(json.loads(run("fault", "--dir", folder).stdout)["shell_delay_ms"], 5)
        self.assertEqual(run("stop", "--dir", folder).returncode, 0)
        self.assertFalse(adbenv.process_alive(extra["emulator_pid"], "emulator.py"))
        # A profile file can carry them too.
        with open(os.path.join(adbenv.HERE, "profiles", "firetv.json")) as f:
            profile = json.load(f)
        profile["faults"] = {"shell_delay_ms": 30, "read_only": ["/sdcard/Pictures"]}
        path = self.local("slowtv.json")
        with open(path, "w") as f:
            json.dump(profile, f)
        device = self.env.start_device(path, parent_pid=os.getpid(), lifetime=120)
        faults = device.set_faults()
        self.assertEqual((faults["shell_delay_ms"], faults["read_only"]), (30, ["/sdcard/Pictures"]))
        device.stop()


class TwoDevicesTest(DeviceTestCase):
    PROFILES = ("firetv", "quest")

    def test_one_address_two_ports(self):
        tv, quest = self.dev["firetv"], self.dev["quest"]
        self.assertEqual(tv.serial.split(":")[0], quest.serial.split(":")[0])
        self.assertNotEqual(tv.port, quest.port)
        listing = self.env.adb("devices").stdout
        self.assertIn("%s\tdevice\n" % tv.serial, listing)
        self.assertIn("%s\tdevice\n" % quest.serial, listing)
        self.assertShell(tv, "getprop ro.product.model", "AFTMM\n")
        self.assertShell(quest, "getprop ro.product.model", "Quest 2\n")
        for args, stderr in ((("-s", "127.0.0.1", "shell", "true"), "error: more than one device\n"),
                             (("shell", "true"), "error: more than one device/emulator\n"),
                             (("disconnect", "127.0.0.1"),
                              "error: no such device '127.0.0.1:5555'\n")):
            with self.subTest(args=args):
                out = self.env.adb(*args)
                self.assertEqual((out.stdout, out.stderr, out.returncode), ("", stderr, 1))
        # A fault of one device leaves the other alone.
        quest.set_faults(drop_shell_after=0)
        self.assertShell(quest, "true", "", 1, "error: closed\n")
        self.assertShell(tv, "echo fine", "fine\n")
        self.assertTrue(quest.wait_back())
        self.assertShell(quest, "echo back", "back\n")


if __name__ == "__main__":
    unittest.main()

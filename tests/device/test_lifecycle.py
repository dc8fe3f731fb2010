"""The emulator's own life: loopback only, stopping by itself, ending its children."""

import json
import os
import signal
import subprocess
import time
import unittest

import adbenv
from devicetest import DeviceTestCase


def processes_with(marker):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if marker.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def wait_until(predicate, timeout=5.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class EmulatorProcessTest(DeviceTestCase):
    PROFILES = ("firetv",)

    def start_emulator(self, *extra, stdin=subprocess.DEVNULL):
        ready = self.local("ready-%d.json" % time.monotonic_ns())
        proc = subprocess.Popen([adbenv.PYTHON, adbenv.EMULATOR, "--profile", "androidtv11",
                                 "--ready-file", ready, "--lifetime", "60", *extra],
                                stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        self.assertTrue(wait_until(lambda: os.path.exists(ready), 20))
        with open(ready) as f:
            return proc, json.load(f)

    def test_listens_on_loopback_only(self):
        want = "0100007F:%04X" % self.dev["firetv"].port
        with open("/proc/net/tcp") as f:
            rows = [line.split() for line in f.readlines()[1:]]
        listeners = [r[1] for r in rows if r[3] == "0A" and r[1].endswith(want[8:])]
        self.assertEqual(listeners, [want])

    def test_closed_streams_end_their_children(self):
        device = self.dev["firetv"]
        client = subprocess.Popen([adbenv.ADB, "-s", device.serial, "shell", "sleep 97.125"],
                                  env=self.env.env, stdin=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: processes_with("sleep 97.125")))
        client.kill()
        client.wait()
        self.assertTrue(wait_until(lambda: not processes_with("sleep 97.125")))
        # adb disconnect only closes the connection: its streams' children end too.
        client = subprocess.Popen([adbenv.ADB, "-s", device.serial, "shell", "sleep 97.25"],
                                  env=self.env.env, stdin=subprocess.DEVNULL)
        self.addCleanup(client.kill)
        self.assertTrue(wait_until(lambda: processes_with("sleep 97.25")))
        self.env.adb("disconnect", device.serial)
        self.assertTrue(wait_until(lambda: not processes_with("sleep 97.25")))
        device.connect()

    def test_stops_on_signal_and_removes_its_temporary_root(self):
        proc, facts = self.start_emulator()
        self.assertTrue(os.path.isdir(facts["root"]))
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=5), 0)
        self.assertFalse(os.path.exists(facts["root"]))

    def test_stops_when_its_parent_or_stdin_goes(self):
        parent = subprocess.Popen(["sleep", "30"])
        by_parent, _ = self.start_emulator("--parent-pid", str(parent.pid))
        by_stdin, _ = self.start_emulator("--watch-stdin", stdin=subprocess.PIPE)
        parent.kill()
        parent.wait()
        by_stdin.stdin.close()
        self.assertEqual(by_parent.wait(timeout=5), 0)
        self.assertEqual(by_stdin.wait(timeout=5), 0)

    def test_refuses_to_wipe_a_folder_it_did_not_make(self):
        folder = self.local("precious")
        os.makedirs(folder)
        with open(os.path.join(folder, "keep.txt"), "w") as f:
            f.write("mine")
        out = subprocess.run([adbenv.PYTHON, adbenv.EMULATOR, "--root", folder],
                             capture_output=True, text=True, timeout=20)
        self.assertNotEqual(out.returncode, 0)
        self.assertIn("refusing to wipe it", out.stderr)
        self.assertEqual(os.listdir(folder), ["keep.txt"])

    def test_command_line_start_and_stop(self):
        folder = self.local("cli")
        script = os.path.join(os.path.dirname(adbenv.EMULATOR), "adbenv.py")
        out = subprocess.run([adbenv.PYTHON, script, "start", "--profile", "wsa", "--dir", folder,
                              "--connect"], capture_output=True, text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        facts = json.loads(out.stdout)
        self.assertNotEqual(facts["adb_server_port"], 5037)
        self.assertTrue(adbenv.process_alive(facts["emulator_pid"], "emulator.py"))
        self.assertTrue(os.path.exists(facts["record"]))
        env = dict(os.environ, **facts["env"])
        shell = subprocess.run([adbenv.ADB, "-s", facts["serial"], "shell",
                                "getprop ro.product.manufacturer"], env=env,
                               capture_output=True, text=True, timeout=20)
        self.assertEqual(shell.stdout, "Microsoft Corporation\n")
        out = subprocess.run([adbenv.PYTHON, script, "stop", "--dir", folder],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertTrue(wait_until(
            lambda: not adbenv.process_alive(facts["emulator_pid"], "emulator.py")))
        self.assertTrue(wait_until(lambda: adbenv.listening_pid(facts["adb_server_port"]) is None))


if __name__ == "__main__":
    unittest.main()

"""Shell commands cut in the middle, and commands and transfers held until released."""

import os
import subprocess
import time
import unittest

import adbenv
from devicetest import DeviceTestCase


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, 0o666)


def wait_for(condition, timeout=30):
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline:
            return False
        time.sleep(0.02)
    return True


class CutTest(DeviceTestCase):
    PROFILES = ("firetv", "old")

    def folder(self, device, name):
        base = "/storage/emulated/0/Download/" + name
        for part in ("a.txt", "b.txt", "c.txt"):
            write(device.real(base + "/" + part), part.encode() * 100)
        return "/sdcard/Download/" + name

    def cuts(self, device):
        return [r for r in device.records() if r.get("fault") == "cut_shell"]

    def test_a_copy_cut_at_a_file_ends_silently_with_exit_0(self):
        for profile in ("firetv", "old"):
            with self.subTest(profile=profile):
                device = self.dev[profile]
                src = self.folder(device, "src")
                device.set_faults(cut_shell={"match": "cp -r", "at": src + "/b.txt"})
                out = device.shell("cp -r %s /sdcard/Download/dst && echo copied" % src)
                # What adb shows of a shell whose connection went mid-way.
                self.assertEqual((out.stdout, out.stderr, out.returncode), ("", "", 0))
                copy = device.real("/storage/emulated/0/Download/dst")
                self.assertTrue(os.path.isdir(copy))
                self.assertNotIn("b.txt", os.listdir(copy))
                self.assertEqual(self.cuts(device)[-1]["at"], src + "/b.txt")
                self.assertIsNone(device.set_faults()["cut_shell"])
                # The device stays connected, and the fault is spent.
                self.assertShell(device, "echo still here", "still here\n" if profile == "firetv"
                                 else "still here\r\n")
                device.shell("rm -rf /sdcard/Download/dst")

    def test_a_cut_waits_for_the_command_that_opens_its_file(self):
        device = self.dev["firetv"]
        src = self.folder(device, "wait")
        device.set_faults(cut_shell={"match": "cat", "at": src + "/c.txt"})
        self.assertShell(device, "cat %s/a.txt | wc -c" % src, "500\n")
        self.assertEqual(device.set_faults()["cut_shell"]["at"], src + "/c.txt")
        out = device.shell("cat %s/c.txt && echo read" % src)
        self.assertEqual((out.stdout, out.returncode), ("", 0))
        self.assertIsNone(device.set_faults()["cut_shell"])

    def test_a_cut_without_a_file_runs_the_command_and_loses_its_answer(self):
        device = self.dev["firetv"]
        device.set_faults(cut_shell={"match": "note"})
        out = device.shell("echo x > /sdcard/Download/note && echo written")
        self.assertEqual((out.stdout, out.stderr, out.returncode), ("", "", 0))
        with open(device.real("/storage/emulated/0/Download/note")) as f:
            self.assertEqual(f.read(), "x\n")

    def test_a_cut_that_drops_the_connection(self):
        device = self.dev["firetv"]
        src = self.folder(device, "drop")
        device.set_faults(cut_shell={"match": "cp -r", "at": src + "/a.txt", "drop": True})
        out = device.shell("cp -r %s /sdcard/Download/dropped && echo copied" % src)
        self.assertEqual((out.stdout, out.returncode), ("", 0))
        self.assertTrue(device.wait_back())
        self.assertShell(device, "echo back", "back\n")

    def test_refused_cuts(self):
        device = self.dev["firetv"]
        for request in ({"at": "/sdcard"}, {"match": ""}, {"match": "x", "at": "/sdcard/Download"},
                        {"match": "x", "at": "/sdcard/none"}, {"match": "x", "drop": 1}):
            with self.subTest(request=request), self.assertRaises(RuntimeError):
                device.set_faults(cut_shell=request)


class HoldTest(DeviceTestCase):
    PROFILES = ("firetv",)

    def held(self, device, fault="hold", key="command"):
        return [r for r in device.records() if r.get("fault") == fault and key in r]

    def test_a_held_command_runs_when_released(self):
        device = self.dev["firetv"]
        device.set_faults(hold={"match": "first"})
        first = subprocess.Popen([adbenv.ADB, "-s", device.serial, "shell", "echo first"],
                                 env=device.env.env, stdout=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL)
        self.assertTrue(wait_for(lambda: self.held(device)))
        self.assertEqual(device.set_faults()["held"], 1)
        # Only the one command is held: the next runs at once.
        self.assertShell(device, "echo second", "second\n")
        self.assertIsNone(first.poll())
        device.set_faults(release=True)
        self.assertEqual(first.communicate(timeout=30)[0], b"first\n")
        self.assertEqual(device.set_faults()["held"], 0)
        commands = [r.get("command") for r in device.records() if r["service"] == "shell"]
        self.assertLess(commands.index("echo first"), commands.index("echo second"))
        self.assertEqual(self.held(device, "released")[-1]["command"], "echo first")

    def test_a_held_transfer(self):
        device = self.dev["firetv"]
        src = self.local("held.txt")
        with open(src, "w") as f:
            f.write("held\n")
        device.set_faults(hold={"match": "held.txt", "service": "sync"})
        push = subprocess.Popen([adbenv.ADB, "-s", device.serial, "push", src,
                                 "/sdcard/Download/held.txt"], env=device.env.env,
                                stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertTrue(wait_for(lambda: self.held(device, key="path")))
        self.assertEqual(self.held(device, key="path")[-1]["path"], "/sdcard/Download/held.txt,33188")
        self.assertIsNone(push.poll())
        device.set_faults(release=True)
        self.assertIn(b"1 file pushed", push.communicate(timeout=30)[0])
        self.assertEqual(push.returncode, 0)


if __name__ == "__main__":
    unittest.main()

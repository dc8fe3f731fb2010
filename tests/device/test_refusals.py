"""A device that says no: read-only folders and a full card, through the real adb client."""

import os
import subprocess
import threading
import unittest

import adbenv
from devicetest import DeviceTestCase

RO = "/sdcard/Download/ro"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def push_summary(local, size):
    """The line adb prints after a push, refused or not."""
    return r"%s: 0 files pushed, 0 skipped\. [\d.]+ MB/s \(%d bytes in [\d.]+s\)\n" % (local, size)


class ReadOnlyTest(DeviceTestCase):
    PROFILES = ("firetv", "old", "androidtv11")
    FAULT_ARGS = {"androidtv11": ["--read-only", "/sdcard/Movies"]}

    def setUp(self):
        for profile in ("firetv", "old"):
            device = self.dev[profile]
            device.shell("rm -rf %s; mkdir -p %s/sub && echo keep > %s/keep.txt" % (RO, RO, RO))
            device.set_faults(read_only=[RO])
            self.addCleanup(device.set_faults, writable=[RO])

    def test_shell_writes_get_the_busybox_refusal(self):
        # (command, what busybox says); the folder, its files and its subtree are refused.
        cases = [
            ("rm %s/keep.txt" % RO, "rm: can't remove '%s/keep.txt': Read-only file system" % RO),
            ("rm -rf %s/sub" % RO, "rm: can't remove '%s/sub': Read-only file system" % RO),
            ("mv %s/keep.txt %s/moved.txt" % (RO, RO),
             "mv: can't rename '%s/keep.txt': Read-only file system" % RO),
            ("mkdir %s/new" % RO, "mkdir: can't create directory '%s/new': Read-only file system"
             % RO),
            ("cp /system/build.prop %s/" % RO,
             "cp: can't create '%s/build.prop': Read-only file system" % RO),
            ("touch %s/sub/new.txt" % RO, "touch: %s/sub/new.txt: Read-only file system" % RO),
            ("echo x > %s/keep.txt" % RO,
             "/system/bin/sh: can't create %s/keep.txt: Read-only file system" % RO),
            ("rmdir %s/sub" % RO, "rmdir: '%s/sub': Read-only file system" % RO),
            ("chmod 777 %s/keep.txt" % RO, "chmod: %s/keep.txt: Read-only file system" % RO),
        ]
        for command, message in cases:
            with self.subTest(command=command):
                # shell_v2: the refusal on stderr, exit 1.
                self.assertShell(self.dev["firetv"], command, "", 1, message + "\n")
                # Legacy shell on a pty: one stream, CR LF, exit code 0. Without -f, rm
                # would ask "rm: remove '...'?" there and wait for an answer.
                if not command.startswith("rm ") or " -rf " in command:
                    self.assertShell(self.dev["old"], command, message + "\r\n", 0)
        for profile in ("firetv", "old"):
            self.assertShell(self.dev[profile], "cat %s/keep.txt; ls -1 %s" % (RO, RO),
                             "keep\nkeep.txt\nsub\n".replace("\n", "\r\n" if profile == "old"
                                                             else "\n"))

    def test_legacy_rm_without_f_asks_and_waits(self):
        # On a pty busybox asks before it removes what it may not write; a legacy
        # shell never passes stdin's end, so nothing answers.
        device = self.dev["old"]
        for command, prompt in (("rm %s/keep.txt" % RO, "rm: remove '%s/keep.txt'? " % RO),
                                ("rm -r %s/sub" % RO, "rm: descend into directory '%s/sub'? "
                                 % RO)):
            with self.subTest(command=command):
                client = subprocess.Popen([adbenv.ADB, "-s", device.serial, "shell", command],
                                          env=self.env.env, stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE)
                self.addCleanup(client.wait)
                self.addCleanup(client.kill)
                safety_net = threading.Timer(30, client.kill)  # never the thing measured
                safety_net.start()
                self.addCleanup(safety_net.cancel)
                shown = b""
                while not shown.endswith(b"? ") and len(shown) < 200:
                    chunk = os.read(client.stdout.fileno(), 200)
                    if not chunk:
                        break
                    shown += chunk
                self.assertEqual(shown.decode(), prompt)
                client.kill()
                client.wait()
                client.stdout.close()

    def test_move_out_copies_and_keeps_the_source(self):
        # Another mount: mv copies, then cannot remove the source; both stay.
        device = self.dev["firetv"]
        self.assertShell(device, "mv %s/keep.txt /sdcard/Download/out.txt" % RO, "", 1,
                         "mv: can't remove '%s/keep.txt': Read-only file system\n" % RO)
        self.assertShell(device, "cat %s/keep.txt /sdcard/Download/out.txt" % RO, "keep\nkeep\n")
        # The read-only folder itself is a mount point; rm stops at what it holds
        # (in the order the folder lists it).
        out = device.shell("rm -rf %s" % RO)
        self.assertEqual((sorted(out.stderr.splitlines()), out.returncode), (
            ["rm: can't remove '%s/keep.txt': Read-only file system" % RO,
             "rm: can't remove '%s/sub': Read-only file system" % RO], 1))
        self.assertShell(device, "mv %s /sdcard/Download/ro2" % RO, "", 1,
                         "mv: can't rename '%s': Device or resource busy\n" % RO)

    def test_push_is_refused_and_pull_still_works(self):
        src = self.local("seven.txt")
        write(src, b"seven!\n")
        cases = [
            (RO + "/seven.txt", "couldn't create file"),
            (RO + "/keep.txt", "couldn't create file"),
            (RO + "/sub/deeper/seven.txt", "secure_mkdirs failed"),
        ]
        for profile in ("firetv", "old"):
            for remote, failure in cases:
                with self.subTest(profile=profile, remote=remote):
                    out = self.dev[profile].adb("push", src, remote)
                    self.assertEqual(out.returncode, 1)
                    self.assertRegex(out.stdout, "^" + "adb: error: failed to copy '%s' to '%s': "
                                     "remote %s: Read-only file system\n" % (src, remote, failure)
                                     + push_summary(src, 7) + "$")
            back = self.local(profile + "-keep.txt")
            out = self.dev[profile].adb("pull", RO + "/keep.txt", back)
            self.assertEqual(out.returncode, 0, out.stdout)
            with open(back, "rb") as f:
                self.assertEqual(f.read(), b"keep\n")

    def test_folder_push_is_refused_without_a_summary(self):
        src = self.local("pdir")
        write(os.path.join(src, "f.txt"), b"hello\n")
        out = self.dev["firetv"].adb("push", src, RO + "/")
        self.assertEqual((out.stdout, out.returncode), (
            "adb: error: failed to copy '%s/f.txt' to '%s/pdir/f.txt': remote secure_mkdirs "
            "failed: Read-only file system\n[100%%] %s/pdir/f.txt: 100%%\n" % (src, RO, RO), 1))

    def test_writable_again_and_start_option(self):
        device = self.dev["firetv"]
        device.set_faults(writable=[RO])
        self.assertShell(device, "rm %s/keep.txt && echo gone" % RO, "gone\n")
        src = self.local("m.txt")
        write(src, b"movie")
        out = self.dev["androidtv11"].adb("push", src, "/sdcard/Movies/m.txt")
        self.assertEqual(out.returncode, 1)
        self.assertIn("remote couldn't create file: Read-only file system", out.stdout)
        self.assertEqual(self.dev["androidtv11"].set_faults()["read_only"], ["/sdcard/Movies"])

    def test_faults_the_device_cannot_take_are_refused(self):
        device = self.dev["firetv"]
        for request, message in (
                ({"read_only": ["/sdcard/nothing"]},
                 "no such file or folder on the device: /sdcard/nothing"),
                ({"read_only": ["sdcard"]}, "an absolute device path expected, not 'sdcard'"),
                ({"read_only": ["/sdcard/Movies"], "sync_rate": -1},
                 "sync_rate: a count of 0 or more expected, not -1"),
                ({"read_only": "/sdcard/Movies"}, "read_only: a list of device paths expected"),
                ({"slow": 1}, "unknown fault: slow")):
            with self.subTest(request=request):
                with self.assertRaises(RuntimeError) as caught:
                    device.set_faults(**request)
                self.assertIn(message, str(caught.exception))
        # Nothing of a refused request was taken.
        self.assertEqual(device.set_faults()["read_only"], [RO])


class FullTest(DeviceTestCase):
    PROFILES = ("firetv",)
    FULL = "/sdcard/Download/full"

    def setUp(self):
        self.device = self.dev["firetv"]
        self.device.shell("rm -rf %s; mkdir -p %s" % (self.FULL, self.FULL))
        self.device.set_faults(full={self.FULL: 100000})
        self.addCleanup(self.device.set_faults, full={self.FULL: None})

    def files(self):
        return sorted(os.listdir(self.device.real("/storage/emulated/0/Download/full")))

    def test_push_fails_part_way_and_leaves_nothing(self):
        small, big, exact = self.local("small.bin"), self.local("big.bin"), self.local("exact.bin")
        write(small, os.urandom(1000))
        write(big, os.urandom(300000))
        write(exact, os.urandom(99000))
        out = self.device.adb("push", small, self.FULL + "/")
        self.assertEqual(out.returncode, 0, out.stdout)
        out = self.device.adb("push", big, self.FULL + "/")
        self.assertEqual(out.returncode, 1)
        self.assertRegex(out.stdout, "^adb: error: failed to copy '%s' to '%s/big.bin': remote "
                         "write failed: No space left on device\n" % (big, self.FULL)
                         + push_summary(big, 300000) + "$")
        self.assertEqual(self.files(), ["small.bin"])
        # The daemon wrote what fitted before it gave up.
        full = [r for r in self.device.records() if r.get("fault") == "full"]
        self.assertEqual((full[-1]["path"], full[-1]["bytes"]), (self.FULL + "/big.bin", 99000))
        # Pushes use the space up; exactly what is left still fits.
        out = self.device.adb("push", exact, self.FULL + "/")
        self.assertEqual(out.returncode, 0, out.stdout)
        self.assertEqual(self.device.set_faults()["full"], {self.FULL: 0})
        out = self.device.adb("push", small, self.FULL + "/again.bin")
        self.assertIn("remote write failed: No space left on device", out.stdout)
        self.assertEqual(self.files(), ["exact.bin", "small.bin"])
        # Outside the folder there is room.
        out = self.device.adb("push", big, "/sdcard/Download/big.bin")
        self.assertEqual(out.returncode, 0, out.stdout)

    def test_a_failed_push_over_a_file_loses_the_old_one(self):
        # The daemon removes a regular file before it receives the new one.
        self.device.shell("echo old > %s/keep.txt" % self.FULL)
        big = self.local("big2.bin")
        write(big, os.urandom(200000))
        out = self.device.adb("push", big, self.FULL + "/keep.txt")
        self.assertEqual(out.returncode, 1)
        self.assertIn("No space left on device", out.stdout)
        self.assertEqual(self.files(), [])


class SmallVolumeTest(DeviceTestCase):
    """A removable card too small for what is copied onto it: a tmpfs of its own."""

    PROFILES = ("firetv", "old")
    SIZE = 1000000
    FAULT_ARGS = {"firetv": ["--small-volume", "TINY=1000000"], "old": ["--small-volume", "TINY=1000000"]}
    VOLUME = "/storage/TINY"

    def setUp(self):
        for device in self.dev.values():
            device.shell("rm -rf %s/Android/data/* /sdcard/Download/src" % self.VOLUME)

    def inside(self, device, dev_path):
        """The device's view of its own file: the volume is mounted in its namespace only."""
        return "/proc/%d/root%s" % (device.facts["pid"], device.real(dev_path))

    def test_a_volume_of_its_own_that_the_faults_leave_alone(self):
        for profile, device in self.dev.items():
            with self.subTest(profile=profile):
                line_end = "\r\n" if profile == "old" else "\n"
                out = device.shell("/system/bin/busybox find /storage -type d -maxdepth 1")
                self.assertIn(self.VOLUME + line_end, out.stdout)
                self.assertShell(device, "ls -ld %s %s/Android/data | cut -c1-10" % (self.VOLUME, self.VOLUME),
                                 "drwxrwx--x" + line_end + "drwxrwx--x" + line_end)
                device.set_faults(clear=True)
                device.shell("echo kept > %s/Android/data/note.txt" % self.VOLUME)
                self.assertEqual(os.listdir(device.real(self.VOLUME)), [])
                with open(self.inside(device, self.VOLUME + "/Android/data/note.txt"), "rb") as f:
                    self.assertEqual(f.read(), b"kept\n")

    def test_cp_stops_with_a_write_error_and_keeps_what_fitted(self):
        for profile, device in self.dev.items():
            with self.subTest(profile=profile):
                device.shell("mkdir -p /sdcard/Download/src/a && dd if=/dev/urandom "
                             "of=/sdcard/Download/src/a/big.db bs=1000 count=1500 2>/dev/null")
                out = device.shell("cp -r /sdcard/Download/src %s/Android/data/" % self.VOLUME)
                message = "cp: write error: No space left on device"
                if profile == "old":
                    self.assertEqual((out.stdout, out.returncode), (message + "\r\n", 0))
                else:
                    self.assertEqual((out.stdout, out.stderr, out.returncode), ("", message + "\n", 1))
                left = os.path.getsize(self.inside(device, self.VOLUME + "/Android/data/src/a/big.db"))
                self.assertTrue(0 < left < 1500000, left)

    def test_push_fails_and_leaves_nothing(self):
        big = self.local("big.bin")
        write(big, os.urandom(3 * self.SIZE))
        for profile, device in self.dev.items():
            with self.subTest(profile=profile):
                remote = self.VOLUME + "/Android/data/big.bin"
                out = device.adb("push", big, remote)
                self.assertEqual(out.returncode, 1)
                self.assertRegex(out.stdout, "^adb: error: failed to copy '%s' to '%s': remote write "
                                 "failed: No space left on device\n" % (big, remote)
                                 + push_summary(big, 3 * self.SIZE) + "$")
                self.assertEqual(os.listdir(self.inside(device, self.VOLUME + "/Android/data")), [])

    def test_push_that_fails_at_its_last_write_leaves_nothing(self):
        # One page left: a small file's only write is taken into a buffer, and the
        # card fills when the device closes the file.
        device = self.dev["firetv"]
        data = self.VOLUME + "/Android/data"
        device.shell("dd if=/dev/zero of=%s/gap bs=4096 count=1 2>/dev/null; "
                     "dd if=/dev/zero of=%s/fill bs=4096 2>/dev/null; rm %s/gap" % (data, data, data))
        small = self.local("small.bin")
        write(small, os.urandom(6000))
        out = device.adb("push", small, data + "/small.bin")
        self.assertEqual(out.returncode, 1)
        self.assertIn("remote write failed: No space left on device", out.stdout)
        self.assertEqual(os.listdir(self.inside(device, data)), ["fill"])


if __name__ == "__main__":
    unittest.main()

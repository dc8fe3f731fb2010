"""push, pull, ls and tcpip through the real adb client."""

import filecmp
import os
import unittest

from devicetest import DeviceTestCase


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def same_tree(a, b):
    cmp = filecmp.dircmp(a, b)
    if cmp.left_only or cmp.right_only or cmp.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)
    return not mismatch and not errors and all(
        same_tree(os.path.join(a, d), os.path.join(b, d)) for d in cmp.common_dirs)


class SyncTest(DeviceTestCase):
    PROFILES = ("firetv", "android10denied", "old")

    def test_file_round_trip(self):
        for profile in ("firetv", "old"):
            with self.subTest(profile=profile):
                device = self.dev[profile]
                src = self.local(profile, "small.txt")
                write(src, b"hello\r\nworld\x00\xff!")
                out = device.adb("push", src, "/sdcard/Download/")
                self.assertEqual(out.returncode, 0)
                self.assertRegex(out.stdout, r"^%s: 1 file pushed, 0 skipped\. .*\(15 bytes in "
                                 % src)
                back = self.local(profile, "back.txt")
                out = device.adb("pull", "/sdcard/Download/small.txt", back)
                self.assertRegex(out.stdout, r"^/sdcard/Download/small.txt: 1 file pulled, ")
                self.assertTrue(filecmp.cmp(src, back, shallow=False))
                self.assertShell(device, "ls -l /sdcard/Download/small.txt | cut -c1-10",
                                 "-rw-r--r--" + ("\r\n" if profile == "old" else "\n"))

    def test_folder_round_trip(self):
        device = self.dev["firetv"]
        src = self.local("pdir")
        for rel, data in (("a.txt", b"a"), ("sub/b.txt", b"b" * 70000), ("sub/deeper/c", b"")):
            write(os.path.join(src, rel), data)
        os.makedirs(os.path.join(src, "empty"))
        os.symlink("a.txt", os.path.join(src, "link"))
        out = device.adb("push", src, "/sdcard/pdir")
        self.assertIn("4 files pushed", out.stdout)
        # With shell_v2 adb makes the folders, empty ones too, with one mkdir command.
        self.assertIn("mkdir '/sdcard' '/sdcard/pdir/' '/sdcard/pdir/empty/' "
                      "'/sdcard/pdir/sub/' '/sdcard/pdir/sub/deeper/'", device.shell_commands())
        self.assertShell(device, "readlink /sdcard/pdir/link; ls /sdcard/pdir",
                         "a.txt\na.txt\nempty\nlink\nsub\n")
        out = device.adb("pull", "/sdcard/pdir", self.local("pulled"))
        self.assertIn("/sdcard/pdir/: 4 files pulled", out.stdout)
        self.assertTrue(same_tree(src, self.local("pulled")))
        listing = device.adb("ls", "/sdcard/pdir").stdout.split("\n")
        self.assertEqual(sorted(line.split(" ", 3)[-1] for line in listing if line),
                         [".", "..", "a.txt", "empty", "link", "sub"])

    def test_large_file_round_trip(self):
        device = self.dev["firetv"]
        src = self.local("big.bin")
        write(src, os.urandom(50 * 1000 * 1000))
        out = device.adb("push", src, "/data/local/tmp/big.bin")
        self.assertIn("(50000000 bytes in", out.stdout)
        self.assertShell(device, "wc -c < /data/local/tmp/big.bin", "50000000\n")
        back = self.local("big.back")
        out = device.adb("pull", "/data/local/tmp/big.bin", back)
        self.assertIn("1 file pulled", out.stdout)
        self.assertTrue(filecmp.cmp(src, back, shallow=False))
        os.unlink(back)
        os.unlink(src)
        device.shell("rm /data/local/tmp/big.bin")

    def test_refusals_carry_the_device_message(self):
        src = self.local("f.txt")
        write(src, b"x")
        cases = [
            ("firetv", ("pull", "/sdcard/missing.txt", self.local("m")),
             "adb: error: remote object '/sdcard/missing.txt' does not exist\n"),
            ("firetv", ("push", src, "/system/x"),
             "adb: error: failed to copy '%s' to '/system/x': remote couldn't create file: "
             "Read-only file system\n" % src),
            ("firetv", ("push", src, "/sdcard/newdir/"),
             "adb: error: failed to copy '%s' to '/sdcard/newdir/': remote couldn't create file: "
             "Is a directory\n" % src),
            ("android10denied", ("push", src, "/sdcard/DCIM/f.txt"),
             "adb: error: failed to copy '%s' to '/sdcard/DCIM/f.txt': remote couldn't create "
             "file: Permission denied\n" % src),
            ("android10denied", ("push", src, "/sdcard/DCIM/new/f.txt"),
             "adb: error: failed to copy '%s' to '/sdcard/DCIM/new/f.txt': remote "
             "secure_mkdirs failed: Permission denied\n" % src),
            ("firetv", ("pull", "/data/.emulator/../../system/bin", self.local("sysbin")),
             None),
        ]
        for profile, args, message in cases:
            with self.subTest(args=args):
                out = self.dev[profile].adb(*args)
                if message is None:  # a folder pull: anything but a crash of the client
                    self.assertNotEqual(out.returncode, 134)
                    continue
                self.assertEqual(out.returncode, 1)
                self.assertTrue(out.stdout.startswith(message), out.stdout + out.stderr)
        self.assertShell(self.dev["android10denied"], "ls /sdcard/DCIM", "")

    def test_tcpip(self):
        device = self.dev["firetv"]
        out = device.adb("tcpip", "5556")
        self.assertEqual((out.stdout, out.returncode), ("restarting in TCP mode port: 5556\n", 0))
        self.assertShell(device, "getprop service.adb.tcp.port", "5556\n")


if __name__ == "__main__":
    unittest.main()

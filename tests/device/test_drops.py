"""A device that goes away part-way: dropped pushes, pulls and shell commands."""

import os
import re
import unittest

from devicetest import DeviceTestCase

SIZE = 1000000
AFTER = 200000


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class DropTest(DeviceTestCase):
    PROFILES = ("firetv", "old")

    def drops(self, device):
        return [r for r in device.records() if r.get("fault", "").startswith("drop")]

    def test_push_drops_and_the_half_written_file_goes(self):
        src = self.local("m.bin")
        write(src, os.urandom(SIZE))
        for profile in ("firetv", "old"):
            with self.subTest(profile=profile):
                device = self.dev[profile]
                device.set_faults(drop_sync_after=AFTER)
                out = device.adb("push", src, "/sdcard/Download/m.bin")
                self.assertEqual(out.returncode, 1)
                match = re.fullmatch(
                    r"adb: error: failed to copy '%s' to '/sdcard/Download/m.bin': couldn't read "
                    r"from device\n%s: 0 files pushed, 0 skipped\. [\d.]+ MB/s \((\d+) bytes in "
                    r"[\d.]+s\)\n" % (src, src), out.stdout)
                self.assertTrue(match, out.stdout + out.stderr)
                # The count is what adb wrote before it noticed: at most the file.
                self.assertTrue(AFTER <= int(match.group(1)) <= SIZE)
                drop = self.drops(device)[-1]
                self.assertEqual((drop["fault"], drop["request"], drop["path"], drop["bytes"]),
                                 ("drop_sync", "SEND", "/sdcard/Download/m.bin", AFTER))
                self.assertFalse(os.path.exists(device.real("/storage/emulated/0/Download/m.bin")))
                # Back on the next connect, and the fault is spent.
                self.assertTrue(device.wait_back())
                out = device.adb("push", src, "/sdcard/Download/m.bin")
                self.assertIn("1 file pushed", out.stdout)
                self.assertEqual(device.set_faults()["drop_sync_after"], None)

    def test_pull_drops_with_only_a_progress_line(self):
        device = self.dev["firetv"]
        write(device.real("/storage/emulated/0/Download/p.bin"), os.urandom(SIZE))
        os.chmod(device.real("/storage/emulated/0/Download/p.bin"), 0o644)
        back = self.local("p.back")
        device.set_faults(drop_sync_after=AFTER)
        out = device.adb("pull", "/sdcard/Download/p.bin", back)
        self.assertEqual((out.stdout, out.stderr, out.returncode),
                         ("[ 20%] /sdcard/Download/p.bin\n", "", 1))
        # adb removes the part it received.
        self.assertFalse(os.path.exists(back))
        self.assertEqual(self.drops(device)[-1]["request"], "RECV")
        self.assertTrue(device.wait_back())
        out = device.adb("pull", "/sdcard/Download/p.bin", back)
        self.assertEqual(os.path.getsize(back), SIZE, out.stdout)

    def test_folder_pull_keeps_the_files_it_finished(self):
        device = self.dev["firetv"]
        for name, size in (("a", 100000), ("b", 300000)):
            write(device.real("/storage/emulated/0/Download/pdir/" + name), os.urandom(size))
            os.chmod(device.real("/storage/emulated/0/Download/pdir/" + name), 0o644)
        back = self.local("pdir.back")
        # The count runs over the files of one pull: a passes whole, b breaks at a third.
        device.set_faults(drop_sync_after=AFTER)
        out = device.adb("pull", "/sdcard/Download/pdir", back)
        self.assertEqual((out.stdout, out.stderr, out.returncode),
                         ("[ 50%] /sdcard/Download/pdir/b: 33%\n", "", 1))
        self.assertEqual(os.listdir(back), ["a"])
        self.assertEqual(os.path.getsize(os.path.join(back, "a")), 100000)
        self.assertTrue(device.wait_back())

    def test_a_transfer_smaller_than_the_count_leaves_the_fault_armed(self):
        device = self.dev["firetv"]
        src = self.local("tiny.txt")
        write(src, b"tiny")
        device.set_faults(drop_sync_after=AFTER)
        out = device.adb("push", src, "/sdcard/Download/tiny.txt")
        self.assertEqual(out.returncode, 0, out.stdout)
        self.assertEqual(device.set_faults()["drop_sync_after"], AFTER)
        device.set_faults(drop_sync_after=None)

    def test_shell_command_drops_after_the_next_ones(self):
        for profile, line_end in (("firetv", "\n"), ("old", "\r\n")):
            with self.subTest(profile=profile):
                device = self.dev[profile]
                device.set_faults(drop_shell_after=2)
                self.assertShell(device, "echo one", "one" + line_end)
                self.assertShell(device, "echo two", "two" + line_end)
                # Legacy shell or not, the client says "closed" and exits 1.
                self.assertShell(device, "echo three", "", 1, "error: closed\n")
                drop = self.drops(device)[-1]
                self.assertEqual(drop["fault"], "drop_shell")
                self.assertTrue(drop["command"].endswith("echo three"))
                self.assertNotIn("echo three", device.shell_commands())
                self.assertTrue(device.wait_back())
                self.assertShell(device, "echo back", "back" + line_end)


if __name__ == "__main__":
    unittest.main()

"""The awkward-name corpus on the device: made by the shell, pushed, pulled, listed."""

import os
import unittest

from corpus import CASES, NAMES, shell_word
from devicetest import DeviceTestCase


def as_ls_shows(name):
    """This device's ls is busybox's: it shows control characters and letters past
    U+02FF as "?" (a device's own ls prints them as they are)."""
    return "".join("?" if ord(c) < 32 or ord(c) == 127 or ord(c) > 0x2FF else c for c in name)


class CorpusTest(DeviceTestCase):
    PROFILES = ("firetv", "old")

    def test_shell_word_keeps_text_literal(self):
        device = self.dev["firetv"]
        for case in CASES:
            with self.subTest(case=case["case"]):
                self.assertShell(device, "printf '%s' " + shell_word(case["name"]), case["name"])

    def test_names_made_on_the_device_pull_back_whole(self):
        device = self.dev["firetv"]
        folder = "/sdcard/Download/made"
        device.shell("mkdir " + shell_word(folder))
        for name in NAMES:
            path = folder + "/" + name
            out = device.shell("printf '%s' " + shell_word(name) + " > " + shell_word(path))
            self.assertEqual(out.returncode, 0, out.stderr)
        self.assertShell(device, "ls " + shell_word(folder),
                         "".join(as_ls_shows(n) + "\n" for n in sorted(NAMES)))
        # find prints names as they are.
        found = device.shell("busybox find " + shell_word(folder) + " -type f -print0").stdout
        self.assertEqual(sorted(found.split("\0")[:-1]), sorted(folder + "/" + n for n in NAMES))
        for name in NAMES:
            with self.subTest(name=name):
                local = self.local("single", name)
                os.makedirs(os.path.dirname(local), exist_ok=True)
                out = device.adb("pull", folder + "/" + name, local)
                self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                with open(local, encoding="utf-8") as f:
                    self.assertEqual(f.read(), name)
        out = device.adb("pull", folder, self.local("whole"))
        self.assertIn("%d files pulled" % len(NAMES), out.stdout)
        self.assertEqual(sorted(os.listdir(self.local("whole"))), sorted(NAMES))

    def test_names_pushed_from_the_pc_arrive_whole(self):
        for profile in ("firetv", "old"):
            device = self.dev[profile]
            src = self.local("src-" + profile)
            os.makedirs(src)
            for name in NAMES:
                with open(os.path.join(src, name), "w", encoding="utf-8") as f:
                    f.write(name)
            folder = "/data/local/tmp/pushed"
            out = device.adb("push", src, folder)
            self.assertIn("%d files pushed" % len(NAMES), out.stdout)
            eol = "\r\n" if profile == "old" else "\n"
            for name in NAMES:
                with self.subTest(profile=profile, name=name):
                    self.assertShell(device, "cat " + shell_word(folder + "/" + name),
                                     name.replace("\n", eol))
                    self.assertShell(device, "ls " + shell_word(folder + "/" + name),
                                     as_ls_shows(folder + "/" + name) + eol)
            self.assertEqual(sorted(os.listdir(device.real(folder))), sorted(NAMES))


if __name__ == "__main__":
    unittest.main()

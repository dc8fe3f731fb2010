"""adb connect against the emulated device: the outcomes the program reads."""

import socket
import subprocess
import time
import unittest

import adbenv
from devicetest import DeviceTestCase


class ConnectTest(DeviceTestCase):
    PROFILES = ("firetv", "refuse-auth", "silent")
    CONNECT = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # adb gives up on a silent device after 10 s: start that case first, check it last.
        cls.silent_started = time.time()
        cls.silent = subprocess.Popen([adbenv.ADB, "connect", cls.dev["silent"].serial],
                                      env=cls.env.env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cls.addClassCleanup(cls.silent.kill)

    def test_connect_then_already_connected(self):
        device = self.dev["firetv"]
        first = self.env.adb("connect", device.serial)
        self.assertEqual(first.stdout, "connected to %s\n" % device.serial)
        self.assertEqual(first.returncode, 0)
        again = self.env.adb("connect", device.serial)
        self.assertEqual(again.stdout, "already connected to %s\n" % device.serial)
        self.assertIn("%s\tdevice\n" % device.serial, self.env.adb("devices").stdout)
        self.assertEqual(device.records()[0]["service"], "connect")
        self.assertTrue(device.records()[0]["banner"].startswith("host::"))

    def test_refused(self):
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        out = self.env.adb("connect", "127.0.0.1:%d" % port)
        self.assertEqual(out.stdout.strip(),
                         "failed to connect to '127.0.0.1:%d': Connection refused" % port)
        self.assertEqual(out.returncode, 0)

    def test_unauthorized(self):
        device = self.dev["refuse-auth"]
        out = self.env.adb("connect", device.serial)
        self.assertIn("failed to authenticate to %s" % device.serial, out.stdout)
        self.assertIn("%s\tunauthorized" % device.serial, self.env.adb("devices").stdout)
        shell = device.shell("true")
        self.assertEqual(shell.returncode, 1)
        self.assertIn("error: device unauthorized.", shell.stderr)

    def test_silent_device_times_out(self):
        out, _ = self.silent.communicate(timeout=30)
        self.assertEqual(out.strip(), "failed to connect to %s" % self.dev["silent"].serial)
        self.assertGreater(time.time() - self.silent_started, 5)
        self.assertIn("%s\toffline" % self.dev["silent"].serial, self.env.adb("devices").stdout)


if __name__ == "__main__":
    unittest.main()

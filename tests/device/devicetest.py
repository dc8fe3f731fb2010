"""Shared set-up of the device tests: one private adb server per test class."""

import os
import shutil
import tempfile
import unittest

import adbenv


def missing_requirement():
    if os.geteuid() != 0:
        return "the emulated device needs root"
    for tool in (adbenv.ADB, "/bin/busybox", "/usr/sbin/chroot"):
        if not os.path.exists(tool):
            return tool + " is not installed"
    return None


class DeviceTestCase(unittest.TestCase):
    """Starts the adb server and the devices named in PROFILES, connected when CONNECT."""

    PROFILES = ("firetv",)
    CONNECT = True
    FAULT_ARGS = {}  # profile -> the emulator's fault options at start

    @classmethod
    def setUpClass(cls):
        reason = missing_requirement()
        if reason:
            raise unittest.SkipTest(reason)
        cls.work = tempfile.mkdtemp(prefix="devicetest-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.env = adbenv.AdbEnv(os.path.join(cls.work, "adb"))
        cls.addClassCleanup(cls.env.stop)
        cls.env.start_server()
        cls.dev = {}
        for profile in cls.PROFILES:
            device = cls.env.start_device(profile, parent_pid=os.getpid(), lifetime=600,
                                          fault_args=cls.FAULT_ARGS.get(profile, ()))
            if cls.CONNECT:
                device.connect()
            cls.dev[profile] = device

    def local(self, *parts):
        return os.path.join(self.work, *parts)

    def assertShell(self, device, command, stdout, code=0, stderr=""):
        out = device.shell(command)
        self.assertEqual((out.stdout, out.stderr, out.returncode), (stdout, stderr, code),
                         "command: %r" % command)

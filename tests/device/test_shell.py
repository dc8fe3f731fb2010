"""The device shell through the real adb client, and the device's Android commands."""

import unittest

from devicetest import DeviceTestCase


class ShellProtocolTest(DeviceTestCase):
    PROFILES = ("firetv", "old")

    def test_shell_v2_keeps_streams_and_exit_code(self):
        self.assertShell(self.dev["firetv"], "echo out; echo err >&2; exit 3", "out\n", 3, "err\n")

    def test_shell_v2_passes_stdin_and_its_end(self):
        out = self.dev["firetv"].adb("shell", "cat; echo end", input="line 1\nline 2\n")
        self.assertEqual(out.stdout, "line 1\nline 2\nend\n")

    def test_legacy_shell_merges_output_and_loses_exit_code(self):
        # An old device runs commands on a pty: one stream, CR LF line ends, always 0.
        self.assertShell(self.dev["old"], "echo out; echo err >&2; exit 3", "out\r\nerr\r\n", 0)

    def test_legacy_device_refuses_raw_shell(self):
        out = self.dev["old"].adb("shell", "-T", "true")
        self.assertEqual(out.returncode, 1)
        self.assertIn("device only supports allocating a pty", out.stderr)

    def test_arguments_are_joined_with_blanks(self):
        self.assertShell(self.dev["firetv"], "printf '[%s]' a\"  \"b", "[a  b]")
        out = self.dev["firetv"].adb("shell", "echo", "two  blanks", "x")
        self.assertEqual(out.stdout, "two blanks x\n")

    def test_record_keeps_each_command_whole(self):
        device = self.dev["firetv"]
        command = "echo 'first\nsecond' | cat; true \"$HOME\""
        device.shell(command)
        entry = [r for r in device.records() if r.get("command") == command]
        self.assertEqual(len(entry), 1)
        self.assertEqual((entry[0]["service"], entry[0]["protocol"]), ("shell", "v2"))

    def test_shell_runs_as_the_shell_user_in_the_device_root(self):
        device = self.dev["firetv"]
        self.assertShell(device, "id -u; echo $PATH | cut -d: -f3; ls /data/local/tmp",
                         "2000\n/system/bin\n")
        self.assertShell(device, "ls /tmp", "", 1, "ls: /tmp: No such file or directory\n")
        self.assertShell(device, "readlink /sdcard; ls -ld /sdcard/ | cut -c1-10",
                         "/storage/self/primary\ndrwxrwx--x\n")


# (profile, command, stdout, exit code, stderr)
COMMANDS = [
    ("firetv", "getprop ro.build.version.release", "7.1.2\n", 0, ""),
    ("firetv", "getprop ro.product.manufacturer", "Amazon\n", 0, ""),
    ("firetv", "getprop ro.build.version.sdk", "25\n", 0, ""),
    ("firetv", "getprop no.such.prop", "\n", 0, ""),
    ("firetv", "getprop persist.adb.tcp.port 5555", "5555\n", 0, ""),
    ("firetv", "getprop | grep 'ro.product.device'", "[ro.product.device]: [mantis]\n", 0, ""),
    ("firetv", "setprop debug.test 'a b'; getprop debug.test", "a b\n", 0, ""),
    ("firetv", "setprop ro.build.version.sdk 1", "", 1,
     "setprop: failed to set property 'ro.build.version.sdk' to '1'\n"),
    ("firetv", "settings get system screen_off_timeout", "600000\n", 0, ""),
    ("firetv", "settings put secure sleep_timeout 300000; settings get secure sleep_timeout",
     "300000\n", 0, ""),
    ("firetv", "settings get global no_such_key", "null\n", 0, ""),
    ("firetv", "pm list packages org.xbmc", "package:org.xbmc.kodi\n", 0, ""),
    ("firetv", "pm list packages | grep -c package:", "6\n", 0, ""),
    ("firetv", "pm uninstall com.no.such", "Failure [DELETE_FAILED_INTERNAL_ERROR]\n", 1, ""),
    ("firetv", "am start -n org.xbmc.kodi/org.xbmc.kodi.Splash",
     "Starting: Intent { cmp=org.xbmc.kodi/.Splash }\n", 0, ""),
    ("firetv", "am start -n com.no.such/.Main", "Starting: Intent { cmp=com.no.such/.Main }\n", 1,
     "Error type 3\nError: Activity class {com.no.such/com.no.such.Main} does not exist.\n"),
    ("firetv", "am force-stop com.no.such", "", 0, ""),
    ("firetv", "am broadcast -a com.example.PING",
     "Broadcasting: Intent { act=com.example.PING flg=0x400000 }\nBroadcast completed: result=0\n",
     0, ""),
    ("firetv", "appops set --uid org.xbmc.kodi MANAGE_EXTERNAL_STORAGE allow", "", 1,
     "Error: Unknown operation string: MANAGE_EXTERNAL_STORAGE\n"),
    ("androidtv11", "appops set --uid org.xbmc.kodi MANAGE_EXTERNAL_STORAGE allow; "
     "appops get org.xbmc.kodi MANAGE_EXTERNAL_STORAGE", "MANAGE_EXTERNAL_STORAGE: allow\n", 0, ""),
    ("androidtv11", "appops set --uid com.no.such MANAGE_EXTERNAL_STORAGE deny", "", 1,
     "Error: No UID for com.no.such in user 0\n"),
    ("firetv", "svc power stayon usb; settings get global stay_on_while_plugged_in", "2\n", 0, ""),
    ("firetv", "svc power stayon maybe", "", 1,
     "usage: svc power stayon [true|false|usb|ac|wireless]\n"),
    ("firetv", "dumpsys battery | grep present", "  present: false\n", 0, ""),
    ("firetv", "dumpsys CompanionService | grep Battery", "", 1,
     "Can't find service: CompanionService\n"),
    ("quest", "dumpsys CompanionService | grep Battery", "  Headset Battery: 84%\n", 0, ""),
    ("quest", "dumpsys OVRRemoteService | grep -o 'Battery: [0-9]*%'",
     "Battery: 70%\nBattery: 55%\n", 0, ""),
    ("quest", "dumpsys battery | grep level", "  level: 84\n", 0, ""),
    ("firetv", "du -sh /sdcard/Android/data/org.xbmc.kodi/nothing", "", 1,
     "du: /sdcard/Android/data/org.xbmc.kodi/nothing: No such file or directory\n"),
    ("firetv", "du -s /sdcard/Android/data/org.xbmc.kodi | cut -f2",
     "/sdcard/Android/data/org.xbmc.kodi\n", 0, ""),
    ("firetv", "touch /sdcard/DCIM/test.txt && rm /sdcard/DCIM/test.txt", "", 0, ""),
    ("android10denied", "touch /sdcard/Android/data/org.xbmc.kodi/files/test.txt", "", 1,
     "touch: /sdcard/Android/data/org.xbmc.kodi/files/test.txt: Permission denied\n"),
    ("android10denied", "touch /sdcard/DCIM/test.txt", "", 1,
     "touch: /sdcard/DCIM/test.txt: Permission denied\n"),
    ("androidtv11", "busybox find /storage -type d -maxdepth 1 | sort",
     "/storage\n/storage/ABCD-1234\n/storage/emulated\n/storage/self\n", 0, ""),
    ("firetv", "ls /storage", "emulated\nself\n", 0, ""),
    ("firetv", "su -c id", "", 127, "/system/bin/sh: su: not found\n"),
]


class AndroidCommandsTest(DeviceTestCase):
    PROFILES = ("firetv", "androidtv11", "quest", "android10denied")

    def test_commands_answer_as_a_device_does(self):
        for profile, command, stdout, code, stderr in COMMANDS:
            with self.subTest(profile=profile, command=command):
                self.assertShell(self.dev[profile], command, stdout, code, stderr)

    def test_install_and_uninstall_change_the_package_list(self):
        device = self.dev["androidtv11"]
        apk = self.local("tool.apk")
        with open(apk, "w") as f:
            f.write("package=com.example.tool\n")
        out = device.adb("install", "-r", apk)
        self.assertIn("Performing Push Install", out.stdout)
        self.assertTrue(out.stdout.endswith("Success\n"), out.stdout)
        self.assertShell(device, "pm list packages com.example", "package:com.example.tool\n")
        self.assertShell(device, "ls /data/local/tmp", "")
        self.assertShell(device, "pm uninstall -k com.example.tool", "Success\n")
        self.assertShell(device, "pm list packages com.example", "")
        commands = device.shell_commands()
        self.assertIn("pm 'install' '-r' '/data/local/tmp/tool.apk'", commands)
        self.assertIn("rm '/data/local/tmp/tool.apk' </dev/null", commands)

    def test_failed_install_prints_the_profile_failure(self):
        device = self.dev["android10denied"]
        with open(device.real("/data/.emulator/install_result"), "w") as f:
            f.write("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n")
        apk = self.local("old.apk")
        with open(apk, "w") as f:
            f.write("package=org.xbmc.kodi\n")
        out = device.adb("install", "-r", apk)
        # With shell_v2 adb passes on pm's exit code; a legacy device would give 0.
        self.assertEqual(out.returncode, 1)
        self.assertTrue(out.stdout.startswith("Performing Push Install\n"), out.stdout)
        self.assertTrue(out.stdout.endswith("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n"))

    def test_install_needs_an_apk_name(self):
        path = self.local("tool.zip")
        open(path, "w").close()
        out = self.dev["firetv"].adb("install", "-r", path)
        self.assertEqual(out.returncode, 1)
        self.assertIn("need APK file on command line", out.stderr)

    def test_started_apps_show_in_ps_until_stopped(self):
        device = self.dev["androidtv11"]
        device.shell("am start -n org.xbmc.kodi/.Splash")
        # Since Android 8 plain ps lists only the caller's processes; ps -A lists all.
        self.assertShell(device, "ps | grep -c org.xbmc.kodi", "0\n", 1)
        self.assertEqual(device.shell("ps -A | grep org.xbmc.kodi").stdout.split()[-1],
                         "org.xbmc.kodi")
        device.shell("am force-stop org.xbmc.kodi")
        self.assertShell(device, "ps -A | grep -c org.xbmc.kodi", "0\n", 1)
        old = self.dev["firetv"]
        old.shell("am start -n org.xbmc.kodi/.Splash")
        self.assertShell(old, "ps | grep -c org.xbmc.kodi", "1\n")

    def test_input_events_are_recorded(self):
        device = self.dev["firetv"]
        device.shell("input keyevent 26; input text 'a%sb;$x'; input keyevent 3 4")
        self.assertShell(device, "input bogus", "", 1,
                         device.shell("input").stderr)
        self.assertEqual(device.events(), [["input", "keyevent", "26"],
                                           ["input", "text", "a%sb;$x"],
                                           ["input", "keyevent", "3", "4"]])

    def test_screencap_writes_a_png(self):
        device = self.dev["quest"]
        self.assertShell(device, "screencap -p /data/local/tmp/shot.png", "")
        pulled = self.local("shot.png")
        self.assertEqual(device.adb("pull", "/data/local/tmp/shot.png", pulled).returncode, 0)
        with open(pulled, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertShell(device, "screencap -p /system/shot.png", "", 1,
                         "Error opening file: /system/shot.png (Permission denied)\n")

    def test_reboot_forgets_set_properties_and_running_apps(self):
        device = self.dev["quest"]
        device.shell("setprop debug.oculus.refreshrate 90; setprop persist.test.kept 1; "
                     "settings put global stay_on_while_plugged_in 3; am start -n org.xbmc.kodi/.Splash")
        out = device.adb("reboot")
        self.assertEqual(out.returncode, 0)
        device.adb("wait-for-disconnect", timeout=20)
        out = device.adb("wait-for-device", "shell",
                         "getprop debug.oculus.refreshrate; getprop persist.test.kept; "
                         "settings get global stay_on_while_plugged_in; ps -A | grep -c kodi",
                         timeout=20)
        self.assertEqual(out.stdout, "72\n1\n3\n0\n")
        self.assertIn({"service": "reboot", "arg": ""},
                      [{k: r.get(k) for k in ("service", "arg")} for r in device.records()])


if __name__ == "__main__":
    unittest.main()

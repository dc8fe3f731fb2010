#!/usr/bin/python3
"""An emulated Android device for the real adb client.

One process serves one device on 127.0.0.1. It speaks the device side of the
adb transport over TCP, runs shell commands with a static busybox inside a
chroot of a freshly built device root (as the shell user, uid 2000, like adbd
on a retail device) and keeps every request it gets in a JSON-lines record.

Run as root: chroot and the device nodes need it.
"""

import argparse
import ctypes
import errno
import fcntl
import json
import os
import queue
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PROFILE_DIR = os.path.join(HERE, "profiles")
DEVICE_BIN_DIR = os.path.join(HERE, "devicebin")
BUSYBOX = "/bin/busybox"
CHROOT = "/usr/sbin/chroot"

A_CNXN = 0x4E584E43
A_OPEN = 0x4E45504F
A_OKAY = 0x59414B4F
A_CLSE = 0x45534C43
A_WRTE = 0x45545257
A_AUTH = 0x48545541
AUTH_TOKEN, AUTH_SIGNATURE, AUTH_RSAPUBLICKEY = 1, 2, 3
VERSION = 0x01000001
DEVICE_MAX_DATA = 262144
SYNC_MAX_DATA = 64 * 1024

SHELL_UID = 2000
# shell, sdcard_rw, sdcard_r, everybody: the groups adbd gives its shell.
SHELL_GROUPS = (2000, 1015, 1028, 9997)
STATE = "/data/.emulator"
MARKER = ".emulated-device-root"

# Applets a device must not get: they would act on the host, not the device.
UNSAFE_APPLETS = {"reboot", "poweroff", "halt", "init", "linuxrc", "shutdown"}

SHELL_ENV = {
    "PATH": "/sbin:/system/sbin:/system/bin:/system/xbin:/vendor/bin",
    "HOME": "/",
    "TMPDIR": "/data/local/tmp",
    "ANDROID_ROOT": "/system",
    "ANDROID_DATA": "/data",
    "EXTERNAL_STORAGE": "/sdcard",
    "HOSTNAME": "localhost",
    "USER": "shell",
    "LOGNAME": "shell",
    "SHELL": "/system/bin/sh",
    # Not set on a device; this busybox needs it to print UTF-8 names as they are.
    "LANG": "C.UTF-8",
}

DEFAULT_BATTERY = """Current Battery Service state:
  AC powered: true
  USB powered: false
  Wireless powered: false
  status: 2
  health: 2
  present: true
  level: 50
  scale: 100
  voltage: 4000
  temperature: 250
  technology: Li-ion
"""

# A small Kodi data folder, as a media centre leaves it after its first start.
KODI_FILES = {
    "userdata/guisettings.xml": "<settings version=\"2\">\n</settings>\n",
    "userdata/sources.xml": "<sources>\n    <video>\n        <default pathversion=\"1\"></default>\n"
                            "    </video>\n</sources>\n",
    "userdata/Database/Textures13.db": "",
    "userdata/Thumbnails/0/": None,
    "userdata/keymaps/": None,
    "addons/packages/": None,
    "media/": None,
    "temp/kodi.log": "2024-01-01 12:00:00.000 T:1234    info <general>: Starting Kodi (19.4).\n",
}


def log(msg):
    sys.stderr.write("emulator[%d]: %s\n" % (os.getpid(), msg))
    sys.stderr.flush()


# ---------------------------------------------------------------- profiles

def load_profile(name_or_path):
    path = name_or_path
    if not os.path.sep in path and not path.endswith(".json"):
        path = os.path.join(PROFILE_DIR, name_or_path + ".json")
    with open(path, encoding="utf-8") as f:
        profile = json.load(f)
    profile.setdefault("name", os.path.splitext(os.path.basename(path))[0])
    profile.setdefault("behaviour", "normal")
    profile.setdefault("features", ["shell_v2"])
    profile.setdefault("legacy_pty", False)
    profile.setdefault("properties", {})
    profile.setdefault("settings", {})
    profile.setdefault("packages", [])
    profile.setdefault("install_result", "Success")
    profile.setdefault("storage", {})
    profile.setdefault("dumpsys", {})
    profile.setdefault("files", {})
    profile.setdefault("boot_seconds", 0.3)
    profile.setdefault("kodi_data", [])
    profile["dumpsys"].setdefault("battery", DEFAULT_BATTERY)
    for ns in ("global", "secure", "system"):
        profile["settings"].setdefault(ns, {})
    return profile


def banner(profile):
    props = profile["properties"]
    parts = ["%s=%s" % (k, props.get(k, "")) for k in
             ("ro.product.name", "ro.product.model", "ro.product.device")]
    parts.append("features=" + ",".join(profile["features"]))
    return ("device::" + ";".join(parts)).encode()


# ---------------------------------------------------------------- device root

def png_bytes(width=64, height=36):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes((x * 4 % 256, y * 7 % 256, 160))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


class DeviceRoot:
    """Builds the device's file tree and keeps its boot-time state."""

    def __init__(self, path, profile, mounts=None):
        self.path = os.path.abspath(path)
        self.profile = profile
        self.mounts = mounts  # for the small volumes (storage "small_volumes")
        self.prelude = ""

    def real(self, dev_path):
        return os.path.join(self.path, dev_path.lstrip("/"))

    def mkdir(self, dev_path, mode=0o755, uid=0, gid=0):
        p = self.real(dev_path)
        os.makedirs(p, exist_ok=True)
        os.chown(p, uid, gid)
        os.chmod(p, mode)

    def write(self, dev_path, data, mode=0o644, uid=0, gid=0):
        p = self.real(dev_path)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        os.chown(p, uid, gid)
        os.chmod(p, mode)

    def symlink(self, target, dev_path):
        os.symlink(target, self.real(dev_path))

    def prepare_folder(self):
        if os.path.lexists(self.path):
            if not os.path.isdir(self.path) or os.path.islink(self.path):
                raise SystemExit("--root %s is not a folder" % self.path)
            entries = os.listdir(self.path)
            if entries and MARKER not in entries:
                raise SystemExit("--root %s is not empty and not a device root; "
                                 "refusing to wipe it" % self.path)
            shutil.rmtree(self.path)
        os.makedirs(self.path)
        open(os.path.join(self.path, MARKER), "w").close()

    def build(self):
        self.prepare_folder()
        os.chmod(self.path, 0o755)
        self._system()
        self._devices()
        self._data()
        self._storage()
        self._profile_files()
        self.write_state()

    def _system(self):
        for d in ("/system", "/system/bin", "/system/xbin", "/system/etc", "/vendor",
                  "/vendor/bin", "/sbin", "/dev", "/mnt", "/acct", "/config", "/cache"):
            self.mkdir(d)
        self.symlink("/system/etc", "/etc")
        shutil.copy(BUSYBOX, self.real("/system/bin/busybox"))
        os.chmod(self.real("/system/bin/busybox"), 0o755)
        scripts = sorted(os.listdir(DEVICE_BIN_DIR))
        for name in scripts:
            shutil.copy(os.path.join(DEVICE_BIN_DIR, name), self.real("/system/bin/" + name))
            os.chmod(self.real("/system/bin/" + name), 0o755)
        applets = subprocess.run([BUSYBOX, "--list"], capture_output=True, text=True,
                                 check=True).stdout.split()
        for applet in applets:
            if applet in UNSAFE_APPLETS or applet in scripts or applet == "busybox":
                continue
            self.symlink("busybox", "/system/bin/" + applet)
        # This busybox's shell runs its own applets before looking at PATH; shell
        # functions come first, so they put the device's commands in front.
        self.prelude = "".join('%s() { /system/bin/%s "$@"; }; ' % (name, name)
                               for name in scripts if name in applets)
        # A retail device has no su; this busybox has one.
        self.prelude += 'su() { echo "/system/bin/sh: su: not found" >&2; return 127; }; '
        self.write("/system/etc/mkshrc", self.prelude + "\n")
        self.write("/system/etc/passwd",
                   "root:x:0:0:root:/:/system/bin/sh\nsystem:x:1000:1000::/:/system/bin/sh\n"
                   "shell:x:2000:2000::/:/system/bin/sh\nu0_a100:x:10100:10100::/:/system/bin/sh\n")
        self.write("/system/etc/group",
                   "root:x:0:\nsystem:x:1000:\nsdcard_rw:x:1015:\nmedia_rw:x:1023:\n"
                   "sdcard_r:x:1028:\nshell:x:2000:\neverybody:x:9997:\nu0_a100:x:10100:\n")
        props = "".join("%s=%s\n" % kv for kv in sorted(self.profile["properties"].items()))
        self.write("/system/build.prop", props)
        os.chmod(self.real("/system"), 0o755)

    def _devices(self):
        for name, minor in (("null", 3), ("zero", 5), ("random", 8), ("urandom", 9)):
            p = self.real("/dev/" + name)
            try:
                os.mknod(p, 0o666 | stat.S_IFCHR, os.makedev(1, minor))
                os.chmod(p, 0o666)
            except OSError as e:
                if name == "null":
                    raise SystemExit("cannot create /dev/null in the device root: %s" % e)

    def _data(self):
        self.mkdir("/data", 0o771, 1000, 1000)
        self.mkdir("/data/local", 0o751)
        self.mkdir("/data/local/tmp", 0o771, SHELL_UID, SHELL_UID)
        self.mkdir("/data/app", 0o771, 1000, 1000)
        self.mkdir("/data/data", 0o771, 1000, 1000)
        self.mkdir(STATE, 0o755, SHELL_UID, SHELL_UID)
        for sub in ("prop", "settings", "settings/global", "settings/secure",
                    "settings/system", "packages", "running", "appops", "dumpsys"):
            self.mkdir(STATE + "/" + sub, 0o755, SHELL_UID, SHELL_UID)
        own = dict(uid=SHELL_UID, gid=SHELL_UID)
        self.write(STATE + "/events", b"", **own)
        self.write(STATE + "/screen.png", png_bytes(), **own)
        self.write(STATE + "/install_result", self.profile["install_result"] + "\n", **own)
        for ns, values in self.profile["settings"].items():
            for key, value in values.items():
                self.write("%s/settings/%s/%s" % (STATE, ns, key), str(value), **own)
        for pkg in self.profile["packages"]:
            self.write(STATE + "/packages/" + pkg, "/data/app/%s-1/base.apk\n" % pkg, **own)
        for service, text in self.profile["dumpsys"].items():
            self.write(STATE + "/dumpsys/" + service, text, **own)

    def _storage(self):
        storage = self.profile["storage"]
        mode = int(storage.get("sdcard_mode", "0771"), 8)
        self.mkdir("/storage", 0o755)
        internal = storage.get("internal")
        if internal:
            # Older devices: the internal card is a volume of its own under
            # /storage, and /sdcard a link to it.
            primary = "/storage/" + internal
            self.mkdir(primary, mode, 0, 1015)
            self.symlink(primary, "/sdcard")
        else:
            primary = "/storage/emulated/0"
            self.mkdir("/storage/emulated", 0o711, 0, 1015)
            self.mkdir(primary, mode, 0, 1015)
            self.mkdir("/storage/self", 0o755)
            self.symlink(primary, "/storage/self/primary")
            self.symlink("/storage/self/primary", "/sdcard")
        self.mkdir("/mnt/sdcard", 0o755)
        for d in ("Android", "Android/data", "Android/obb", "DCIM", "Download", "Movies",
                  "Music", "Pictures"):
            self.mkdir(primary + "/" + d, 0o771, 0, 1015)
        for pkg in self.profile["packages"]:
            self.mkdir(primary + "/Android/data/%s/files" % pkg, 0o771, 0, 1015)
            self.mkdir(primary + "/Android/data/" + pkg, 0o771, 0, 1015)
        removable = storage.get("removable")
        if removable:
            self.mkdir("/storage/" + removable, 0o771, 0, 1015)
            self.mkdir("/storage/%s/Android/data" % removable, 0o771, 0, 1015)
            self.mkdir("/storage/%s/Android" % removable, 0o771, 0, 1015)
        for name, size in sorted(storage.get("small_volumes", {}).items()):
            # A card of that size: the shell and sync both meet the kernel's ENOSPC.
            volume = "/storage/" + name
            self.mkdir(volume, 0o771, 0, 1015)
            if self.mounts is None:
                raise SystemExit("small volume %s: no mount namespace to mount it in" % name)
            try:
                self.mounts.small_volume(self.real(volume), size)
            except OSError as e:
                raise SystemExit("small volume %s: %s" % (name, e.strerror or e))
            self.mkdir(volume + "/Android", 0o771, 0, 1015)
            self.mkdir(volume + "/Android/data", 0o771, 0, 1015)

    def _profile_files(self):
        files = {}
        for pkg in self.profile["kodi_data"]:
            base = "/sdcard/Android/data/%s/files/.kodi/" % pkg
            files.update({base + rel: content for rel, content in KODI_FILES.items()})
        files.update(self.profile["files"])
        for dev_path, text in files.items():
            p = self.resolve(dev_path)
            parent = os.path.dirname(p)
            if not os.path.isdir(parent):
                os.makedirs(parent)
                self._chown_tree(parent)
            if dev_path.endswith("/"):
                os.makedirs(p, exist_ok=True)
                os.chown(p, 0, 1015)
                os.chmod(p, 0o771)
            else:
                with open(p, "w", encoding="utf-8") as f:
                    f.write(text)
                os.chown(p, 0, 1015)
                os.chmod(p, 0o660)
        # Denied last: it makes folders unwritable for the shell user.
        for dev_path in self.profile["storage"].get("deny_write", []):
            p = self.resolve(dev_path)
            os.makedirs(p, exist_ok=True)
            os.chown(p, 0, 0)
            os.chmod(p, 0o555)

    def _chown_tree(self, real_dir):
        while real_dir.startswith(self.path + "/storage/") and not os.stat(real_dir).st_gid:
            os.chown(real_dir, 0, 1015)
            os.chmod(real_dir, 0o771)
            real_dir = os.path.dirname(real_dir)

    def write_state(self):
        """Properties as a device has them after boot: the profile's plus persisted ones."""
        prop_dir = self.real(STATE + "/prop")
        for name in os.listdir(prop_dir):
            if not name.startswith("persist."):
                os.unlink(os.path.join(prop_dir, name))
        for key, value in self.profile["properties"].items():
            if not os.path.exists(os.path.join(prop_dir, key)):
                self.write("%s/prop/%s" % (STATE, key), str(value), uid=SHELL_UID, gid=SHELL_UID)
        running = self.real(STATE + "/running")
        for name in os.listdir(running):
            os.unlink(os.path.join(running, name))

    def resolve(self, dev_path, follow_last=True):
        """The host path of a device path, following the device's symlinks inside the root."""
        pending = [p for p in dev_path.split("/") if p not in ("", ".")]
        done = []
        hops = 0
        while pending:
            comp = pending.pop(0)
            if comp == "..":
                if done:
                    done.pop()
                continue
            candidate = os.path.join(self.path, *done, comp)
            if (pending or follow_last) and os.path.islink(candidate):
                hops += 1
                if hops > 40:
                    raise OSError(errno.ELOOP, os.strerror(errno.ELOOP))
                target = os.readlink(candidate)
                if target.startswith("/"):
                    done = []
                pending = [p for p in target.split("/") if p not in ("", ".")] + pending
                continue
            done.append(comp)
        return os.path.join(self.path, *done)

    def is_read_only(self, real_path):
        rel = os.path.relpath(real_path, self.path).split(os.sep)
        return len(rel) <= 1 or rel[0] in ("system", "vendor", "sbin")


def shell_may(st, bits):
    """Whether the shell user has the given rwx bits (4, 2, 1) on a file it stat'ed."""
    if st.st_uid == SHELL_UID:
        return (st.st_mode >> 6) & bits == bits
    if st.st_gid in SHELL_GROUPS:
        return (st.st_mode >> 3) & bits == bits
    return st.st_mode & bits == bits


# ---------------------------------------------------------------- record

class Record:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.seq = 0
        open(path, "w").close()

    def add(self, **fields):
        with self.lock:
            self.seq += 1
            entry = {"seq": self.seq, "time": round(time.time(), 6)}
            entry.update(fields)
            with open(self.path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")


def text(data):
    return data.decode("utf-8", "surrogateescape")


# ---------------------------------------------------------------- faults

CLONE_NEWNS = 0x00020000
MS_RDONLY, MS_REMOUNT, MS_BIND, MS_REC, MS_PRIVATE = 1, 32, 4096, 16384, 1 << 18
MS_NOSUID, MS_NODEV = 2, 4
MNT_DETACH = 2


class Mounts:
    """Read-only bind mounts in a mount namespace of this process alone.

    Entered before any thread starts, so that every thread and child shares it;
    nothing mounted here is seen outside, and it all goes when the device ends."""

    def __init__(self):
        self.libc = None
        self.error = None
        self.mounted = []
        self.volumes = []  # the small volumes: there for the device's whole life

    def enter_private_namespace(self):
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            if libc.unshare(CLONE_NEWNS) != 0:
                raise OSError(ctypes.get_errno(), "unshare: " + os.strerror(ctypes.get_errno()))
            # Without this a shared / would pass our mounts on to the host.
            if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
                raise OSError(ctypes.get_errno(), "mount: " + os.strerror(ctypes.get_errno()))
            self.libc = libc
        except (OSError, AttributeError) as e:
            self.error = "no private mount namespace (%s)" % e

    def _call(self, fn, *args):
        if fn(*args) != 0:
            err = ctypes.get_errno()
            raise OSError(err, os.strerror(err))

    def read_only(self, real):
        if self.libc is None:
            raise OSError(errno.EPERM, self.error or "no private mount namespace")
        path = real.encode("utf-8", "surrogateescape")
        self._call(self.libc.mount, path, path, None, MS_BIND, None)
        try:
            self._call(self.libc.mount, None, path, None, MS_BIND | MS_REMOUNT | MS_RDONLY, None)
        except OSError:
            self.libc.umount2(path, MNT_DETACH)
            raise
        self.mounted.append(real)

    def release(self, real):
        if real in self.mounted:
            self.mounted.remove(real)
            self.libc.umount2(real.encode("utf-8", "surrogateescape"), MNT_DETACH)

    def release_all(self):
        for real in reversed(list(self.mounted)):
            self.release(real)

    def small_volume(self, real, size):
        """A tmpfs of `size` bytes at real, owned as a removable card is.

        Outside the emulator the folder stays empty: /proc/PID/root shows the
        device's view (PID the emulator's)."""
        if self.libc is None:
            raise OSError(errno.EPERM, self.error or "no private mount namespace")
        path = real.encode("utf-8", "surrogateescape")
        options = ("size=%d,mode=0771,uid=0,gid=1015" % size).encode()
        self._call(self.libc.mount, b"tmpfs", path, b"tmpfs", MS_NOSUID | MS_NODEV, options)
        self.volumes.append(real)

    def release_volumes(self):
        for real in reversed(self.volumes):
            self.libc.umount2(real.encode("utf-8", "surrogateescape"), MNT_DETACH)
        self.volumes = []


class FaultError(Exception):
    pass


class Faults:
    """What the device does wrong: set at start (profile "faults", options) and while
    it runs (the control socket). Each takes effect from the next command or transfer.

    Keys: read_only [device paths], writable [device paths, undoing read_only],
    full {device path: bytes free, null to undo}, drop_sync_after (file bytes),
    drop_shell_after (commands), shell_delay_ms, sync_rate (bytes per second),
    handshake_delay_ms, cut_shell {match, at, drop}, hold {match, service},
    release (true: let every held command go), clear (true: undo all first).
    0 or null turns one off."""

    KEYS = ("clear", "read_only", "writable", "full", "drop_sync_after", "drop_shell_after",
            "shell_delay_ms", "sync_rate", "handshake_delay_ms", "cut_shell", "hold", "release")

    def __init__(self, root, mounts):
        self.root = root
        self.mounts = mounts
        self.lock = threading.Lock()
        self.held = []  # events of the commands and transfers waiting now
        self.reset()

    def reset(self):
        self.read_only = {}  # device path -> host path (mounted)
        self.full = {}  # host path -> [device path, bytes free]
        self.drop_sync_after = None
        self.drop_shell_after = None
        self.shell_delay = 0.0
        self.sync_rate = 0
        self.handshake_delay = 0.0
        self.cut_shell = None  # {"match", "at", "real", "drop"}
        self.hold = None  # {"match", "service"}

    def describe(self):
        return {"read_only": sorted(self.read_only),
                "full": {dev: free for dev, free in self.full.values()},
                "drop_sync_after": self.drop_sync_after,
                "drop_shell_after": self.drop_shell_after,
                "shell_delay_ms": int(self.shell_delay * 1000), "sync_rate": self.sync_rate,
                "handshake_delay_ms": int(self.handshake_delay * 1000),
                "cut_shell": None if self.cut_shell is None else
                {key: self.cut_shell[key] for key in ("match", "at", "drop")},
                "hold": None if self.hold is None else dict(self.hold),
                "held": len(self.held)}

    @staticmethod
    def count(request, key, allow_none=True):
        value = request[key]
        if value is None and allow_none:
            return None
        if isinstance(value, float) and value.is_integer():
            value = int(value)
        if isinstance(value, bool) or not isinstance(value, int) or value < 0:
            raise FaultError("%s: a count of 0 or more expected, not %r" % (key, value))
        return value

    def apply(self, request):
        """Takes a request whole, or (but for mounts already made) not at all."""
        if not isinstance(request, dict):
            raise FaultError("a JSON object expected")
        unknown = sorted(set(request) - set(self.KEYS))
        if unknown:
            raise FaultError("unknown fault: " + ", ".join(unknown))
        for key in ("read_only", "writable"):
            if not isinstance(request.get(key, []), list):
                raise FaultError("%s: a list of device paths expected" % key)
        if not isinstance(request.get("full", {}), dict):
            raise FaultError("full: an object of device path: bytes free expected")
        counts = {key: self.count(request, key) for key in
                  ("drop_sync_after", "drop_shell_after", "shell_delay_ms", "sync_rate",
                   "handshake_delay_ms") if key in request}
        full = {}
        for path, free in request.get("full", {}).items():
            free = None if free is None else self.count({"full": free}, "full", False)
            full[path] = (self.host_path(path, must_exist=free is not None), free)
        read_only = {path: self.host_path(path) for path in request.get("read_only", [])}
        cut = self.cut_request(request["cut_shell"]) if "cut_shell" in request else False
        hold = self.hold_request(request["hold"]) if "hold" in request else False
        if not isinstance(request.get("release", False), bool):
            raise FaultError("release: true or false expected")
        with self.lock:
            if request.get("clear") or request.get("release"):
                for event in self.held:
                    event.set()
                self.held = []
            if request.get("clear"):
                self.mounts.release_all()
                self.reset()
            for path in request.get("writable", []):
                real = self.read_only.pop(path, None)
                if real is not None:
                    self.mounts.release(real)
            for path, real in read_only.items():
                if path in self.read_only:
                    continue
                try:
                    self.mounts.read_only(real)
                except OSError as e:
                    raise FaultError("cannot make %s read-only: %s" % (path, e.strerror))
                self.read_only[path] = real
            for path, (real, free) in full.items():
                if free is None:
                    self.full.pop(real, None)
                else:
                    self.full[real] = [path, free]
            if "drop_sync_after" in counts:
                self.drop_sync_after = counts["drop_sync_after"]
            if "drop_shell_after" in counts:
                self.drop_shell_after = counts["drop_shell_after"]
            if "shell_delay_ms" in counts:
                self.shell_delay = (counts["shell_delay_ms"] or 0) / 1000.0
            if "sync_rate" in counts:
                self.sync_rate = counts["sync_rate"] or 0
            if "handshake_delay_ms" in counts:
                self.handshake_delay = (counts["handshake_delay_ms"] or 0) / 1000.0
            if cut is not False:
                self.cut_shell = cut
            if hold is not False:
                self.hold = hold
            return self.describe()

    def cut_request(self, value):
        if value is None:
            return None
        if not isinstance(value, dict) or set(value) - {"match", "at", "drop"}:
            raise FaultError("cut_shell: an object of match, at and drop expected")
        match = value.get("match")
        if not isinstance(match, str) or not match:
            raise FaultError("cut_shell: match, a text of the command, expected")
        if not isinstance(value.get("drop", False), bool):
            raise FaultError("cut_shell: drop: true or false expected")
        at = value.get("at")
        real = None
        if at is not None:
            real = self.host_path(at)
            if not os.path.isfile(real):
                raise FaultError("cut_shell: at must name a file, not " + at)
        return {"match": match, "at": at, "real": real, "drop": value.get("drop", False)}

    @staticmethod
    def hold_request(value):
        if value is None:
            return None
        if not isinstance(value, dict) or set(value) - {"match", "service"}:
            raise FaultError("hold: an object of match and service expected")
        match = value.get("match")
        service = value.get("service", "shell")
        if not isinstance(match, str) or not match or service not in ("shell", "sync"):
            raise FaultError("hold: match, a text, and service, \"shell\" or \"sync\", expected")
        return {"match": match, "service": service}

    def host_path(self, dev_path, must_exist=True):
        if not isinstance(dev_path, str) or not dev_path.startswith("/"):
            raise FaultError("an absolute device path expected, not %r" % (dev_path,))
        real = self.root.resolve(dev_path)
        if must_exist and not os.path.lexists(real):
            raise FaultError("no such file or folder on the device: " + dev_path)
        return real

    # ---- asked by the services

    def space_for(self, real):
        """The folder of a full fault that holds real, or None."""
        with self.lock:
            best = None
            for key in self.full:
                if (real == key or real.startswith(key + "/")) and (best is None
                                                                    or len(key) > len(best)):
                    best = key
            return best

    def space_left(self, key):
        with self.lock:
            entry = self.full.get(key)
            return entry[1] if entry else None

    def use_space(self, key, size):
        with self.lock:
            entry = self.full.get(key)
            if entry:
                entry[1] = max(0, entry[1] - size)

    def take_sync_drop(self):
        with self.lock:
            after, self.drop_sync_after = self.drop_sync_after, None
            return after

    def give_back_sync_drop(self, after):
        with self.lock:
            if self.drop_sync_after is None:
                self.drop_sync_after = after

    def take_cut(self, command):
        """The cut fault when this command is the one it waits for (taken)."""
        with self.lock:
            cut = self.cut_shell
            if cut is None or cut["match"] not in command:
                return None
            self.cut_shell = None
            return cut

    def give_back_cut(self, cut):
        with self.lock:
            if self.cut_shell is None:
                self.cut_shell = cut

    def take_hold(self, service, what):
        """An event to wait on when this command or transfer is the one to hold."""
        with self.lock:
            hold = self.hold
            if hold is None or hold["service"] != service or hold["match"] not in what:
                return None
            self.hold = None
            event = threading.Event()
            self.held.append(event)
            return event

    def done_holding(self, event):
        with self.lock:
            if event in self.held:
                self.held.remove(event)

    def shell_drop_due(self):
        """Counts one arriving shell command; True when it is the one to drop."""
        if self.drop_shell_after is None:
            return False
        with self.lock:
            if self.drop_shell_after is None:
                return False
            if self.drop_shell_after == 0:
                self.drop_shell_after = None
                return True
            self.drop_shell_after -= 1
            return False


def fault_options(ap):
    """The faults as command-line options (emulator.py and adbenv.py share them)."""
    ap.add_argument("--read-only", action="append", default=[], metavar="PATH",
                    help="a device path or subtree where every write is refused")
    ap.add_argument("--full", action="append", default=[], metavar="PATH=BYTES",
                    help="pushes below PATH fail once BYTES more are written")
    ap.add_argument("--drop-sync-after", type=int, metavar="BYTES",
                    help="the next push or pull drops the connection after BYTES file bytes")
    ap.add_argument("--drop-shell-after", type=int, metavar="N",
                    help="the connection drops when the shell command after the next N arrives")
    ap.add_argument("--shell-delay", type=int, metavar="MS", help="delay before each shell command")
    ap.add_argument("--sync-rate", type=int, metavar="BYTES_PER_S",
                    help="throughput limit of push and pull")
    ap.add_argument("--handshake-delay", type=int, metavar="MS",
                    help="delay before the device answers a connection")
    ap.add_argument("--json", metavar="OBJECT",
                    help="faults as one JSON object (the keys of Faults), before the options")


def volume_options(ap):
    """Options of the device's build (emulator.py and adbenv.py share them)."""
    ap.add_argument("--small-volume", action="append", default=[], metavar="NAME=BYTES",
                    help="a removable volume /storage/NAME that holds only BYTES")


def small_volumes(args):
    """The --small-volume options as the storage field "small_volumes" takes them."""
    volumes = {}
    for item in args.small_volume:
        name, sep, size = item.partition("=")
        if not sep or not size.isdigit() or not name or "/" in name:
            raise SystemExit("--small-volume takes NAME=BYTES, not %r" % item)
        volumes[name] = int(size)
    return volumes


def volume_argv(args):
    """The --small-volume options of a command line, as the emulator takes them."""
    return [arg for item in args.small_volume for arg in ("--small-volume", item)]


def fault_request(args):
    """The faults the options of fault_options() ask for, as a control request."""
    try:
        request = json.loads(args.json) if args.json else {}
    except ValueError as e:
        raise SystemExit("--json: %s" % e)
    if args.read_only:
        request["read_only"] = list(request.get("read_only", [])) + args.read_only
    if args.full:
        full = request.setdefault("full", {})
        for item in args.full:
            path, sep, size = item.rpartition("=")
            if not sep or not size.isdigit():
                raise SystemExit("--full takes PATH=BYTES, not %r" % item)
            full[path] = int(size)
    for option, key in (("drop_sync_after", "drop_sync_after"),
                        ("drop_shell_after", "drop_shell_after"), ("shell_delay", "shell_delay_ms"),
                        ("sync_rate", "sync_rate"), ("handshake_delay", "handshake_delay_ms")):
        if getattr(args, option) is not None:
            request[key] = getattr(args, option)
    return request


class Control:
    """The control socket: one JSON request per connection, one JSON answer.

    An abstract Unix socket (no file, no port), named in the device's facts."""

    def __init__(self, device):
        self.device = device
        self.name = "emulated-device-%d-%s" % (os.getpid(), os.urandom(6).hex())
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind("\0" + self.name)
        self.sock.listen(8)
        self.sock.settimeout(0.5)

    def serve(self):
        while not self.device.stopping.is_set():
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:
                break
            with conn:
                self.answer(conn)
        self.sock.close()

    def answer(self, conn):
        conn.settimeout(10)
        data = b""
        try:
            while not data.endswith(b"\n"):
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
            try:
                faults = self.device.faults.apply(json.loads(data.decode("utf-8")))
                reply = {"ok": True, "faults": faults}
            except (ValueError, FaultError) as e:
                reply = {"ok": False, "error": str(e)}
            conn.sendall(json.dumps(reply).encode() + b"\n")
        except OSError:
            pass


def control_request(name, request, timeout=10):
    """Sends one request to a device's control socket; its answer as a dict."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(timeout)
        s.connect("\0" + name)
        s.sendall(json.dumps(request).encode() + b"\n")
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    return json.loads(data.decode("utf-8"))


# ---------------------------------------------------------------- transport

class ConnectionClosed(Exception):
    pass


class Stream:
    """One adb stream: our id, the host's id, flow control both ways."""

    def __init__(self, conn, local_id, remote_id):
        self.conn = conn
        self.local_id = local_id
        self.remote_id = remote_id
        self.inbox = queue.Queue()
        self.can_send = threading.Event()
        self.can_send.set()
        self.closed = False
        self.wlock = threading.Lock()
        self.children = []

    def write(self, data):
        """Sends data in as few WRTE packets as the payload limit allows."""
        with self.wlock:
            view = memoryview(data)
            step = self.conn.max_data
            for off in range(0, len(view), step):
                while not self.can_send.wait(0.5):
                    if self.closed or self.conn.dead:
                        return False
                if self.closed or self.conn.dead:
                    return False
                self.can_send.clear()
                self.conn.send(A_WRTE, self.local_id, self.remote_id, view[off:off + step])
        return True

    def wait_acked(self, timeout=10.0):
        """Waits until the host took the last WRTE; False when the stream went first."""
        deadline = time.monotonic() + timeout
        while not self.can_send.wait(0.5):
            if self.closed or self.conn.dead or time.monotonic() > deadline:
                return False
        return True

    def read(self):
        """Next chunk from the host, acknowledged; None once the stream is gone."""
        while True:
            try:
                data = self.inbox.get(timeout=0.5)
            except queue.Empty:
                if self.closed or self.conn.dead:
                    return None
                continue
            if data is None:
                return None
            self.conn.send(A_OKAY, self.local_id, self.remote_id)
            return data

    def close(self):
        if not self.closed:
            self.closed = True
            self.kill_children()
            self.conn.send(A_CLSE, self.local_id, self.remote_id)
            self.conn.forget(self)
        self.inbox.put(None)

    def closed_by_host(self):
        self.closed = True
        self.kill_children()
        self.can_send.set()
        self.inbox.put(None)

    def kill_children(self):
        for child in self.children:
            if child.poll() is None:
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except OSError:
                    pass


class Connection:
    def __init__(self, device, sock, number):
        self.device = device
        self.sock = sock
        self.number = number
        self.slock = threading.Lock()
        self.streams = {}
        self.next_id = 1
        self.dead = False
        self.max_data = DEVICE_MAX_DATA
        self.rbuf = bytearray()

    def send(self, cmd, arg0, arg1, data=b""):
        header = struct.pack("<6I", cmd, arg0, arg1, len(data), 0, cmd ^ 0xFFFFFFFF)
        try:
            with self.slock:
                self.sock.sendall(header)
                if data:
                    self.sock.sendall(data)
        except OSError:
            self.dead = True

    def recv_exact(self, n):
        while len(self.rbuf) < n:
            if self.device.stopping.is_set() or self.dead:
                raise ConnectionClosed()
            try:
                chunk = self.sock.recv(max(n - len(self.rbuf), 1 << 20))
            except socket.timeout:
                continue
            except OSError:
                raise ConnectionClosed()
            if not chunk:
                raise ConnectionClosed()
            self.rbuf += chunk
        data = bytes(self.rbuf[:n])
        del self.rbuf[:n]
        return data

    def recv_packet(self):
        cmd, arg0, arg1, length, _check, _magic = struct.unpack("<6I", self.recv_exact(24))
        if length > 16 * 1024 * 1024:
            raise ConnectionClosed()
        return cmd, arg0, arg1, self.recv_exact(length) if length else b""

    def forget(self, stream):
        self.streams.pop(stream.local_id, None)

    def run(self):
        try:
            self.sock.settimeout(0.5)
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.serve()
        except ConnectionClosed:
            pass
        finally:
            self.shutdown()

    def shutdown(self):
        self.dead = True
        for stream in list(self.streams.values()):
            stream.closed_by_host()
        self.streams.clear()
        try:
            self.sock.close()
        except OSError:
            pass
        self.device.connection_ended(self)

    def serve(self):
        behaviour = self.device.profile["behaviour"]
        if behaviour == "silent":
            while True:
                self.recv_exact(1)
        connected = False
        while True:
            cmd, arg0, arg1, data = self.recv_packet()
            if cmd == A_CNXN:
                self.max_data = max(4096, min(arg1 or DEVICE_MAX_DATA, DEVICE_MAX_DATA))
                delay = self.device.faults.handshake_delay
                extra = {"delay_ms": int(delay * 1000)} if delay else {}
                self.device.record.add(conn=self.number, service="connect", banner=text(data),
                                       **extra)
                if delay:
                    time.sleep(delay)
                if behaviour == "refuse-auth":
                    self.send(A_AUTH, AUTH_TOKEN, 0, os.urandom(20))
                    continue
                self.device.wait_booted()
                self.send(A_CNXN, VERSION, DEVICE_MAX_DATA, banner(self.device.profile))
                connected = True
            elif cmd == A_AUTH:
                if arg0 == AUTH_SIGNATURE:
                    # Never accept a key: the host keeps asking, then gives up.
                    self.send(A_AUTH, AUTH_TOKEN, 0, os.urandom(20))
            elif not connected:
                continue
            elif cmd == A_OPEN:
                self.open_stream(arg0, data.rstrip(b"\0"))
            elif cmd == A_OKAY:
                stream = self.streams.get(arg1)
                if stream:
                    stream.can_send.set()
            elif cmd == A_WRTE:
                stream = self.streams.get(arg1)
                if stream and not stream.closed:
                    stream.inbox.put(data)
            elif cmd == A_CLSE:
                stream = self.streams.pop(arg1, None)
                if stream:
                    stream.closed_by_host()

    def open_stream(self, remote_id, service):
        handler, arg = self.device.services.lookup(service)
        if not self.device.booted.is_set():
            # Going down: no new commands.
            self.send(A_CLSE, 0, remote_id)
            return
        if handler is None:
            self.device.record.add(conn=self.number, service="unknown", command=text(service))
            self.send(A_CLSE, 0, remote_id)
            return
        if service.startswith((b"shell", b"exec:")) and self.device.faults.shell_drop_due():
            self.device.record.add(conn=self.number, service="fault", fault="drop_shell",
                                   command=text(service))
            self.drop()
            return
        stream = Stream(self, self.next_id, remote_id)
        self.next_id += 1
        self.streams[stream.local_id] = stream
        self.send(A_OKAY, stream.local_id, remote_id)
        t = threading.Thread(target=self.run_handler, args=(handler, stream, arg), daemon=True)
        t.start()

    def run_handler(self, handler, stream, arg):
        try:
            handler(self, stream, arg)
        except Exception as e:  # a faulty request must not take the device down
            log("service failed: %r" % e)
        finally:
            stream.close()

    def drop(self):
        """Ends the TCP connection without a word, as a device going down does."""
        self.dead = True
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


# ---------------------------------------------------------------- services

def wait_released(device, conn, stream, service, what, **fields):
    """Holds a command or transfer that the hold fault names until a test releases
    it (or the host gives up on it, or the device stops)."""
    event = device.faults.take_hold(service, what)
    if event is None:
        return
    device.record.add(conn=conn.number, service="fault", fault="hold", **fields)
    while not event.wait(0.1):
        if stream.closed or conn.dead or device.stopping.is_set():
            break
    device.faults.done_holding(event)
    device.record.add(conn=conn.number, service="fault", fault="released", **fields)


def take_lease(real):
    """A write lease on a device file: whoever opens it then waits in open() until
    the lease is given up, and the holder can tell (F_GETLEASE no longer F_WRLCK).
    None when the file is open elsewhere."""
    try:
        fd = os.open(real, os.O_RDONLY | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)
    except OSError:
        os.close(fd)
        return None
    return fd


def lease_broken(fd):
    return fcntl.fcntl(fd, fcntl.F_GETLEASE) != fcntl.F_WRLCK


def group_running(pgid):
    """Whether a process of the group still runs (a zombie has ended)."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, ppid, pgrp.
        if int(fields[2]) == pgid and fields[0] != b"Z":
            return True
    return False


def wait_group_gone(pgid, timeout=10.0):
    """Waits until every process of the killed group has ended."""
    deadline = time.monotonic() + timeout
    while group_running(pgid) and time.monotonic() < deadline:
        try:
            os.killpg(pgid, signal.SIGKILL)
        except OSError:
            return
        time.sleep(0.002)


def give_up_lease(fd):
    try:
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
    finally:
        os.close(fd)


class Services:
    def __init__(self, device):
        self.device = device

    def lookup(self, service):
        name, _, arg = service.partition(b":")
        if name == b"shell" or name.startswith(b"shell,"):
            options = name.split(b",")[1:]
            if b"v2" in options and "shell_v2" not in self.device.profile["features"]:
                return None, None
            return self.shell, (options, arg)
        table = {b"exec": self.exec_, b"sync": self.sync, b"tcpip": self.tcpip,
                 b"reboot": self.reboot}
        return table.get(name), arg

    # ---- shell

    def spawn(self, command, use_pty, merge_stderr, term=None):
        env = dict(SHELL_ENV)
        if term:
            env["TERM"] = term
        argv = [CHROOT, "--userspec=%d:%d" % (SHELL_UID, SHELL_UID),
                "--groups=" + ",".join(str(g) for g in SHELL_GROUPS),
                self.device.root.path, "/system/bin/sh"]
        if command:
            argv += ["-c", self.device.root.prelude + "\n" + command]
        else:
            # No command: a shell reading the host's input, interactive on a pty
            # (only then does it read ENV, and with it the prelude).
            env["ENV"] = "/system/etc/mkshrc"
            if use_pty:
                argv.append("-i")
        if use_pty:
            master, slave = os.openpty()
            try:
                child = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                         env=env, cwd="/", start_new_session=True)
            finally:
                os.close(slave)
            return child, master, None
        child = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT if merge_stderr else subprocess.PIPE,
                                 env=env, cwd="/", start_new_session=True, bufsize=0)
        return child, None, None if merge_stderr else child.stderr

    def shell(self, conn, stream, request):
        options, command = request
        v2 = b"v2" in options
        term = None
        for opt in options:
            if opt.startswith(b"TERM="):
                term = text(opt[5:])
        if b"pty" in options:
            use_pty = True
        elif b"raw" in options:
            use_pty = False
        else:
            use_pty = not command or (not v2 and self.device.profile["legacy_pty"])
        self.arrived(conn, stream, service="shell", protocol="v2" if v2 else "legacy", pty=use_pty,
                     command=text(command))
        self.run_child(conn, stream, text(command), use_pty, v2, term)

    def exec_(self, conn, stream, command):
        self.arrived(conn, stream, service="exec", protocol="raw", pty=False, command=text(command))
        self.run_child(conn, stream, text(command), False, False, None)

    def arrived(self, conn, stream, **fields):
        """Records a command, then keeps it waiting as long as a slow device would,
        or until a test lets it go."""
        delay = self.device.faults.shell_delay
        if delay:
            fields["delay_ms"] = int(delay * 1000)
        self.device.record.add(conn=conn.number, **fields)
        if delay:
            time.sleep(delay)
        wait_released(self.device, conn, stream, "shell", fields["command"],
                      command=fields["command"])

    def run_child(self, conn, stream, command, use_pty, v2, term):
        faults = self.device.faults
        cut = faults.take_cut(command)
        lease = take_lease(cut["real"]) if cut and cut["at"] else None
        if cut and cut["at"] and lease is None:
            faults.give_back_cut(cut)
            self.device.record.add(conn=conn.number, service="fault", fault="cut_shell",
                                   command=command, at=cut["at"], error="file in use")
            cut = None
        # Cut without a file: the command runs to its end, and its answer is lost.
        discard = cut is not None and lease is None
        child, master, err_file = self.spawn(command, use_pty, not v2, term)
        stream.children.append(child)
        out_fd = master if use_pty else child.stdout.fileno()
        err_fd = err_file.fileno() if err_file else None
        packet_lock = threading.Lock()

        def emit(kind, data):
            if discard:
                return True
            if v2:
                data = struct.pack("<BI", kind, len(data)) + data
            with packet_lock:
                return stream.write(data)

        def pump(fd, kind):
            while True:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    break
                if not data or not emit(kind, data):
                    break

        pumps = [threading.Thread(target=pump, args=(out_fd, 1), daemon=True)]
        if err_fd is not None:
            pumps.append(threading.Thread(target=pump, args=(err_fd, 2), daemon=True))
        for t in pumps:
            t.start()
        feeder = threading.Thread(target=self.feed_stdin, args=(stream, child, master, v2),
                                  daemon=True)
        feeder.start()
        broken = False
        while True:
            try:
                code = child.wait(timeout=0.002 if lease is not None and not broken else 0.5)
                break
            except subprocess.TimeoutExpired:
                if stream.closed or self.device.stopping.is_set():
                    stream.kill_children()
                elif lease is not None and not broken and lease_broken(lease):
                    # The command opened the file: it is stopped there, in that open.
                    broken = True
                    stream.kill_children()
        if lease is not None:
            if broken:
                # The one stopped in its open() may be a child of the shell: until
                # it is gone, giving up the lease would let that open() go on.
                wait_group_gone(child.pid)
            give_up_lease(lease)
            if not broken:
                faults.give_back_cut(cut)
                cut = None
        for t in pumps:
            t.join(timeout=5)
        if not use_pty:
            child.stdout.close()
            if err_file:
                err_file.close()
        if cut is not None:
            # As a connection that went in the middle: no exit status follows.
            self.device.record.add(conn=conn.number, service="fault", fault="cut_shell",
                                   command=command, at=cut["at"], drop=cut["drop"])
            if cut["drop"]:
                conn.drop()
            return
        if v2 and not stream.closed:
            emit(3, bytes([code & 0xFF if code >= 0 else 128 - code]))

    @staticmethod
    def feed_stdin(stream, child, master, v2):
        """Copies the host's input to the child; shell_v2 frames say what each piece is.

        This thread owns the child's input side and is the only one to close it."""
        def put(data):
            view = memoryview(data)
            try:
                while view and (master is not None or not child.stdin.closed):
                    fd = master if master is not None else child.stdin.fileno()
                    view = view[os.write(fd, view):]
            except (OSError, ValueError):
                pass

        pending = bytearray()
        while True:
            data = stream.read()
            if data is None:
                break
            if not v2:
                put(data)
                continue
            pending += data
            while len(pending) >= 5:
                kind, length = struct.unpack("<BI", pending[:5])
                if len(pending) < 5 + length:
                    break
                body = bytes(pending[5:5 + length])
                del pending[:5 + length]
                if kind == 0:
                    put(body)
                elif kind == 4 and master is None:
                    child.stdin.close()
        if master is not None:
            os.close(master)
        else:
            child.stdin.close()

    # ---- sync

    def sync(self, conn, stream, _arg):
        SyncSession(self.device, conn, stream).run()

    # ---- tcpip and reboot

    def tcpip(self, conn, stream, arg):
        port = text(arg)
        self.device.record.add(conn=conn.number, service="tcpip", arg=port)
        if not port.isdigit():
            stream.write(b"invalid port\n")
            return
        self.device.set_prop("service.adb.tcp.port", port)
        stream.write(("restarting in TCP mode port: %s\n" % port).encode())

    def reboot(self, conn, stream, arg):
        self.device.record.add(conn=conn.number, service="reboot", arg=text(arg))
        self.device.booted.clear()
        stream.close()
        time.sleep(0.05)
        self.device.reboot()


class SyncSession:
    """The sync protocol: a byte stream of requests, replies packed per batch."""

    def __init__(self, device, conn, stream):
        self.device = device
        self.root = device.root
        self.conn = conn
        self.stream = stream
        self.buf = bytearray()
        self.out = bytearray()
        self.upload = None  # the SEND in progress
        self.quit = False
        self.faults = device.faults
        self.drop_taken = None  # a drop fault this session took: file bytes it allows
        self.drop_left = None  # file bytes still allowed before the connection drops
        self.rate = 0  # the throughput limit of the transfer in progress
        self.transfer = None
        self.started = self.moved = self.waited = 0

    def record(self, request, path):
        self.device.record.add(conn=self.conn.number, service="sync", request=request,
                               path=text(path))

    def run(self):
        while not self.quit:
            data = self.stream.read()
            if data is None:
                break
            self.buf += data
            ok = self.process()
            if self.out:
                if not self.stream.write(bytes(self.out)):
                    break
                self.out.clear()
            if not ok:
                break
        if self.upload:
            self.upload.abandon()
        if self.drop_taken is not None:
            # Fewer bytes than the fault waits for: it stays for the next transfer.
            self.faults.give_back_sync_drop(self.drop_taken)

    # ---- faults of a transfer

    def begin_transfer(self, request, path):
        wait_released(self.device, self.conn, self.stream, "sync", text(path), request=request,
                      path=text(path))
        if self.drop_taken is None and self.faults.drop_sync_after is not None:
            self.drop_taken = self.drop_left = self.faults.take_sync_drop()
        self.rate = self.faults.sync_rate
        if self.rate:
            self.transfer = (request, text(path))
            self.started = time.monotonic()
            self.moved = self.waited = 0

    def passed(self, size):
        """Counts file bytes through, as slowly as the throughput limit asks."""
        if self.rate:
            self.moved += size
            wait = self.started + self.moved / self.rate - time.monotonic()
            if wait > 0:
                time.sleep(wait)
                self.waited += wait

    def end_transfer(self):
        if self.rate and self.transfer:
            self.device.record.add(conn=self.conn.number, service="fault", fault="sync_rate",
                                   request=self.transfer[0], path=self.transfer[1],
                                   rate=self.rate, bytes=self.moved,
                                   waited=round(self.waited, 3))
        self.transfer = None

    def allowed(self, chunk):
        """The part of chunk that passes before the connection drops, and whether it drops."""
        if self.drop_left is None:
            return chunk, False
        if len(chunk) >= self.drop_left:
            return chunk[:self.drop_left], True
        self.drop_left -= len(chunk)
        return chunk, False

    def drop(self, request, path):
        """The connection goes, as a device that loses its network does."""
        if self.upload:
            self.upload.abandon()  # a daemon removes what it half wrote
            self.upload = None
        self.device.record.add(conn=self.conn.number, service="fault", fault="drop_sync",
                               request=request, path=path, bytes=self.drop_taken)
        self.drop_taken = self.drop_left = None
        self.conn.drop()
        return False

    def process(self):
        pos = 0
        buf = self.buf
        try:
            while len(buf) - pos >= 8:
                rid = bytes(buf[pos:pos + 4])
                length = struct.unpack("<I", buf[pos + 4:pos + 8])[0]
                if self.upload is not None:
                    if rid == b"DATA":
                        if length > SYNC_MAX_DATA:
                            return self.fail("data too long")
                        if len(buf) - pos < 8 + length:
                            break
                        chunk, dropping = self.allowed(buf[pos + 8:pos + 8 + length])
                        pos += 8 + length
                        self.upload.write(chunk)
                        if dropping:
                            return self.drop("SEND", self.upload.path)
                        self.passed(len(chunk))
                        continue
                    if rid == b"DONE":
                        pos += 8
                        upload, self.upload = self.upload, None
                        result = upload.finish(length)
                        self.end_transfer()
                        if upload.out_of_space:
                            self.device.record.add(conn=self.conn.number, service="fault",
                                                   fault="full", path=upload.path,
                                                   bytes=upload.written)
                        if result:
                            return self.fail(result)
                        self.out += b"OKAY" + struct.pack("<I", 0)
                        continue
                    return self.fail("invalid data message")
                if length > 1024:
                    return self.fail("path too long")
                if len(buf) - pos < 8 + length:
                    break
                arg = bytes(buf[pos + 8:pos + 8 + length])
                pos += 8 + length
                if rid == b"STAT":
                    self.record("STAT", arg)
                    self.do_stat(arg)
                elif rid == b"LIST":
                    self.record("LIST", arg)
                    self.do_list(arg)
                elif rid == b"RECV":
                    self.record("RECV", arg)
                    if not self.do_recv(arg):
                        return False
                elif rid == b"SEND":
                    self.record("SEND", arg)
                    self.begin_transfer("SEND", arg)
                    self.upload = Upload(self.root, arg, self.faults)
                elif rid == b"QUIT":
                    self.record("QUIT", b"")
                    self.quit = True
                    return False
                else:
                    return self.fail("unknown command " + text(rid))
        finally:
            del buf[:pos]
        return True

    def fail(self, message):
        msg = message.encode("utf-8", "surrogateescape")
        self.out += b"FAIL" + struct.pack("<I", len(msg)) + msg
        return False

    def do_stat(self, arg):
        path = text(arg)
        try:
            real = self.root.resolve(path, follow_last=path.endswith("/"))
            st = os.stat(real) if path.endswith("/") else os.lstat(real)
            if path.endswith("/") and not stat.S_ISDIR(st.st_mode):
                raise OSError(errno.ENOTDIR, os.strerror(errno.ENOTDIR))
            values = (st.st_mode, st.st_size & 0xFFFFFFFF, int(st.st_mtime) & 0xFFFFFFFF)
        except OSError:
            values = (0, 0, 0)
        self.out += b"STAT" + struct.pack("<3I", *values)

    def do_list(self, arg):
        try:
            real = self.root.resolve(text(arg))
            st = os.stat(real)
            names = [".", ".."] + sorted(os.listdir(real)) if shell_may(st, 5) else []
        except OSError:
            names = []
        for name in names:
            try:
                st = os.lstat(os.path.join(real, name))
            except OSError:
                continue
            raw = name.encode("utf-8", "surrogateescape")
            self.out += b"DENT" + struct.pack("<4I", st.st_mode, st.st_size & 0xFFFFFFFF,
                                              int(st.st_mtime) & 0xFFFFFFFF, len(raw)) + raw
        self.out += b"DONE" + bytes(16)

    def do_recv(self, arg):
        try:
            real = self.root.resolve(text(arg))
            st = os.stat(real)
            if stat.S_ISDIR(st.st_mode):
                raise OSError(errno.EISDIR, os.strerror(errno.EISDIR))
            if not shell_may(st, 4):
                raise OSError(errno.EACCES, os.strerror(errno.EACCES))
            f = open(real, "rb")
        except OSError as e:
            self.fail(e.strerror)
            return False
        self.begin_transfer("RECV", arg)
        with f:
            while True:
                chunk, dropping = self.allowed(f.read(SYNC_MAX_DATA))
                if not chunk and not dropping:
                    break
                self.passed(len(chunk))
                if chunk:
                    self.out += b"DATA" + struct.pack("<I", len(chunk)) + chunk
                if dropping or self.rate or len(self.out) >= (1 << 20):
                    if not self.stream.write(bytes(self.out)):
                        return False
                    self.out.clear()
                if dropping:
                    # The bytes so far reach the host before the connection goes.
                    self.stream.wait_acked()
                    return self.drop("RECV", text(arg))
        self.end_transfer()
        self.out += b"DONE" + struct.pack("<I", 0)
        return True


class Upload:
    """One SEND: checks the target as the shell user would meet it, then writes it."""

    def __init__(self, root, arg, faults):
        self.root = root
        self.faults = faults
        self.error = None
        self.file = None
        self.link_target = None
        self.real = None
        self.space = None  # the full fault whose folder holds the file
        self.written = 0
        self.out_of_space = False
        self.settled = False  # finished or abandoned
        target = text(arg)
        path, sep, mode = target.rpartition(",")
        self.path = path
        if not sep or not mode.isdigit():
            self.error = "missing , in ID_SEND"
            return
        self.mode = int(mode)
        self.is_link = stat.S_ISLNK(self.mode)
        try:
            self.open(path)
        except OSError as e:
            self.error = self.error or "couldn't create file: " + e.strerror

    def open(self, path):
        if path.endswith("/"):
            raise OSError(errno.EISDIR, os.strerror(errno.EISDIR))
        real = self.root.resolve(path, follow_last=not self.is_link)
        parent = os.path.dirname(real)
        if self.root.is_read_only(real):
            raise OSError(errno.EROFS, os.strerror(errno.EROFS))
        try:
            self.make_parents(parent)
        except OSError as e:
            self.error = "secure_mkdirs failed: " + e.strerror
            raise
        pst = os.stat(parent)
        if os.path.lexists(real):
            st = os.lstat(real)
            if stat.S_ISDIR(st.st_mode):
                raise OSError(errno.EISDIR, os.strerror(errno.EISDIR))
            if not shell_may(pst, 3):
                raise OSError(errno.EACCES, os.strerror(errno.EACCES))
            os.unlink(real)
        elif not shell_may(pst, 3):
            raise OSError(errno.EACCES, os.strerror(errno.EACCES))
        self.real = real
        if self.is_link:
            self.link_target = bytearray()
        else:
            self.file = open(real, "wb")
            if self.faults.full:
                self.space = self.faults.space_for(real)

    def make_parents(self, parent):
        missing = []
        p = parent
        while not os.path.isdir(p):
            if os.path.lexists(p):
                raise OSError(errno.ENOTDIR, os.strerror(errno.ENOTDIR))
            missing.append(p)
            p = os.path.dirname(p)
        if missing and not shell_may(os.stat(p), 3):
            raise OSError(errno.EACCES, os.strerror(errno.EACCES))
        for d in reversed(missing):
            os.mkdir(d)
            os.chown(d, SHELL_UID, SHELL_UID)
            os.chmod(d, 0o775)

    def write(self, data):
        if self.error:
            return
        try:
            if self.link_target is not None:
                self.link_target += data
                return
            if self.space is not None:
                left = self.faults.space_left(self.space)
                if left is not None and self.written + len(data) > left:
                    # Full part-way: what fits is written, then the write fails.
                    self.file.write(data[:max(0, left - self.written)])
                    self.written = max(self.written, left)
                    self.out_of_space = True
                    raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
            self.file.write(data)
            self.written += len(data)
        except OSError as e:
            self.error = "write failed: " + e.strerror

    def finish(self, mtime):
        """None on success, else the device's failure text."""
        if self.error:
            self.abandon()
            return self.error
        try:
            if self.link_target is not None:
                os.symlink(bytes(self.link_target).rstrip(b"\0"), self.real)
                os.lchown(self.real, SHELL_UID, SHELL_UID)
            else:
                self.file.close()
                os.chown(self.real, SHELL_UID, SHELL_UID)
                os.chmod(self.real, stat.S_IMODE(self.mode) or 0o644)
                os.utime(self.real, (mtime, mtime))
        except OSError as e:
            self.abandon()
            return "write failed: " + e.strerror
        self.settled = True
        if self.space is not None:
            self.faults.use_space(self.space, self.written)
        return None

    def abandon(self):
        if self.file and not self.settled:
            self.settled = True
            try:
                # On a full volume the rest of the buffer fails too; the file
                # is closed all the same.
                self.file.close()
            except OSError:
                pass
            try:
                os.unlink(self.real)
            except OSError:
                pass


# ---------------------------------------------------------------- device

class Device:
    def __init__(self, profile, root, record, port, mounts):
        self.profile = profile
        self.root = root
        self.record = record
        self.port = port
        self.faults = Faults(root, mounts)
        self.services = Services(self)
        self.stopping = threading.Event()
        self.booted = threading.Event()
        self.booted.set()
        self.lock = threading.Lock()
        self.connections = []
        self.count = 0
        self.listener = None

    def listen(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", self.port))
        self.listener.listen(16)
        self.listener.settimeout(0.5)
        self.port = self.listener.getsockname()[1]

    def serve(self):
        while not self.stopping.is_set():
            try:
                sock, _addr = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                break
            with self.lock:
                self.count += 1
                conn = Connection(self, sock, self.count)
                self.connections.append(conn)
            threading.Thread(target=conn.run, daemon=True).start()

    def connection_ended(self, conn):
        with self.lock:
            if conn in self.connections:
                self.connections.remove(conn)

    def wait_booted(self):
        deadline = time.time() + 30
        while not self.booted.wait(0.2):
            if self.stopping.is_set() or time.time() > deadline:
                raise ConnectionClosed()

    def reboot(self):
        """Drops every connection, forgets what a reboot forgets, then answers again."""
        self.booted.clear()
        with self.lock:
            conns = list(self.connections)
        for conn in conns:
            conn.drop()

        def boot():
            time.sleep(self.profile["boot_seconds"])
            self.root.write_state()
            self.booted.set()
        threading.Thread(target=boot, daemon=True).start()

    def set_prop(self, key, value):
        self.root.write("%s/prop/%s" % (STATE, key), value, uid=SHELL_UID, gid=SHELL_UID)

    def stop(self):
        self.stopping.set()
        if self.listener:
            self.listener.close()
        with self.lock:
            conns = list(self.connections)
        for conn in conns:
            for stream in list(conn.streams.values()):
                stream.kill_children()
            conn.drop()


def port_is_free(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


def watch_parent(pid, device):
    while not device.stopping.wait(0.5):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            log("parent %d is gone" % pid)
            device.stopping.set()
        except PermissionError:
            pass


def watch_stdin(device):
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except OSError:
        pass
    log("stdin closed")
    device.stopping.set()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--profile", default="firetv", help="profile name or JSON file")
    ap.add_argument("--behaviour", choices=("normal", "refuse-auth", "silent"),
                    help="override the profile's behaviour")
    ap.add_argument("--port", type=int, default=None,
                    help="port on 127.0.0.1 (default: the profile's port when free, else any)")
    ap.add_argument("--root", help="device root folder, wiped and built afresh (default: temp)")
    ap.add_argument("--record", help="JSON-lines record file (default: beside the root)")
    ap.add_argument("--ready-file", help="write the device's facts here as JSON once listening")
    ap.add_argument("--parent-pid", type=int, help="stop when this process is gone")
    ap.add_argument("--watch-stdin", action="store_true", help="stop when stdin reaches its end")
    ap.add_argument("--lifetime", type=float, default=0, help="stop after this many seconds")
    volume_options(ap)
    fault_options(ap)
    args = ap.parse_args(argv)

    if os.geteuid() != 0:
        raise SystemExit("the emulated device needs root (chroot, device nodes)")
    mounts = Mounts()
    # Before any thread exists: a thread that came first would stay outside.
    mounts.enter_private_namespace()
    profile = load_profile(args.profile)
    if args.behaviour:
        profile["behaviour"] = args.behaviour
    profile["storage"].setdefault("small_volumes", {}).update(small_volumes(args))
    temp = None
    if args.root:
        root_path = os.path.abspath(args.root)
    else:
        temp = tempfile.mkdtemp(prefix="emulated-device-")
        root_path = os.path.join(temp, "root")
    record_path = os.path.abspath(args.record or os.path.join(os.path.dirname(root_path),
                                                              "record.jsonl"))
    root = DeviceRoot(root_path, profile, mounts)
    try:
        root.build()
    except BaseException:
        mounts.release_volumes()
        raise
    port = args.port
    if port is None:
        default = profile.get("default_port")
        port = default if default and port_is_free(default) else 0
    device = Device(profile, root, Record(record_path), port, mounts)
    try:
        device.faults.apply(profile.get("faults", {}))
        device.faults.apply(fault_request(args))
    except FaultError as e:
        mounts.release_all()
        mounts.release_volumes()
        raise SystemExit("faults: %s" % e)
    device.listen()
    control = Control(device)

    def on_signal(_sig, _frame):
        device.stopping.set()
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    # A lease being broken signals its holder (cut_shell); by default that ends a process.
    signal.signal(signal.SIGIO, signal.SIG_IGN)
    if args.parent_pid:
        threading.Thread(target=watch_parent, args=(args.parent_pid, device), daemon=True).start()
    if args.watch_stdin:
        threading.Thread(target=watch_stdin, args=(device,), daemon=True).start()

    facts = {"serial": "127.0.0.1:%d" % device.port, "port": device.port,
             "profile": profile["name"], "pid": os.getpid(), "root": root_path,
             "record": record_path, "events": root.real(STATE + "/events"),
             "control": control.name}
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump(facts, f)
        os.replace(tmp, args.ready_file)
    else:
        print(json.dumps(facts), flush=True)
    server = threading.Thread(target=device.serve, daemon=True)
    server.start()
    threading.Thread(target=control.serve, daemon=True).start()
    started = time.time()
    while not device.stopping.wait(0.5):
        if args.lifetime and time.time() - started > args.lifetime:
            log("lifetime over")
            break
    device.stop()
    server.join(timeout=2)
    mounts.release_all()
    mounts.release_volumes()
    if temp:
        shutil.rmtree(temp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A private adb server and an emulated device, for tests and for people.

    adbenv.py start --profile firetv --dir D [--port N] [--connect]
    adbenv.py adb --dir D -- shell getprop ro.build.version.release
    adbenv.py add-device --dir D --profile quest
    adbenv.py fault --dir D [--serial S] --read-only /sdcard/Movies
    adbenv.py stop --dir D

start prints the facts as one JSON object (also kept in D/env.json); stop ends
the adb server (kill-server on its port, then its process id) and the emulator
(by process id), whatever state they are in. The adb server never uses the
default port: it gets a free one, with HOME and TMPDIR inside D.
"""

import argparse
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

import emulator

HERE = os.path.dirname(os.path.abspath(__file__))
EMULATOR = os.path.join(HERE, "emulator.py")
PYTHON = "/usr/bin/python3"
ADB = os.environ.get("VANTREL_TEST_ADB", "/usr/bin/adb")
DEFAULT_ADB_PORT = 5037
# The adb server probes these ports for emulators of its own kind; keep clear of them.
ADB_PROBED_PORTS = range(5554, 5586)


def free_port():
    while True:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        if port != DEFAULT_ADB_PORT and port not in ADB_PROBED_PORTS:
            return port


def process_alive(pid, marker):
    """True when pid runs and its command line holds marker (guards against reuse)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return marker.encode() in f.read()
    except OSError:
        return False


def listening_pid(port):
    """The process listening on 127.0.0.1:port, found through /proc."""
    inode = None
    want = "0100007F:%04X" % port
    try:
        with open("/proc/net/tcp") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[1] == want and fields[3] == "0A":
                    inode = fields[9]
                    break
    except OSError:
        return None
    if not inode:
        return None
    target = "socket:[%s]" % inode
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == target:
                    return int(pid)
        except OSError:
            continue
    return None


def end_process(pid, marker, grace=5.0):
    if not pid or not process_alive(pid, marker):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        return
    deadline = time.time() + grace
    while time.time() < deadline:
        if not process_alive(pid, marker):
            return
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except (OSError, ChildProcessError):
        pass


class AdbEnv:
    """One adb server on a private port and any number of emulated devices."""

    def __init__(self, folder=None):
        self.own_folder = folder is None
        self.dir = os.path.abspath(folder or tempfile.mkdtemp(prefix="adbenv-"))
        self.adb_port = None
        self.adb_pid = None
        self.devices = []
        self.env = None

    # ---- adb server

    def start_server(self):
        home = os.path.join(self.dir, "home")
        tmp = os.path.join(self.dir, "tmp")
        os.makedirs(home, exist_ok=True)
        os.makedirs(tmp, exist_ok=True)
        # A port free a moment ago may be taken by another test's server or
        # device before this one binds it (adb then meets that one and says
        # so): another port then.
        for _attempt in range(5):
            self.adb_port = free_port()
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith(("ANDROID_", "ADB_"))}
            env.update(ANDROID_ADB_SERVER_PORT=str(self.adb_port), HOME=home, TMPDIR=tmp)
            self.env = env
            out = self.adb("start-server", timeout=30)
            if "daemon started successfully" in out.stdout + out.stderr:
                break
        else:
            raise RuntimeError("adb server did not start: %s%s" % (out.stdout, out.stderr))
        self.adb_pid = listening_pid(self.adb_port)

    def adb(self, *args, timeout=60, input=None, check=False, binary=False):
        """Runs the real adb client against this server; stdin is closed unless given."""
        if isinstance(input, str):
            input = input.encode()
        out = subprocess.run([ADB] + [str(a) for a in args], env=self.env, timeout=timeout,
                             input=input, stdin=None if input is not None else subprocess.DEVNULL,
                             capture_output=True, check=check)
        if not binary:
            # Decoded by hand: text mode would turn the CR LF of a pty into LF.
            out.stdout = out.stdout.decode("utf-8", "surrogateescape")
            out.stderr = out.stderr.decode("utf-8", "surrogateescape")
        return out

    # ---- devices

    def start_device(self, profile="firetv", port=None, behaviour=None, name=None,
                     parent_pid=None, lifetime=None, fault_args=()):
        """fault_args: the emulator's fault options, e.g. ["--read-only", "/sdcard/Movies"]."""
        device = Device(self, profile, name or "device%d" % (len(self.devices) + 1))
        device.start(port, behaviour, parent_pid, lifetime, fault_args)
        self.devices.append(device)
        return device

    def stop(self):
        for device in self.devices:
            device.stop()
        if self.env and self.adb_port:
            try:
                self.adb("kill-server", timeout=10)
            except subprocess.TimeoutExpired:
                pass
            end_process(self.adb_pid, "adb", grace=2.0)
        if self.own_folder:
            subprocess.run(["rm", "-rf", "--one-file-system", self.dir])

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.stop()

    def facts(self):
        return {"dir": self.dir, "adb": ADB, "adb_server_port": self.adb_port,
                "adb_server_pid": self.adb_pid,
                "env": {k: self.env[k] for k in ("ANDROID_ADB_SERVER_PORT", "HOME", "TMPDIR")},
                "devices": [d.facts for d in self.devices]}


class Device:
    """One emulator process serving one device."""

    def __init__(self, env, profile, name):
        self.env = env
        self.profile = profile
        self.dir = os.path.join(env.dir, name)
        self.facts = {}
        self.proc = None

    def start(self, port=None, behaviour=None, parent_pid=None, lifetime=None, fault_args=()):
        os.makedirs(self.dir, exist_ok=True)
        ready = os.path.join(self.dir, "emulator.json")
        if os.path.exists(ready):
            os.unlink(ready)
        argv = [PYTHON, EMULATOR, "--profile", self.profile,
                "--root", os.path.join(self.dir, "root"),
                "--record", os.path.join(self.dir, "record.jsonl"), "--ready-file", ready]
        if port is not None:
            argv += ["--port", str(port)]
        if behaviour:
            argv += ["--behaviour", behaviour]
        if parent_pid:
            argv += ["--parent-pid", str(parent_pid)]
        if lifetime:
            argv += ["--lifetime", str(lifetime)]
        argv += [str(a) for a in fault_args]
        with open(os.path.join(self.dir, "emulator.log"), "ab") as logf:
            self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=logf,
                                         stderr=logf, start_new_session=True)
        deadline = time.time() + 20
        while not os.path.exists(ready):
            if self.proc.poll() is not None or time.time() > deadline:
                self.stop()
                with open(os.path.join(self.dir, "emulator.log"), errors="replace") as f:
                    raise RuntimeError("emulator did not start:\n" + f.read()[-2000:])
            time.sleep(0.02)
        with open(ready) as f:
            self.facts = json.load(f)

    @property
    def serial(self):
        return self.facts["serial"]

    @property
    def port(self):
        return self.facts["port"]

    def adb(self, *args, **kw):
        return self.env.adb("-s", self.serial, *args, **kw)

    def shell(self, command, **kw):
        return self.adb("shell", command, **kw)

    def set_faults(self, **request):
        """Changes the device's faults while it runs (keys of emulator.Faults); the faults now."""
        return set_faults(self.facts["control"], request)

    def connect(self):
        out = self.env.adb("connect", self.serial, timeout=20)
        if "connected to" not in out.stdout:
            raise RuntimeError("adb connect failed: " + out.stdout + out.stderr)
        return out.stdout

    def wait_for(self, state="device", timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            listing = self.env.adb("devices", timeout=10).stdout
            if "%s\t%s" % (self.serial, state) in listing:
                return True
            time.sleep(0.1)
        return False

    def wait_back(self, timeout=60):
        """After a dropped connection: waits until the server has connected again."""
        drops = [r["seq"] for r in self.records()
                 if r.get("fault", "").startswith("drop") or r.get("drop") is True]
        deadline = time.time() + timeout
        while not any(r["service"] == "connect" and r["seq"] > drops[-1]
                      for r in self.records()):
            if time.time() > deadline:
                return False
            time.sleep(0.05)
        while self.env.adb("-s", self.serial, "get-state", timeout=10).stdout != "device\n":
            if time.time() > deadline:
                return False
            time.sleep(0.05)
        return True

    def real(self, dev_path):
        """The host path of a device path (no symlinks followed)."""
        return os.path.join(self.facts["root"], dev_path.lstrip("/"))

    def records(self):
        with open(self.facts["record"], encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def shell_commands(self):
        return [r["command"] for r in self.records() if r["service"] in ("shell", "exec")]

    def events(self):
        return read_events(self.facts["events"])

    def stop(self):
        if self.proc:
            pid = self.proc.pid
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            self.proc = None
            self.facts.setdefault("pid", pid)
        elif self.facts.get("pid"):
            end_process(self.facts["pid"], "emulator.py")


def set_faults(control, request):
    answer = emulator.control_request(control, request)
    if not answer.get("ok"):
        raise RuntimeError("the device refused the faults: " + answer.get("error", "?"))
    return answer["faults"]


def read_events(path):
    """Events of the device's input command: one list of words per event."""
    events = []
    with open(path, encoding="ascii") as f:
        for line in f:
            words = line.split()
            if words:
                events.append([words[0]] + [bytes.fromhex(w[1:]).decode("utf-8", "replace")
                                            for w in words[1:]])
    return events


# ---- command line

def cli_start(args):
    os.makedirs(args.dir, exist_ok=True)
    state = os.path.join(args.dir, "env.json")
    if os.path.exists(state):
        cli_stop(args)
    env = AdbEnv(args.dir)
    try:
        env.start_server()
        device = env.start_device(args.profile, args.port, args.behaviour,
                                  parent_pid=args.parent_pid, lifetime=args.lifetime,
                                  fault_args=volume_argv(args) + fault_argv(args))
        if args.connect:
            device.connect()
    except BaseException:
        env.stop()
        raise
    facts = device.facts
    out = {"dir": env.dir, "adb": ADB, "profile": facts["profile"], "serial": facts["serial"],
           "port": facts["port"], "adb_server_port": env.adb_port,
           "adb_server_pid": env.adb_pid, "emulator_pid": facts["pid"],
           "record": facts["record"], "events": facts["events"], "device_root": facts["root"],
           "control": facts["control"], "env": env.facts()["env"], "extra_devices": []}
    with open(state, "w") as f:
        json.dump(out, f, indent=2)
    print(json.dumps(out))


def cli_stop(args):
    state = os.path.join(args.dir, "env.json")
    try:
        with open(state) as f:
            facts = json.load(f)
    except OSError:
        print("nothing to stop in " + args.dir, file=sys.stderr)
        return
    env = dict(os.environ, **facts["env"])
    try:
        subprocess.run([facts["adb"], "kill-server"], env=env, timeout=10,
                       stdin=subprocess.DEVNULL, capture_output=True)
    except subprocess.TimeoutExpired:
        pass
    end_process(facts.get("adb_server_pid"), "adb", grace=2.0)
    end_process(facts.get("emulator_pid"), "emulator.py")
    for extra in facts.get("extra_devices", []):
        end_process(extra.get("emulator_pid"), "emulator.py")
    os.unlink(state)


def volume_argv(args):
    """The device's build options of a command line, as the emulator takes them."""
    return emulator.volume_argv(args)


def fault_argv(args):
    """The fault options of a command line, as the emulator takes them."""
    return ["--json", json.dumps(emulator.fault_request(args))]


def load_state(folder):
    with open(os.path.join(folder, "env.json")) as f:
        return json.load(f)


def cli_add_device(args):
    """A further device for the running server, on 127.0.0.1 with a port of its own."""
    facts = load_state(args.dir)
    env = AdbEnv(args.dir)
    env.env = dict(os.environ, **facts["env"])
    name = "device%d" % (len(facts.get("extra_devices", [])) + 2)
    device = Device(env, args.profile, name)
    device.start(args.port, args.behaviour, args.parent_pid, args.lifetime,
                 volume_argv(args) + fault_argv(args))
    out = {"profile": device.facts["profile"], "serial": device.serial, "port": device.port,
           "emulator_pid": device.facts["pid"], "record": device.facts["record"],
           "events": device.facts["events"], "device_root": device.facts["root"],
           "control": device.facts["control"]}
    # Kept before anything else can fail, so that stop ends this device too.
    facts.setdefault("extra_devices", []).append(out)
    tmp = os.path.join(args.dir, "env.json.tmp")
    with open(tmp, "w") as f:
        json.dump(facts, f, indent=2)
    os.replace(tmp, os.path.join(args.dir, "env.json"))
    device.proc = None  # it lives on after this command; stop ends it by its id
    print(json.dumps(out))


def cli_fault(args):
    facts = load_state(args.dir)
    control = facts["control"]
    if args.serial and args.serial != facts["serial"]:
        extra = [d for d in facts.get("extra_devices", []) if d["serial"] == args.serial]
        if not extra:
            sys.exit("no device %s in %s" % (args.serial, args.dir))
        control = extra[0]["control"]
    request = emulator.fault_request(args)
    if args.clear:
        request["clear"] = True
    if args.writable:
        request["writable"] = args.writable
    try:
        print(json.dumps(set_faults(control, request)))
    except (OSError, RuntimeError, ValueError) as e:
        sys.exit(str(e))


def cli_adb(args):
    with open(os.path.join(args.dir, "env.json")) as f:
        facts = json.load(f)
    env = dict(os.environ, **facts["env"])
    argv = args.args[1:] if args.args[:1] == ["--"] else args.args
    sys.exit(subprocess.call([facts["adb"], "-s", facts["serial"]] + argv, env=env))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    def device_parser(name, help, func):
        p = sub.add_parser(name, help=help)
        p.add_argument("--dir", required=True)
        p.add_argument("--profile", default="firetv")
        p.add_argument("--port", type=int, help="device port (default: the profile's or a free one)")
        p.add_argument("--behaviour", choices=("normal", "refuse-auth", "silent"))
        p.add_argument("--parent-pid", type=int, help="the device stops when this process ends")
        p.add_argument("--lifetime", type=float, default=3600,
                       help="the device stops after this many seconds (0: never)")
        emulator.volume_options(p)
        emulator.fault_options(p)
        p.set_defaults(func=func)
        return p

    device_parser("start", "start an adb server and an emulated device", cli_start).add_argument(
        "--connect", action="store_true", help="also run adb connect")
    device_parser("add-device", "start one more device for the server of start", cli_add_device)
    p = sub.add_parser("fault", help="change the faults of a running device")
    p.add_argument("--dir", required=True)
    p.add_argument("--serial", help="which device (default: the one of start)")
    p.add_argument("--clear", action="store_true", help="undo every fault first")
    p.add_argument("--writable", action="append", default=[], metavar="PATH",
                   help="undo --read-only PATH")
    emulator.fault_options(p)
    p.set_defaults(func=cli_fault)
    p = sub.add_parser("stop", help="stop what start started")
    p.add_argument("--dir", required=True)
    p.set_defaults(func=cli_stop)
    p = sub.add_parser("adb", help="run adb -s DEVICE with the private server")
    p.add_argument("--dir", required=True)
    p.add_argument("args", nargs=argparse.REMAINDER)
    p.set_defaults(func=cli_adb)
    args = ap.parse_args()
    args.func(args)


if __name__ == "__main__":
    main()

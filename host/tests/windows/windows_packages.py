#!/usr/bin/env python3
"""What Windows users get: glyphery.exe's version resource and manifest, its link without time
stamp or build paths, the portable zip's contents and its reproducibility (packed again later,
elsewhere, in another time zone and umask: the same bytes), and under Wine the installer: its
silent install over an older version, the installed
program's start without a WebView2 runtime, the silent uninstall that keeps (or, when asked,
removes) the user's data, the install for every user, and through its pages (under Xvfb, with
xdotool) its word on a missing WebView2 runtime.

Run by scripts/test-windows.sh inside xvfb-run with WINEPREFIX set; GLYPHERY_WINDOWS_BUILD names the cross build
folder, where scripts/package-windows.sh left glyphery-<version>-win64.zip and -setup.exe.
"""

import calendar
import hashlib
import os
import pathlib
import re
import struct
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[3]
BUILD = pathlib.Path(os.environ.get("GLYPHERY_WINDOWS_BUILD", ROOT / "build" / "windows-cross")).resolve()
WORK = BUILD / "package-tests"
PREFIX = pathlib.Path(os.environ["WINEPREFIX"])
VERSION = re.search(r"^project\(glyphery VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text(), re.M).group(1)
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.quorvel.glyphery"
RUNTIME_MISSING = "the Microsoft Edge WebView2 Runtime is not installed"
NOTICE = BUILD / "notices" / "THIRD-PARTY-NOTICES.txt"  # the build's (cmake/Notices.cmake)
PACKED_FILES = ("glyphery.exe", "WebView2Loader.dll", "README.txt", "WebView2-LICENSE.txt", "WebView2-NOTICE.txt",
                "THIRD-PARTY-NOTICES.txt")


def wine(*arguments, timeout=180, **options):
    # Output through files, not pipes: Wine's services, started by the first program, inherit them
    # and would keep a pipe open after the program has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(["wine", *arguments], timeout=timeout, stdout=out, stderr=err, **options).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(arguments, status, out.read(), err.read())


def user_folder():
    return next(p for p in (PREFIX / "drive_c" / "users").iterdir() if p.name != "Public")


def install_dir():
    return user_folder() / "AppData" / "Local" / "Programs" / "Glyphery"


def shortcut():
    return user_folder() / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Glyphery.lnk"


def store_file():
    return user_folder() / "AppData" / "Roaming" / "com.quorvel.glyphery" / "glyphery-store.json"


def uninstall_entry(key=UNINSTALL_KEY):
    """The values of the Add/Remove Programs entry, or None without one."""
    done = wine("reg", "query", key)
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def wait_until(condition, seconds=120):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.25)
    return condition()


def forget_earlier_installs():
    """Nothing of an earlier run left for this user: entry, folder, shortcut."""
    wine("reg", "delete", UNINSTALL_KEY, "/f")
    wine("reg", "delete", r"HKCU\Software\quorvel\Glyphery", "/f")
    shutil.rmtree(install_dir(), ignore_errors=True)
    shortcut().unlink(missing_ok=True)


def uninstall_silently(*options):
    # The uninstaller copies itself away and returns at once; what it removes goes after.
    wine(str(install_dir() / "uninstall.exe"), "/S", *options)
    return wait_until(lambda: not install_dir().exists() and uninstall_entry() is None)


class ExecutableMetadata(unittest.TestCase):
    def test_version_resource_carries_the_project_version(self):
        rc = subprocess.run(["x86_64-w64-mingw32-windres", "-i", str(BUILD / "glyphery.exe"), "-J", "coff", "-O", "rc"],
                            check=True, capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
        numbers = VERSION.replace(".", ", ") + ", 0"
        self.assertIn(f"FILEVERSION {numbers}", rc)
        self.assertIn(f"PRODUCTVERSION {numbers}", rc)
        for name, value in (("FileVersion", VERSION), ("ProductVersion", VERSION), ("ProductName", "Glyphery"),
                            ("CompanyName", "quorvel"), ("FileDescription", "Glyphery")):
            with self.subTest(name=name):
                self.assertRegex(rc, r'VALUE "%s", "%s(\\000)?"' % (name, re.escape(value)))

    def test_manifest(self):
        data = (BUILD / "glyphery.exe").read_bytes()
        start = data.index(b"<?xml")
        manifest = ElementTree.fromstring(data[start:data.index(b"</assembly>", start) + len(b"</assembly>")])
        texts = {element.tag.split("}")[1]: (element.text or "").strip() for element in manifest.iter()}
        self.assertEqual(texts["dpiAwareness"], "PerMonitorV2, PerMonitor")
        self.assertEqual(texts["activeCodePage"], "UTF-8")
        identities = [element.attrib for element in manifest.iter() if element.tag.endswith("assemblyIdentity")]
        self.assertIn(("Microsoft.Windows.Common-Controls", "6.0.0.0"),
                      [(identity.get("name"), identity.get("version")) for identity in identities])
        self.assertEqual(identities[0]["version"], VERSION + ".0")
        supported = [element.get("Id") for element in manifest.iter() if element.tag.endswith("supportedOS")]
        self.assertEqual(supported, ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])  # Windows 10 and 11

    def test_linked_without_time_stamp_or_build_paths(self):
        # The program and the DLL built here (the stand-in loader, when built); WebView2Loader.dll
        # beside glyphery.exe is Microsoft's.
        linked = [BUILD / "glyphery.exe", BUILD / "webview2-standin" / "WebView2Loader.dll"]
        for file in (f for f in linked if f.exists()):
            with self.subTest(file=file.relative_to(BUILD)):
                data = file.read_bytes()
                header = struct.unpack_from("<I", data, 0x3C)[0]  # e_lfanew: where "PE\0\0" starts
                self.assertEqual(data[header:header + 4], b"PE\0\0")
                # COFF header after the signature: Machine (2 bytes), NumberOfSections (2), TimeDateStamp (4).
                self.assertEqual(struct.unpack_from("<I", data, header + 8)[0], 0)
                for folder in {ROOT, ROOT.resolve(), BUILD}:
                    for encoding in ("utf-8", "utf-16-le"):
                        self.assertNotIn(str(folder).encode(encoding), data, f"{folder} ({encoding})")
                # The dependencies are built once and kept outside the clone: whatever clone built
                # them, no absolute source path of theirs may remain.
                self.assertIsNone(re.search(rb"/[^\0\n]*/build/windows-deps/", data), "a dependency's build folder")
        strings = subprocess.run(["strings", "-a", str(BUILD / "glyphery.exe")], check=True, capture_output=True,
                                 timeout=120).stdout.decode("utf-8", "replace")
        self.assertNotIn(str(ROOT), strings)


class Packages(unittest.TestCase):
    def test_zip_holds_the_program_and_its_papers(self):
        name = f"glyphery-{VERSION}-win64"
        with zipfile.ZipFile(BUILD / f"{name}.zip") as archive:
            self.assertEqual(sorted(archive.namelist()), sorted(f"{name}/{file}" for file in PACKED_FILES))
            for file, built in (("glyphery.exe", BUILD / "glyphery.exe"),
                                ("WebView2Loader.dll", BUILD / "WebView2Loader.dll"),
                                ("THIRD-PARTY-NOTICES.txt", NOTICE)):
                with self.subTest(file=file):
                    self.assertEqual(archive.read(f"{name}/{file}"), built.read_bytes())
            readme = archive.read(f"{name}/README.txt").decode("utf-8")
            self.assertIn(f"Glyphery {VERSION}", readme)
            self.assertIn("https://go.microsoft.com/fwlink/p/?LinkId=2124703", readme)
            self.assertIn("THIRD-PARTY-NOTICES.txt", readme)

    def test_install_over_an_older_version_run_and_uninstall(self):
        forget_earlier_installs()
        shutil.rmtree(WORK, ignore_errors=True)
        WORK.mkdir(parents=True)
        store_file().parent.mkdir(parents=True, exist_ok=True)
        store_file().write_text('{\n  "emojiSize": 40\n}', encoding="utf-8")

        # The same program packed as an older version, installed first.
        subprocess.run([str(ROOT / "scripts" / "package-windows.sh")], check=True, timeout=300, capture_output=True,
                       env=dict(os.environ, GLYPHERY_PACKAGE_VERSION="0.0.9", GLYPHERY_PACKAGE_OUT=str(WORK),
                                BUILD=str(BUILD)))
        self.assertEqual(wine(str(WORK / "glyphery-0.0.9-setup.exe"), "/S").returncode, 0)
        self.assertTrue(wait_until(lambda: (uninstall_entry() or {}).get("DisplayVersion") == "0.0.9"))

        self.assertEqual(wine(str(BUILD / f"glyphery-{VERSION}-setup.exe"), "/S").returncode, 0)
        entry = uninstall_entry()
        self.assertIsNotNone(entry)
        windows_dir = r"C:\users\%s\AppData\Local\Programs\Glyphery" % user_folder().name
        self.assertEqual({k: entry.get(k) for k in ("DisplayName", "DisplayVersion", "Publisher", "DisplayIcon",
                                                   "InstallLocation", "QuietUninstallString")}, {
            "DisplayName": "Glyphery", "DisplayVersion": VERSION, "Publisher": "quorvel",
            "DisplayIcon": windows_dir + r"\glyphery.exe,0", "InstallLocation": windows_dir,
            "QuietUninstallString": '"%s\\uninstall.exe" /S' % windows_dir,
        })
        self.assertGreater(int(entry["EstimatedSize"], 16), 1000)  # KiB
        for file in (*PACKED_FILES, "uninstall.exe"):
            with self.subTest(file=file):
                self.assertTrue((install_dir() / file).is_file())
        self.assertEqual((install_dir() / "glyphery.exe").read_bytes(), (BUILD / "glyphery.exe").read_bytes())
        self.assertEqual((install_dir() / "THIRD-PARTY-NOTICES.txt").read_bytes(), NOTICE.read_bytes())
        self.assertIn(f"Glyphery {VERSION}", (install_dir() / "README.txt").read_text(encoding="utf-8"))
        self.assertTrue(shortcut().is_file())

        # Wine has no WebView2 Runtime: the installed program says so and ends with 101.
        started = wine(str(install_dir() / "glyphery.exe"), cwd=install_dir())
        self.assertEqual(started.returncode, 101, started.stderr.decode("utf-8", "replace"))
        self.assertIn(RUNTIME_MISSING, started.stderr.decode("utf-8", "replace"))

        self.assertTrue(uninstall_silently(), "the program or its uninstall entry is still there")
        self.assertFalse(shortcut().exists())
        self.assertEqual(store_file().read_text(encoding="utf-8"), '{\n  "emojiSize": 40\n}')

        # Asked to, the uninstaller takes the data too.
        self.assertEqual(wine(str(BUILD / f"glyphery-{VERSION}-setup.exe"), "/S").returncode, 0)
        self.assertTrue(uninstall_silently("/REMOVEDATA"))
        self.assertFalse(store_file().parent.exists())

    def test_install_for_every_user(self):
        # Wine runs everything as an administrator, as /ALLUSERS needs.
        program_dir = PREFIX / "drive_c" / "Program Files" / "Glyphery"
        key = UNINSTALL_KEY.replace("HKCU", "HKLM")
        menu = PREFIX / "drive_c" / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
        forget_earlier_installs()
        self.assertEqual(wine(str(BUILD / f"glyphery-{VERSION}-setup.exe"), "/ALLUSERS", "/S").returncode, 0)
        try:
            entry = uninstall_entry(key)
            self.assertIsNotNone(entry)
            self.assertEqual(entry["QuietUninstallString"], r'"C:\Program Files\Glyphery\uninstall.exe" /ALLUSERS /S')
            self.assertTrue((program_dir / "glyphery.exe").is_file())
            self.assertTrue((menu / "Glyphery.lnk").is_file())
            self.assertIsNone(uninstall_entry())  # nothing for this user alone
        finally:
            wine(str(program_dir / "uninstall.exe"), "/ALLUSERS", "/S")
        self.assertTrue(wait_until(lambda: not program_dir.exists() and uninstall_entry(key) is None))
        self.assertFalse((menu / "Glyphery.lnk").exists())


def sha256(file):
    return hashlib.sha256(file.read_bytes()).hexdigest()


def package_time():
    """SOURCE_DATE_EPOCH as the packing takes it: the caller's, else the commit's time."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"], check=True, capture_output=True,
                              timeout=60).stdout)


class ReproduciblePackages(unittest.TestCase):
    """Packing the same build twice, at different times, with another umask and time zone and into
    other folders, gives the same bytes; each packing copies the build's files afresh, so the staged
    copies carry the time and mode of that packing until the script fixes them."""

    def pack(self, out, zone, umask):
        environment = dict(os.environ, GLYPHERY_PACKAGE_OUT=str(out), BUILD=str(BUILD), TZ=zone)
        environment.pop("GLYPHERY_PACKAGE_VERSION", None)
        subprocess.run([str(ROOT / "scripts" / "package-windows.sh")], check=True, timeout=300, capture_output=True,
                       env=environment, umask=umask)
        return out / f"glyphery-{VERSION}-win64.zip", out / f"glyphery-{VERSION}-setup.exe"

    def test_two_packings_give_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as first_out, tempfile.TemporaryDirectory() as second_out:
            started = time.time()
            first = self.pack(pathlib.Path(first_out), "UTC", 0o022)
            # A zip's times have a resolution of two seconds: the second packing is in another slot.
            time.sleep(max(0.0, started + 2.5 - time.time()))
            second = self.pack(pathlib.Path(second_out) / "elsewhere", "Asia/Shanghai", 0o077)
            for a, b in zip(first, second):
                with self.subTest(package=a.name):
                    self.assertEqual(sha256(a), sha256(b))
            self.assertEqual(sha256(first[0]), sha256(BUILD / first[0].name))  # and the build's own

    def test_zip_members_are_sorted_files_at_the_package_time(self):
        epoch = package_time()
        with zipfile.ZipFile(BUILD / f"glyphery-{VERSION}-win64.zip") as archive:
            members = archive.infolist()
        names = [member.filename for member in members]
        self.assertEqual(names, sorted(names))
        self.assertFalse([name for name in names if name.endswith("/")], "directory entries")
        for member in members:
            with self.subTest(member=member.filename):
                # The DOS time is UTC; zip rounds an odd second up.
                self.assertLessEqual(abs(calendar.timegm(member.date_time) - epoch), 1)
                self.assertEqual(member.extra, b"")
                executable = member.filename.endswith((".exe", ".dll"))
                self.assertEqual(member.external_attr >> 16, 0o100755 if executable else 0o100644)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, timeout=30).stdout.decode().split()


def window_named(name):
    found = xdotool("search", "--name", f"^{re.escape(name)}$")
    return found[0] if found else None


def press_return(window):
    xdotool("windowactivate", "--sync", window)
    xdotool("key", "Return")


class InstallerPages(unittest.TestCase):
    """The installer run as a user runs it, under Xvfb, pressing Return on its pages."""

    WEBVIEW2_CLIENT = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

    def run_installer(self, name):
        """Installs through the pages; yields what Wine's message-box trace said."""
        trace = WORK / f"{name}.trace"
        WORK.mkdir(parents=True, exist_ok=True)
        with open(trace, "wb") as err:
            # +msgbox: Wine writes each message box's text to standard error.
            installer = subprocess.Popen(["wine", str(BUILD / f"glyphery-{VERSION}-setup.exe")], stderr=err,
                                         stdout=subprocess.DEVNULL, env=dict(os.environ, WINEDEBUG="-all,+msgbox"))
            try:
                folder_page = lambda: window_named("Glyphery Setup: Installation Folder")
                self.assertTrue(wait_until(folder_page), "no installer window")
                press_return(folder_page())  # "Install"
                completed = lambda: window_named("Glyphery Setup: Completed")
                told = lambda: b"MSGBOX_OnInit" in trace.read_bytes()
                self.assertTrue(wait_until(lambda: completed() or told()), "the installer never finished")
                if told():
                    xdotool("key", "Return")  # OK on the message box
                self.assertTrue(wait_until(completed), "the installer never finished")
                press_return(completed())  # "Close"
                installer.wait(timeout=60)
            finally:
                if installer.poll() is None:
                    installer.kill()
        return trace.read_text(encoding="utf-8", errors="replace")

    def test_says_when_the_webview2_runtime_is_missing(self):
        for runtime in (None, "131.0.2903.70"):
            with self.subTest(runtime=runtime):
                forget_earlier_installs()
                if runtime:
                    wine("reg", "add", self.WEBVIEW2_CLIENT, "/v", "pv", "/t", "REG_SZ", "/d", runtime, "/f")
                try:
                    said = self.run_installer(f"installer-runtime-{runtime}")
                finally:
                    wine("reg", "delete", self.WEBVIEW2_CLIENT, "/f")
                self.assertEqual((uninstall_entry() or {}).get("DisplayVersion"), VERSION)  # installed either way
                if runtime:
                    self.assertNotIn("MSGBOX_OnInit", said)
                else:
                    self.assertIn("needs the Microsoft Edge WebView2 Runtime", said)
                    self.assertIn("https://go.microsoft.com/fwlink/p/?LinkId=2124703", said)
        self.assertTrue(uninstall_silently())


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)

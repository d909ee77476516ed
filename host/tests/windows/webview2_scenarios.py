#!/usr/bin/env python3
"""glyphery.exe under Wine + Xvfb, driven by the stand-in WebView2 runtime.

Each test copies glyphery.exe and the stand-in WebView2Loader.dll into a folder of its own, writes
a scenario (the events the stand-in raises), runs the program and checks the stand-in's log (what
the program asked of the web view), the program's exit status, standard error and the files it
wrote. Run by scripts/test-windows.sh inside xvfb-run, with WINEPREFIX set; GLYPHERY_WINDOWS_BUILD
names the cross build folder and GLYPHERY_UI_DIST the interface the program embeds.
"""

import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import unittest

BUILD = pathlib.Path(os.environ.get("GLYPHERY_WINDOWS_BUILD", "build/windows-cross")).resolve()
UI_DIST = pathlib.Path(os.environ.get("GLYPHERY_UI_DIST", "ui/dist")).resolve()
WORK = BUILD / "webview2-scenarios"
PREFIX = pathlib.Path(os.environ["WINEPREFIX"])
ORIGIN = "http://glyphery.localhost"
ROOT = ORIGIN + "/"
RUN_LIMIT_SECONDS = 240  # one program run; the stand-in ends a run stuck on one step after 120 s


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def wine(*arguments):
    subprocess.run(["wine", *arguments], check=True, timeout=120, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def roaming_folder():
    users = [p for p in (PREFIX / "drive_c" / "users").iterdir() if p.name != "Public"]
    return users[0] / "AppData" / "Roaming"


STORE_FILE_PARTS = ("com.quorvel.glyphery", "glyphery-store.json")


def store_file():
    return roaming_folder().joinpath(*STORE_FILE_PARTS)


def call(call_id, name, args=None, token="{{token}}", source=ROOT):
    """A channel message as the injected script posts it."""
    text = json.dumps({"id": call_id, "token": token, "name": name, "args": args or {}}, ensure_ascii=False)
    # {{value:ID}} stands for a JSON value in the text, not for a string.
    text = re.sub(r'"(\{\{value:[^}]*\}\})"', r"\1", text)
    return {"do": "message", "source": source, "text": text}


class Run:
    def __init__(self, folder, status, stderr, entries):
        self.folder = folder
        self.status = status
        self.stderr = stderr
        self.entries = entries

    def events(self, name, **match):
        return [e for e in self.entries if e.get("event") == name and all(e.get(k) == v for k, v in match.items())]

    def index(self, name, **match):
        for i, entry in enumerate(self.entries):
            if entry.get("event") == name and all(entry.get(k) == v for k, v in match.items()):
                return i
        return -1

    def reply(self, call_id):
        found = [e["message"]["reply"] for e in self.events("reply") if e["message"].get("id") == call_id]
        return found[0] if found else None

    def describe(self):
        lines = [f"exit status {self.status}", "log:"]
        lines += [json.dumps(e, ensure_ascii=False)[:400] for e in self.entries]
        lines += ["standard error:", self.stderr[-3000:]]
        return "\n".join(lines)


def read_log(log):
    if not log.exists():
        return []
    return [json.loads(line) for line in log.read_text(encoding="utf-8").splitlines() if line.strip()]


class Started:
    """glyphery.exe running with the stand-in through a scenario, while the test does more."""

    def __init__(self, name, steps, close=True, limit=RUN_LIMIT_SECONDS, **options):
        self.folder = WORK / name
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        shutil.copy2(BUILD / "glyphery.exe", self.folder)
        shutil.copy2(BUILD / "webview2-standin" / "WebView2Loader.dll", self.folder)
        scenario = dict(options)
        scenario["steps"] = [{"do": "wait", "event": "document", "count": 1}, *steps]
        if close:
            scenario["steps"].append({"do": "close_window"})
        (self.folder / "scenario.json").write_text(json.dumps(scenario, ensure_ascii=False), encoding="utf-8")
        self.log = self.folder / "log.jsonl"
        environment = dict(os.environ, GLYPHERY_WEBVIEW2_SCENARIO=windows_path(self.folder / "scenario.json"),
                           GLYPHERY_WEBVIEW2_LOG=windows_path(self.log))
        # Standard error goes to a file, not a pipe: Wine's own services, started by the first
        # program, inherit it and would keep a pipe open after the program has ended.
        self.stderr_file = open(self.folder / "stderr.txt", "wb")
        self.process = subprocess.Popen(["wine", "./glyphery.exe"], cwd=self.folder, env=environment,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr_file)
        self.deadline = time.monotonic() + limit

    def wait_for(self, event, count=1, **match):
        """Whether the log holds `count` such events before the run ends or its limit passes."""
        while time.monotonic() < self.deadline:
            found = [e for e in read_log(self.log)
                     if e.get("event") == event and all(e.get(k) == v for k, v in match.items())]
            if len(found) >= count:
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def finish(self):
        try:
            status = self.process.wait(timeout=max(1, self.deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = "killed after the limit"
        self.stderr_file.close()
        stderr = (self.folder / "stderr.txt").read_text(encoding="utf-8", errors="replace")
        return Run(self.folder, status, stderr, read_log(self.log))


def run_scenario(name, steps, close=True, **options):
    """Runs glyphery.exe with the stand-in through `steps` (then a close of the window)."""
    return Started(name, steps, close, **options).finish()


def start_without_runtime(*arguments):
    """A later start of glyphery.exe from a folder without WebView2Loader.dll: one that ran as a
    program of its own would end with status 101 (the loader missing), one that a running copy
    took ends with 0 at once. Its exit status and standard error."""
    folder = WORK / "later-start"
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy2(BUILD / "glyphery.exe", folder)
    (folder / "WebView2Loader.dll").unlink(missing_ok=True)
    with open(folder / "stderr.txt", "wb") as stderr_file:
        status = subprocess.run(["wine", "./glyphery.exe", *arguments], cwd=folder, stdout=subprocess.DEVNULL,
                                stderr=stderr_file, timeout=120).returncode
    return status, (folder / "stderr.txt").read_text(encoding="utf-8", errors="replace")


def write_store(values):
    store = store_file()
    store.parent.mkdir(parents=True, exist_ok=True)
    store.write_text(json.dumps(values), encoding="utf-8")


DESKTOP_HELPER = BUILD / "host" / "desktop_helper.exe"


class HotkeyHolder:
    """Another program that registers Super+Alt+E (if it can) until it is stopped."""

    def __init__(self):
        folder = WORK / "hotkey-holder"
        folder.mkdir(parents=True, exist_ok=True)
        self.result = folder / "result"
        self.stop_file = folder / "stop"
        self.result.unlink(missing_ok=True)
        self.stop_file.unlink(missing_ok=True)
        self.process = subprocess.Popen(["wine", str(DESKTOP_HELPER), "hold", windows_path(self.result),
                                         windows_path(self.stop_file)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def outcome(self):
        """"held" or "taken"."""
        if not wait_for_file(self.result):
            return None
        return self.result.read_text()

    def stop(self):
        self.stop_file.write_text("stop")
        self.process.wait(timeout=60)


def press_summon_shortcut():
    subprocess.run(["wine", str(DESKTOP_HELPER), "press"], check=True, timeout=120, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def notepad_state():
    """Whether Wine's Notepad has the foreground, and its text."""
    result = WORK / "notepad-text"
    result.unlink(missing_ok=True)
    subprocess.run(["wine", str(DESKTOP_HELPER), "text", "Notepad", windows_path(result)], check=True, timeout=120,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    state, _, text = result.read_text(encoding="utf-8").partition("\n")
    return state, text


def wait_for_file(path, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if path.exists() and path.stat().st_size > 0:
            return True
        time.sleep(0.2)
    return False


class WebView2Scenarios(unittest.TestCase):
    def assert_clean_exit(self, run):
        self.assertEqual(run.status, 0, run.describe())
        self.assertEqual(run.events("stuck"), [], run.describe())
        self.assertEqual(run.events("not_implemented"), [], run.describe())
        self.assertEqual(len(run.events("scenario_done")), 1, run.describe())

    def test_start_up_order_and_settings(self):
        run = run_scenario("start-up", [])
        self.assert_clean_exit(run)
        environment = run.events("create_environment")[0]
        self.assertTrue(environment["user_data_folder"].endswith("\\com.quorvel.glyphery\\EBWebView"), run.describe())
        first = run.events("navigate")[0]
        self.assertEqual(first["uri"], ROOT)
        # The channel script is in place (added and confirmed) before the interface is loaded.
        self.assertLess(run.index("script_added"), run.index("navigate"), run.describe())
        self.assertEqual(first["scripts_completed"], 1, run.describe())
        self.assertEqual(first["channel_script"]["origin"], ORIGIN)
        self.assertGreaterEqual(first["channel_script"]["token_length"], 16)
        self.assertEqual(first["filters"], [ORIGIN + "/*"])
        self.assertEqual(first["settings"], {
            "IsStatusBarEnabled": False, "IsZoomControlEnabled": False, "AreHostObjectsAllowed": False,
            "AreDevToolsEnabled": False, "AreDefaultContextMenusEnabled": True, "IsWebMessageEnabled": True,
        })
        self.assertTrue(run.events("filter_added")[0]["all_contexts"])
        self.assertEqual(run.events("document")[0]["status"], 200)
        self.assertEqual(run.events("visible", value=True)[:1], [{"event": "visible", "environment": 1, "value": True}])

    def test_resource_requests(self):
        dist_files = {p.suffix: p for p in (UI_DIST / "assets").iterdir()}
        cases = [  # path, file whose bytes it gets, content type
            ("/", UI_DIST / "index.html", "text/html"),
            ("/assets/" + dist_files[".js"].name, dist_files[".js"], "text/javascript"),
            ("/assets/" + dist_files[".css"].name, dist_files[".css"], "text/css"),
            ("/data/animatedEmojiData.json", UI_DIST / "data" / "animatedEmojiData.json", "application/json"),
            ("/no/such/page", UI_DIST / "index.html", "text/html"),  # the entry document, as the asset handler says
        ]
        bodies = WORK / "request-bodies"  # none left from an earlier run
        shutil.rmtree(bodies, ignore_errors=True)
        bodies.mkdir(parents=True)
        steps = [{"do": "request", "uri": ORIGIN + path, "body_file": windows_path(bodies / f"body-{i}")}
                 for i, (path, _, _) in enumerate(cases)]
        # Every failing step inside the handler still answers locally: (injected failures, status).
        failures = [
            ({"get_Request": 1}, 500),
            ({"get_Uri": 1}, 500),
            ({"CreateWebResourceResponse": 1}, 500),
            ({"put_Response": 1}, 500),
            ({"CreateWebResourceResponse": 2}, 500),  # even the 500 cannot be made: the one made at set-up
            ({"put_Response": 2}, 500),
        ]
        steps += [{"do": "request", "uri": ROOT, "fail": fail} for fail, _ in failures]
        steps.append({"do": "request", "uri": "https://example.com/script.js"})
        run = run_scenario("requests", steps)
        self.assert_clean_exit(run)
        responses = run.events("response")
        self.assertEqual(len(responses), len(cases) + len(failures) + 1, run.describe())
        for i, (path, expected, content_type) in enumerate(cases):
            with self.subTest(path=path):
                response = responses[i]
                self.assertTrue(response["filtered"])
                self.assertEqual((response["status"], response["headers"]), (200, "Content-Type: " + content_type))
                self.assertEqual((bodies / f"body-{i}").read_bytes(), expected.read_bytes())
        for (fail, status), response in zip(failures, responses[len(cases):]):
            with self.subTest(fail=fail):
                self.assertTrue(response["answered"], run.describe())
                self.assertEqual((response["status"], response["body_bytes"], response["headers"]), (status, 0, ""))
        outside = responses[-1]
        self.assertFalse(outside["filtered"])
        self.assertEqual((outside["answered"], outside["status"], outside["body_bytes"]), (True, 403, 0))

    def test_channel(self):
        store = store_file()
        store.unlink(missing_ok=True)
        text = "😀你好"
        steps = [
            call("write", "clipboard_write_text", {"text": text}),
            {"do": "wait", "reply": "write"},
            call("read", "clipboard_read_text"),
            call("load", "store_load", {"path": "glyphery-store.json"}),
            call("set", "store_set", {"rid": "{{value:load}}", "key": "emojiSize", "value": 48}),
            call("save", "store_save", {"rid": "{{value:load}}"}),
            {"do": "wait", "reply": "save"},
            call("foreign", "clipboard_read_text", source="https://example.com/"),
            call("frame-like", "clipboard_read_text", source="about:blank"),
            call("wrong-token", "clipboard_read_text", token="not-the-token"),
            # Not a string: the script never posts one, and nothing answers it.
            {"do": "message", "source": ROOT, "json": json.dumps({"id": "as-json", "token": "x", "name": "x"})},
            call("last", "store_keys", {"rid": "{{value:load}}"}),
            {"do": "wait", "reply": "read"},
            {"do": "wait", "reply": "last"},
        ]
        run = run_scenario("channel", steps)
        self.assert_clean_exit(run)
        self.assertEqual(run.reply("write"), {"ok": True, "value": None}, run.describe())
        self.assertEqual(run.reply("read"), {"ok": True, "value": text}, run.describe())
        self.assertEqual(run.reply("save"), {"ok": True, "value": None}, run.describe())
        self.assertEqual(json.loads(store.read_text(encoding="utf-8"))["emojiSize"], 48)
        for refused in ("foreign", "frame-like", "wrong-token"):
            with self.subTest(refused=refused):
                self.assertEqual(run.reply(refused), {"ok": False, "value": "not_interface_origin"}, run.describe())
        self.assertIsNone(run.reply("as-json"))
        self.assertEqual(run.reply("last"), {"ok": True, "value": ["emojiSize"]}, run.describe())

    def test_navigation_lock_and_new_windows(self):
        opened = WORK / "navigation-opened"
        opened.unlink(missing_ok=True)
        browser = WORK / "fake-browser"
        browser.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{opened}'\n")
        browser.chmod(0o755)
        # Wine's "start" of an address runs the browser named here (winebrowser), a program of this machine.
        wine("reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/t", "REG_SZ", "/d", str(browser), "/f")
        try:
            cases = [  # step, address, cancelled
                ("navigate_top", "https://example.com/", True),
                ("navigate_top", "http://glyphery.localhost.example.com/", True),
                ("navigate_top", ROOT + "settings", False),
                ("navigate_frame", "about:blank", False),
                ("navigate_frame", "about:srcdoc", False),
                ("navigate_frame", "https://example.com/", True),
            ]
            # Wine's browser launcher decodes percent escapes, so only "&" is checked here for arriving as is.
            link = "https://example.com/a?b=1&c=2"
            steps = [{"do": step, "uri": uri} for step, uri, _ in cases]
            steps += [{"do": "new_window", "uri": uri} for uri in (ROOT + "popup", "file:///C:/x", link)]
            run = run_scenario("navigation", steps)
            self.assert_clean_exit(run)
            navigations = run.events("navigation_starting")[1:]  # after the interface's own
            self.assertEqual(len(navigations), len(cases), run.describe())
            for (step, uri, cancelled), seen in zip(cases, navigations):
                with self.subTest(step=step, uri=uri):
                    self.assertEqual((seen["uri"], seen["cancelled"]), (uri, cancelled))
            for seen in run.events("new_window"):
                with self.subTest(new_window=seen["uri"]):
                    self.assertEqual((seen["handled"], seen["new_window_set"]), (True, False))
            # Only the web address outside the origin reaches the browser, unchanged.
            self.assertTrue(wait_for_file(opened), run.describe())
            time.sleep(1)  # any second opening that would follow
            self.assertEqual(opened.read_text().splitlines(), [link])
        finally:
            wine("reg", "delete", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/f")

    def test_process_failures(self):
        renderer, browser, unresponsive = 1, 0, 2
        steps = [
            {"do": "process_failed", "kind": unresponsive},  # left to recover: nothing happens
            {"do": "process_failed", "kind": renderer},
            {"do": "wait", "event": "navigate", "count": 2},
            {"do": "process_failed", "kind": browser},
            {"do": "wait", "event": "navigate", "count": 3},
            {"do": "process_failed", "kind": renderer},
            {"do": "wait", "event": "navigate", "count": 4},
            {"do": "process_failed", "kind": renderer},  # the fourth within a minute
            {"do": "inspect_window"},
        ]
        run = run_scenario("process-failures", steps)
        self.assert_clean_exit(run)
        navigations = [(n["environment"], n["uri"]) for n in run.events("navigate")]
        self.assertEqual(navigations, [(1, ROOT), (1, ROOT), (2, ROOT), (2, ROOT)], run.describe())
        # The browser process's end: the old controller closed, a new environment and controller
        # set up as the first (settings, channel script before its navigation).
        self.assertEqual(len(run.events("create_environment")), 2)
        self.assertLess(run.index("controller_closed", environment=1), run.index("create_environment", number=2))
        second = run.events("navigate", environment=2)[0]
        first = run.events("navigate", environment=1)[0]
        self.assertEqual((second["settings"], second["scripts_completed"]), (first["settings"], 1))
        window = run.events("window")[0]
        self.assertFalse(window["web_view_visible"], run.describe())
        painted = window["painted"]
        middle = painted["height"] // 2
        self.assertTrue(0 <= painted["first"] < middle < painted["last"], run.describe())
        self.assertIn("loading the interface again", run.stderr)
        self.assertIn("the interface is not loaded again", run.stderr)

    def test_web_view_that_cannot_be_made_again_leaves_the_notice(self):
        steps = [{"do": "process_failed", "kind": 0}, {"do": "wait", "event": "environment_failed"},
                 {"do": "inspect_window"}]
        run = run_scenario("recreate-fails", steps, fail_environments=[2])
        self.assert_clean_exit(run)
        window = run.events("window")[0]
        self.assertTrue(window["found"], run.describe())
        self.assertGreaterEqual(window["painted"]["first"], 0, run.describe())

    def test_window_and_close(self):
        store = store_file()
        store.unlink(missing_ok=True)
        steps = [
            {"do": "inspect_window"},
            call("load", "store_load", {"path": "glyphery-store.json"}),
            # Set, not saved: the exit writes it.
            call("set", "store_set", {"rid": "{{value:load}}", "key": "recent", "value": ["😀"]}),
            {"do": "wait", "reply": "set"},
        ]
        run = run_scenario("window", steps, page_answers_close=True)
        self.assert_clean_exit(run)
        window = run.events("window")[0]
        self.assertEqual(window["dpi"], 96)
        self.assertEqual((window["client"], window["minimum_client"]), ([1120, 760], [420, 520]), run.describe())
        self.assertEqual((window["title"], window["icon"], window["small_icon"]), ("Glyphery", True, True))
        # The web view follows the client area.
        self.assertEqual(window["web_view_bounds_at_minimum"], [0, 0, 420, 520])
        self.assertEqual(window["web_view_bounds"], window["client_after"])
        self.assertEqual(run.reply("set"), {"ok": True, "value": None}, run.describe())
        # The close asked the page first, and the page's answer let the window go.
        self.assertLess(run.index("close_window"), run.index("execute_script"), run.describe())
        self.assertIn("glyphery-close-request", run.events("execute_script")[0]["script"])
        self.assertEqual(run.reply("page-flushed"), {"ok": True, "value": None}, run.describe())
        self.assertEqual(len(run.events("controller_closed")), 1)
        self.assertEqual(json.loads(store.read_text(encoding="utf-8"))["recent"], ["😀"])

    def test_window_close_from_the_page(self):
        run = run_scenario("page-close", [{"do": "window_close_requested"}], close=False)
        self.assert_clean_exit(run)
        self.assertEqual(len(run.events("controller_closed")), 1, run.describe())

    def test_session_end_lets_the_page_write_and_saves_before_the_process_ends(self):
        # Log off while the window is shown, and while it is hidden (keepRunning on): the system ends
        # the process as soon as the window has answered the session's end.
        self.addCleanup(store_file().unlink, missing_ok=True)  # later scenarios close with the setting off
        for hidden in (False, True):
            with self.subTest(hidden=hidden):
                store = store_file()
                store.unlink(missing_ok=True)
                if hidden:
                    write_store({"keepRunning": True})
                steps = [{"do": "close_window"}, {"do": "wait_window", "visible": False}] if hidden else []
                steps += [
                    call("load", "store_load", {"path": "glyphery-store.json"}),
                    call("set", "store_set", {"rid": "{{value:load}}", "key": "recent", "value": ["😀"]}),
                    {"do": "wait", "reply": "set"},
                    {"do": "end_session"},
                ]
                run = run_scenario("session-end-hidden" if hidden else "session-end", steps, close=False,
                                   page_answers_close=True)
                self.assertEqual(run.status, 97, run.describe())  # ended by the "system", not by itself
                self.assertEqual([e["agreed"] for e in run.events("query_end_session")], [True], run.describe())
                ended = run.index("session_ended")
                # The page was asked to write what it held, and answered, before the end returned.
                asked = [i for i, e in enumerate(run.entries) if e.get("event") == "execute_script"
                         and "glyphery-close-request" in e["script"]]
                answered = [i for i, e in enumerate(run.entries) if e.get("event") == "page_answered_close"]
                self.assertTrue(asked and asked[-1] < ended, run.describe())
                self.assertTrue(answered and answered[-1] < ended, run.describe())
                self.assertEqual(json.loads(store.read_text(encoding="utf-8"))["recent"], ["😀"], run.describe())

    def test_window_at_144_dpi(self):
        desktop = r"HKCU\Control Panel\Desktop"
        wine("reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f")
        try:
            run = run_scenario("window-144", [{"do": "inspect_window"}])
        finally:
            wine("reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
        self.assert_clean_exit(run)
        window = run.events("window")[0]
        self.assertEqual(window["dpi"], 144, run.describe())
        self.assertEqual((window["client"], window["minimum_client"]), ([1680, 1140], [630, 780]), run.describe())
        self.assertEqual(window["web_view_bounds_at_minimum"], [0, 0, 630, 780])
        self.assertEqual(window["web_view_bounds"], window["client_after"])

    def test_keep_running_later_starts_reach_the_running_copy(self):
        self.addCleanup(store_file().unlink, missing_ok=True)  # later scenarios close with the setting off
        write_store({"keepRunning": True})
        steps = [
            call("features", "desktop_features"),
            call("apply", "apply_desktop_settings"),
            {"do": "wait", "reply": "apply"},
            {"do": "close_window"},
            {"do": "wait_window", "visible": False},  # closed: hidden, the process stays
            {"do": "wait_window", "visible": True},   # a second plain start
            {"do": "wait_window", "visible": False},  # the summon shortcut, pressed while it is in front
            {"do": "wait_window", "visible": True},   # pressed again
            {"do": "wait_window", "visible": False},  # --toggle
            {"do": "wait_window", "visible": True},   # --toggle
        ]
        # Eight more Wine programs start while this one runs: a longer limit than one run's.
        first = Started("keep-running", steps, close=False, limit=3 * RUN_LIMIT_SECONDS, page_answers_close=True)
        try:
            self.assertTrue(first.wait_for("reply"), "no reply")
            self.assertTrue(first.wait_for("window_visible", 1), "the close did not hide the window")
            # The shortcut is really held: another program cannot have it now.
            holder = HotkeyHolder()
            self.assertEqual(holder.outcome(), "taken")
            holder.process.wait(timeout=60)
            self.assertEqual(start_without_runtime()[0], 0)
            self.assertTrue(first.wait_for("window_visible", 2), "a second start did not show the window")
            press_summon_shortcut()
            self.assertTrue(first.wait_for("window_visible", 3), "the shortcut did not hide the window in front")
            press_summon_shortcut()
            self.assertTrue(first.wait_for("window_visible", 4), "the shortcut did not show the hidden window")
            self.assertEqual(start_without_runtime("--toggle")[0], 0)
            self.assertTrue(first.wait_for("window_visible", 5), "--toggle did not hide the window")
            self.assertEqual(start_without_runtime("--toggle")[0], 0)
            self.assertTrue(first.wait_for("window_visible", 6), "--toggle did not show the window")
            self.assertEqual(start_without_runtime("--quit")[0], 0)
        finally:
            run = first.finish()
        self.assert_clean_exit(run)
        self.assertEqual(run.reply("features"), {"ok": True, "value": {
            "keepRunning": True, "globalShortcut": True, "pasteBack": True}}, run.describe())
        self.assertEqual(run.reply("apply"), {"ok": True, "value": {"shortcutTaken": True}}, run.describe())
        # One program, one web view all along; each show told the page (its search box takes the focus).
        self.assertEqual(len(run.events("create_environment")), 1, run.describe())
        self.assertEqual(len(run.events("controller_created")), 1, run.describe())
        shown = [e for e in run.events("execute_script") if "glyphery-window-shown" in e["script"]]
        self.assertEqual(len(shown), 3, run.describe())
        self.assertTrue(all(e["foreground"] for e in run.events("window_visible", value=True)), run.describe())
        # The hide asked the page to write what was pending, as a close does; --quit closed it.
        closes = [e for e in run.events("execute_script") if "glyphery-close-request" in e["script"]]
        self.assertEqual(len(closes), 4, run.describe())  # the close, the shortcut, --toggle; --quit
        self.assertEqual(len(run.events("controller_closed")), 1, run.describe())

    def test_paste_into_the_window_of_the_summon(self):
        self.addCleanup(store_file().unlink, missing_ok=True)  # later scenarios close with the setting off
        write_store({"keepRunning": True, "pasteBack": True})
        text = "😀你好"
        steps = [
            {"do": "close_window"},
            {"do": "wait_window", "visible": False},
            {"do": "wait_window", "visible": True},  # summoned from Notepad
            call("write", "clipboard_write_text", {"text": text}),
            {"do": "wait", "reply": "write"},
            call("paste", "paste_to_previous_window"),
            {"do": "wait", "reply": "paste"},
            {"do": "wait_window", "visible": False},
            call("again", "paste_to_previous_window"),  # no summon since: nowhere to paste
            {"do": "wait", "reply": "again"},
        ]
        first = Started("paste", steps, close=False, limit=2 * RUN_LIMIT_SECONDS, page_answers_close=True)
        notepad = None
        try:
            self.assertTrue(first.wait_for("window_visible", 1), "the close did not hide the window")
            notepad = subprocess.Popen(["wine", "notepad"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertEqual(notepad_state(), ("foreground", ""))
            self.assertEqual(start_without_runtime()[0], 0)
            self.assertTrue(first.wait_for("reply", 3), "no answer to the paste")
            self.assertTrue(first.wait_for("scenario_done"), "the paste did not hide the window")
            self.assertEqual(notepad_state(), ("foreground", text))
            self.assertEqual(start_without_runtime("--quit")[0], 0)
        finally:
            run = first.finish()
            if notepad is not None:
                subprocess.run(["wine", "taskkill", "/f", "/im", "notepad.exe"], timeout=120,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                notepad.wait(timeout=60)
        self.assert_clean_exit(run)
        self.assertEqual(run.reply("paste"), {"ok": True, "value": True}, run.describe())
        self.assertEqual(run.reply("again"), {"ok": True, "value": False}, run.describe())

    def test_keep_running_off_a_later_start_runs_its_own_program(self):
        self.addCleanup(store_file().unlink, missing_ok=True)  # later scenarios close with the setting off
        write_store({"keepRunning": False})
        first = Started("keep-running-off-first", [], close=False)
        try:
            self.assertTrue(first.wait_for("document"), "the first program did not start")
            second = run_scenario("keep-running-off-second", [])
            self.assert_clean_exit(second)
            self.assertEqual(len(second.events("document")), 1, second.describe())
            # --quit is taken whatever the setting: the first program ends.
            self.assertEqual(start_without_runtime("--quit")[0], 0)
        finally:
            run = first.finish()
        self.assert_clean_exit(run)
        self.assertEqual(len(run.events("controller_closed")), 1, run.describe())
        # With nothing running, --quit ends at once, and a plain start runs the program itself.
        self.assertEqual(start_without_runtime("--quit")[0], 0)
        status, stderr = start_without_runtime()
        self.assertEqual(status, 101, stderr)
        self.assertIn("the WebView2 loader is missing", stderr)

    def test_summon_shortcut_taken_by_another_program(self):
        self.addCleanup(store_file().unlink, missing_ok=True)  # later scenarios close with the setting off
        write_store({"keepRunning": True})
        holder = HotkeyHolder()
        try:
            self.assertEqual(holder.outcome(), "held")
            steps = [
                call("taken", "apply_desktop_settings"),
                call("load", "store_load", {"path": "glyphery-store.json"}),
                call("set", "store_set", {"rid": "{{value:load}}", "key": "summonShortcut", "value": "Ctrl+Alt+Period"}),
                {"do": "wait", "reply": "set"},
                call("other", "apply_desktop_settings"),
                {"do": "wait", "reply": "other"},
                call("off", "store_set", {"rid": "{{value:load}}", "key": "keepRunning", "value": False}),
                {"do": "wait", "reply": "off"},
                call("free", "apply_desktop_settings"),
                {"do": "wait", "reply": "free"},
            ]
            run = run_scenario("shortcut-taken", steps)
        finally:
            holder.stop()
        self.assert_clean_exit(run)
        self.assertEqual(run.reply("taken"), {"ok": True, "value": {"shortcutTaken": False}}, run.describe())
        self.assertEqual(run.reply("other"), {"ok": True, "value": {"shortcutTaken": True}}, run.describe())
        # With keepRunning off nothing is registered, and the close ends the program.
        self.assertEqual(run.reply("free"), {"ok": True, "value": {"shortcutTaken": False}}, run.describe())
        self.assertEqual(len(run.events("controller_closed")), 1, run.describe())


if __name__ == "__main__":
    WORK.mkdir(parents=True, exist_ok=True)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)

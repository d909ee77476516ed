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


def run_scenario(name, steps, close=True, **options):
    """Runs glyphery.exe with the stand-in through `steps` (then a close of the window)."""
    folder = WORK / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    shutil.copy2(BUILD / "glyphery.exe", folder)
    shutil.copy2(BUILD / "webview2-standin" / "WebView2Loader.dll", folder)
    scenario = dict(options)
    scenario["steps"] = [{"do": "wait", "event": "document", "count": 1}, *steps]
    if close:
        scenario["steps"].append({"do": "close_window"})
    (folder / "scenario.json").write_text(json.dumps(scenario, ensure_ascii=False), encoding="utf-8")
    log = folder / "log.jsonl"
    environment = dict(os.environ, GLYPHERY_WEBVIEW2_SCENARIO=windows_path(folder / "scenario.json"),
                       GLYPHERY_WEBVIEW2_LOG=windows_path(log))
    # Standard error goes to a file, not a pipe: Wine's own services, started by the first program,
    # inherit it and would keep a pipe open after the program has ended.
    with open(folder / "stderr.txt", "wb") as stderr_file:
        try:
            status = subprocess.run(["wine", "./glyphery.exe"], cwd=folder, env=environment, timeout=RUN_LIMIT_SECONDS,
                                    stdout=subprocess.DEVNULL, stderr=stderr_file).returncode
        except subprocess.TimeoutExpired:
            status = "killed after the limit"
    stderr = (folder / "stderr.txt").read_text(encoding="utf-8", errors="replace")
    entries = []
    if log.exists():
        entries = [json.loads(line) for line in log.read_text(encoding="utf-8").splitlines() if line.strip()]
    return Run(folder, status, stderr, entries)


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


if __name__ == "__main__":
    WORK.mkdir(parents=True, exist_ok=True)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)

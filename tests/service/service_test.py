#!/usr/bin/env python3
"""The shipped web service's own tests, at the HTTP level, against the test service of a build tree
(harness.py, started by CTest's fixture dw_service; see its ports there).

Usage: service_test.py --state DIR --base-port B SUITE [unittest arguments]
  SUITE sqlite, pgsql  the feedback store (config.php's "X-Test-Store"); pgsql needs the cluster of
                       testpostgres.sh (fixture dw_postgres)
  SUITE privacy        what the service keeps to itself, whatever the store
"""
import argparse
import http.client
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CLIENT_TIMEOUT = 3.0  # what the program's feedback dialog waits for an answer
APP = "QUARVEL - Drivewake"

args = None  # set in main()


def post(path, fields, port_offset=0, store=None, timeout=10.0, chunks=None):
    """POSTs a form; returns (status, body as text). Plain HTTP on B+port_offset. With chunks the
    body goes out in chunked transfer encoding, so it declares no length."""
    body = urllib.parse.urlencode(fields).encode()
    headers = {"Content-Type": "application/x-www-form-urlencoded"}
    if store:
        headers["X-Test-Store"] = store
    conn = http.client.HTTPConnection("127.0.0.1", args.base_port + port_offset, timeout=timeout)
    try:
        if chunks is None:
            conn.request("POST", path, body=body, headers=headers)
        else:
            conn.request("POST", path, body=iter([body, *chunks]), headers=headers, encode_chunked=True)
        response = conn.getresponse()
        return response.status, response.read().decode("utf-8", "replace")
    finally:
        conn.close()


def get(path, port_offset):
    conn = http.client.HTTPConnection("127.0.0.1", args.base_port + port_offset, timeout=10)
    try:
        conn.request("GET", path)
        response = conn.getresponse()
        return response.status, response.read()
    finally:
        conn.close()


def unique(text):
    return f"{text} #{time.time_ns()}"


def feedback_fields(message, email=None, appname=APP, version="5.1"):
    fields = {"cmd": "feedback", "appname": appname, "version": version, "feedback": message}
    if email is not None:
        fields["email"] = email
    return fields


def storectl(store, *command, stdin=None):
    return subprocess.Popen(["php", os.path.join(HERE, "storectl.php"), args.state, store, *command],
                            stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def requests_counted():
    """How many service requests the router counted since /test/forget."""
    try:
        with open(os.path.join(args.state, "request-count.txt")) as f:
            return int(f.read() or 0)
    except FileNotFoundError:
        return 0


def stored_count(store, message):
    out, err = storectl(store, "count", message.encode().hex()).communicate(timeout=30)
    if err:
        raise AssertionError(f"storectl: {err}")
    return int(out)


class FeedbackStore(unittest.TestCase):
    store = "sqlite"

    def send(self, fields, **kwargs):
        return post("/php/feedback.php", fields, store=self.store, **kwargs)

    def test_stored_as_sent(self):
        message = unique("I like it! (Gefällt mir)\rLine one\r\nLine two ✓ & 100% = fine")
        for email in ("a.b+c@example.co.uk", None):
            with self.subTest(email=email):
                self.assertEqual(self.send(feedback_fields(message, email)), (200, "OK\r\n"))
                status, text = post("/test/feedback", {}, store=self.store)
                self.assertEqual(status, 200, text)
                fields = {}
                for line in text.splitlines():
                    _, name, value = line.split(" ")
                    fields[bytes.fromhex(name).decode()] = bytes.fromhex(value).decode()
                self.assertEqual(fields["appname"], APP)
                self.assertEqual(fields["version"], "5.1")
                self.assertEqual(fields["feedback"], message)
                self.assertEqual(fields["email"], email or "")
                self.assertRegex(fields["received"], r"^20\d\d-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
                message += " again"

    def test_a_repeat_is_answered_ok_and_stored_once(self):
        message = unique("Great tool")
        steps = [
            ("first", feedback_fields(message, "a@example.com"), 1),
            ("the same again (the plain HTTP attempt)", feedback_fields(message, "a@example.com"), 1),
            ("the same from a newer version", feedback_fields(message, "a@example.com", version="5.2"), 1),
            ("another address", feedback_fields(message, "b@example.com"), 2),
            ("no address", feedback_fields(message), 3),
            ("another program", feedback_fields(message, "a@example.com", appname="QUARVEL - Other"), 4),
        ]
        for what, fields, count in steps:
            with self.subTest(what):
                self.assertEqual(self.send(fields), (200, "OK\r\n"))
                self.assertEqual(stored_count(self.store, message), count)
        # Once the first ones are older than the window, the same message is stored again.
        _, err = storectl(self.store, "age", message.encode().hex(), "301").communicate(timeout=30)
        self.assertEqual(err, "")
        self.assertEqual(self.send(feedback_fields(message, "a@example.com")), (200, "OK\r\n"))
        self.assertEqual(stored_count(self.store, message), 5)

    def test_repeats_arriving_together_are_stored_once(self):
        # They queue up behind a lock and go on together when it goes; a few rounds, as who goes
        # first is up to chance. PHP's server has four workers, but a worker may take a connection
        # and leave it waiting while it serves another, so the lock goes once two of the three are
        # inside the service; and their count is read from the router's file, since a request for it
        # could wait in such a worker too.
        self.assertEqual(self.send(feedback_fields(unique("first"))), (200, "OK\r\n"))
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                message = unique("Sent from several connections at once")
                answers = []
                threads = [threading.Thread(target=lambda: answers.append(self.send(feedback_fields(message, "a@b.example"))))
                           for _ in range(3)]
                self.assertEqual(post("/test/forget", {}), (200, "forgotten\n"))
                holder = storectl(self.store, "hold", stdin=subprocess.PIPE)
                try:
                    self.assertEqual(holder.stdout.readline(), "held\n")
                    for t in threads:
                        t.start()
                    # Hold the store until two requests wait on it, but never near the service's
                    # own wait for the store (1.5 s from a request's start): held past that, the
                    # busy answer would be the right one. A request's clock starts when the
                    # router counts it.
                    deadline = time.monotonic() + 10
                    first_counted = None
                    while time.monotonic() < deadline:
                        counted = requests_counted()
                        if counted >= 2:
                            break
                        if counted >= 1:
                            first_counted = first_counted or time.monotonic()
                            if time.monotonic() - first_counted > 0.5:
                                break
                        time.sleep(0.005)
                finally:
                    holder.communicate("\n", timeout=30)
                for t in threads:
                    t.join(30)
                self.assertEqual(answers, [(200, "OK\r\n")] * 3)
                self.assertEqual(stored_count(self.store, message), 1)

    def test_a_busy_database_answers_error_within_the_clients_time_out(self):
        # The table exists once something is stored.
        self.assertEqual(self.send(feedback_fields(unique("first"))), (200, "OK\r\n"))
        holder = storectl(self.store, "hold", stdin=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline(), "held\n", holder.stderr.read() if holder.poll() else "")
            message = unique("while the database is busy")
            began = time.monotonic()
            status, text = self.send(feedback_fields(message), timeout=CLIENT_TIMEOUT)
            elapsed = time.monotonic() - began
            self.assertTrue(text.startswith("ERROR"), text)
            self.assertLess(elapsed, CLIENT_TIMEOUT - 0.5)
        finally:
            holder.communicate("\n", timeout=30)
        # Not stored, so sending it again stores it.
        self.assertEqual(self.send(feedback_fields(message)), (200, "OK\r\n"))
        self.assertEqual(stored_count(self.store, message), 1)

    def test_the_repeat_check_looks_up_a_digest_in_an_index(self):
        # A flood of long messages must not make each one compare its text with every row of the
        # last five minutes under the write lock (bench/feedback_repeat.php has the figures): the
        # database answers the service's repeat check from the index on the digest.
        self.assertEqual(self.send(feedback_fields(unique("first"))), (200, "OK\r\n"))
        out, err = storectl(self.store, "plan").communicate(timeout=30)
        self.assertEqual(err, "")
        self.assertIn("feedback_digest", out)

    def test_the_table_of_an_older_service_is_brought_up_to_date(self):
        older = self.store + "-old"
        recent, earlier = unique("sent a minute before the update"), unique("sent an hour before the update")
        _, err = storectl(older, "older", recent.encode().hex(), "60", earlier.encode().hex(), "3600").communicate(
            timeout=60)
        self.assertEqual(err, "")
        # The message of a minute ago is still a repeat; the one of an hour ago is not.
        for message, count in ((recent, 1), (earlier, 2)):
            with self.subTest(message):
                self.assertEqual(post("/php/feedback.php", feedback_fields(message), store=older), (200, "OK\r\n"))
                self.assertEqual(stored_count(older, message), count)
        out, err = storectl(older, "plan").communicate(timeout=30)
        self.assertEqual(err, "")
        self.assertIn("feedback_digest", out)

    def test_feedback_list_escapes_control_characters_in_every_field(self):
        # C1 controls: CSI (U+009B), OSC (U+009D), ST (U+009C), NEL (U+0085); terminals act on them.
        message = unique("Clear\u009b2J the screen\u0085\ttab")
        fields = feedback_fields(message, "x\u009d0;title\u009c@example.com", appname="QUARVEL\u009b31m - Drivewake")
        self.assertEqual(self.send(fields), (200, "OK\r\n"))
        env = dict(os.environ, DRIVEWAKE_SERVICE_CONFIG=os.path.join(HERE, "config.php"),
                   DW_TEST_STATE=args.state, DW_TEST_STORE=self.store)
        env.pop("DRIVEWAKE_DATA_DIR", None)
        since = time.strftime("--since=%Y-%m-%d", time.gmtime(time.time() - 86400))
        listed = subprocess.run(["php", os.path.join(SOURCE, "service", "tools", "feedback-list.php"), since],
                                env=env, capture_output=True, timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        out = listed.stdout.decode("utf-8")
        row = next((line for line in out.split("\n") if "the screen" in line), None)
        self.assertIsNotNone(row, out)
        controls = [c for c in out if "\u0080" <= c <= "\u009f" or c in "\x1b\x7f"]
        self.assertEqual(controls, [])
        for shown in ("QUARVEL\\u009B31m - Drivewake", "x\\u009D0;title\\u009C@example.com",
                      "Clear\\u009B2J the screen\\u0085\ttab"):
            self.assertIn(shown, out)


class Privacy(unittest.TestCase):
    def test_a_data_folder_inside_the_document_root_stops_the_service(self):
        # B+7 serves the service folder as a whole, data folder included.
        email = "private@example.com"
        self.assertEqual(post("/php/feedback.php", feedback_fields("Hello", email), port_offset=7),
                         (500, "ERROR: the service is not configured\r\n"))
        self.assertEqual(post("/php/check2.php", {"cmd": "check", "appname": APP, "version": "5.1"}, port_offset=7),
                         (500, "ERROR: the service is not configured\r\n"))
        status, body = get("/data/feedback.sqlite", port_offset=7)
        self.assertNotEqual(status, 200)
        self.assertNotIn(email.encode(), body)
        self.assertFalse(os.path.exists(os.path.join(args.state, "exposed", "data")))

    def test_a_store_linked_into_the_document_root_stops_the_service(self):
        # B+7's document root is STATE/exposed. Outside it: a data folder that is a link into it,
        # and a database file that is a link into it; both targets are yet to be made, as they would
        # be made through the links.
        exposed = os.path.join(args.state, "exposed")
        folder, behind = os.path.join(args.state, "linked-folder"), os.path.join(exposed, "behind-link")
        files, leaked = os.path.join(args.state, "linked-file"), os.path.join(exposed, "leaked.sqlite")
        elsewhere = os.path.join(args.state, "linked-elsewhere.sqlite")
        for path in (folder, os.path.join(files, "feedback.sqlite"), leaked, elsewhere):
            if os.path.lexists(path):
                os.remove(path)
        shutil.rmtree(behind, ignore_errors=True)
        os.makedirs(files, exist_ok=True)
        os.symlink(behind, folder)
        os.symlink(leaked, os.path.join(files, "feedback.sqlite"))
        refused = (500, "ERROR: the service is not configured\r\n")
        email = "private@example.com"
        for store, target in (("linked-folder", behind), ("linked-file", leaked)):
            with self.subTest(store):
                self.assertEqual(post("/php/feedback.php", feedback_fields(unique("Hello"), email), port_offset=7,
                                      store=store), refused)
                self.assertFalse(os.path.exists(target))
        os.makedirs(behind)
        self.assertEqual(post("/php/feedback.php", feedback_fields(unique("Hello"), email), port_offset=7,
                              store="linked-folder"), refused)
        self.assertEqual(os.listdir(behind), [])
        # A link that leads elsewhere is fine.
        os.remove(os.path.join(files, "feedback.sqlite"))
        os.symlink(elsewhere, os.path.join(files, "feedback.sqlite"))
        self.assertEqual(post("/php/feedback.php", feedback_fields(unique("Hello"), email), store="linked-file"),
                         (200, "OK\r\n"))
        self.assertTrue(os.path.exists(elsewhere))

    def test_the_test_service_serves_nothing_but_the_endpoints(self):
        # The tests' service runs as the local example does: only php/, through builtin-router.php.
        self.assertEqual(post("/php/feedback.php", feedback_fields(unique("Hello"), "private@example.com")),
                         (200, "OK\r\n"))
        for path in ("/data/feedback.sqlite", "/../data/feedback.sqlite", "/php/config.php", "/config.php",
                     "/php/store.php", "/store.php", "/php/service.php", "/tools/feedback-list.php"):
            with self.subTest(path):
                status, body = get(path, port_offset=5)
                self.assertEqual(status, 404)
                self.assertNotIn(b"private@example.com", body)
                self.assertNotIn(b"latest_version", body)

    def test_warnings_stay_out_of_the_answer(self):
        # The data folder cannot be made there; PHP's warning about it goes to the log only.
        status, text = post("/php/feedback.php", feedback_fields(unique("Hello")), store="unwritable")
        self.assertEqual((status, text), (500, "ERROR: the feedback could not be stored\r\n"))

    def test_the_body_limit_counts_what_arrived(self):
        big = [b"&padding=", *[b"x" * 65536] * 48]  # 3 MiB in chunks, no declared length
        cases = [
            ("feedback, 3 MiB chunked", "/php/feedback.php", feedback_fields(unique("Hello")), big, 413),
            ("check, 3 MiB chunked", "/php/check2.php", {"cmd": "check", "appname": APP, "version": "5.1"}, big, 413),
            ("feedback, small chunked", "/php/feedback.php", feedback_fields(unique("Hello")), [b"&padding=x"], 200),
            ("feedback, 200 KiB declared", "/php/feedback.php",
             dict(feedback_fields(unique("Hello")), padding="x" * 204800), None, 413),
        ]
        for what, path, fields, chunks, expected in cases:
            with self.subTest(what):
                # Straight to PHP's server: the front reads declared lengths only.
                status, text = post(path, fields, port_offset=5, chunks=chunks)
                self.assertEqual(status, expected, text)
                self.assertEqual(text.startswith("ERROR"), expected != 200, text)


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--base-port", type=int, required=True)
    parser.add_argument("suite", choices=["sqlite", "pgsql", "privacy"])
    args, rest = parser.parse_known_args()
    args.state = os.path.abspath(args.state)
    if args.suite == "privacy":
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(Privacy)
    else:
        FeedbackStore.store = args.suite
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(FeedbackStore)
    if rest:
        suite = unittest.defaultTestLoader.loadTestsFromNames(
            [f"__main__.{name}" for name in rest], module=None)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

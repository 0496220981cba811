#!/usr/bin/env python3
"""The shipped web service's own tests, at the HTTP level, against the test service of a build tree
(harness.py, started by CTest's fixture dw_service; see its ports there).

Usage: service_test.py --state DIR --base-port B SUITE [unittest arguments]
  SUITE privacy        what the service keeps to itself
"""
import argparse
import http.client
import os
import sys
import time
import unittest
import urllib.parse

APP = "QUARVEL - Drivewake"

args = None  # set in main()


def post(path, fields, port_offset=0, timeout=10.0):
    """POSTs a form; returns (status, body as text). Plain HTTP on B+port_offset."""
    body = urllib.parse.urlencode(fields).encode()
    headers = {"Content-Type": "application/x-www-form-urlencoded"}
    conn = http.client.HTTPConnection("127.0.0.1", args.base_port + port_offset, timeout=timeout)
    try:
        conn.request("POST", path, body=body, headers=headers)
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


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--base-port", type=int, required=True)
    parser.add_argument("suite", choices=["privacy"])
    args, rest = parser.parse_known_args()
    args.state = os.path.abspath(args.state)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Privacy)
    if rest:
        suite = unittest.defaultTestLoader.loadTestsFromNames(
            [f"__main__.{name}" for name in rest], module=None)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

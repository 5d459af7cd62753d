"""The stand-in for PostgREST: asked by PostgREST's own JavaScript client, and by strangers."""

import hashlib
import http.client
import json
import pathlib
import shutil
import subprocess
import sys
import unittest

TOP = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(TOP / "Tests/EndToEnd"))

from harness.backend import Backend  # noqa: E402

CLIENT = TOP / "build/postgrest-js/node_modules/@supabase/postgrest-js"
DAY, TIME = "2026-03-05", "2026-03-05T14:07:09Z"
TOTAL, ACCOUNT = "rpc/get_account_today_total", '{"p_email":"x","p_day":"2026-03-05"}'
# Signed with the stand-in's own secret; its payload is {"role":"anon"}. The other says that it needs no signature.
KEY = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.VR0HTQLlxl5hWq2qBwJ2GFEw-oO0_FmZ-biQdpsRg9I"
UNSIGNED = "eyJhbGciOiJub25lIn0.eyJyb2xlIjoiYW5vbiJ9."


class StandIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = Backend().start()
        cls.addClassCleanup(cls.backend.close)

    def ask(self, method, target, body=None, key=KEY, **headers):
        client = http.client.HTTPConnection("127.0.0.1", self.backend.port, timeout=30)
        self.addCleanup(client.close)
        given = {"apikey": key, "Content-Type": "application/json", **headers}
        client.request(method, f"/rest/v1/{target}", body, given)
        return client.getresponse().status

    @unittest.skipUnless(CLIENT.exists() and shutil.which("node"), "scripts/fetch_postgrest_js has not been run")
    def test_gives_the_client_its_twelve_answers_and_clear_refusals(self):
        url = f"http://127.0.0.1:{self.backend.port}/rest/v1"
        line = ["node", TOP / "Tests/Backend/twelve.mjs", CLIENT, url, KEY]
        done = subprocess.run(line, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        total, editor = {"total_count": 7}, {"bundle_id": "org.Editor", "app_name": "Éditeur", "total_count": 7}
        listed = hashlib.sha256("jo+b&c%d é@x\nfirst".encode()).hexdigest()
        machine = {"device_id": listed, "device_name": "laptop", "last_seen_at": TIME}
        expected = [[201, None]] * 5 + [[200, [{"count": 7}]], [200, 7], [200, [{"day": DAY} | total]]]
        expected += [[200, [{"hour": 14} | row]] for row in (total, editor)]
        expected += [[200, [{"day": DAY} | editor]], [200, [machine]]]
        self.assertEqual(json.loads(done.stdout), expected + [[status, None] for status in (400, 406, 406, 400)])

    def test_refuses_keys_that_are_not_signed_and_statements_in_requests(self):
        self.assertEqual(self.ask("POST", TOTAL, ACCOUNT), 200)
        for key in ("", "a.b", UNSIGNED, KEY[:-1]):
            self.assertEqual(self.ask("POST", TOTAL, ACCOUNT, key), 401, key)
            self.assertEqual(self.ask("POST", TOTAL, ACCOUNT, Authorization=f"Bearer {key}"), 401, key)
        merge = {"Prefer": "resolution=merge-duplicates"}
        for body in ('{"device_id\\") values (1); drop table devices; --":1}', '{"price":2}', '{"a":', "7"):
            self.assertEqual(self.ask("POST", "devices", body, **merge), 400, body)
        row = f"device_day_counts?customer_email=eq.x&device_id=eq.d&day=eq.{DAY}"
        for select in ("device_id%20from%20devices;--", 'count"%3Bdrop%20table%20devices'):
            self.assertEqual(self.ask("GET", f"{row}&select={select}"), 400, select)
        self.assertEqual(self.backend.value("SELECT count(*) FROM devices WHERE device_id = 'd'"), 0)

"""The shipped gateway over four shards: real HAProxy, a real PostgreSQL each, the stand-in as PostgREST."""

import concurrent.futures
import contextlib
import hashlib
import http.client
import json
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from urllib.parse import quote

TOP = pathlib.Path(__file__).resolve().parents[2]
GATEWAY = TOP / "Backend/gateway"
sys.path.insert(0, str(TOP / "Tests/EndToEnd"))

from harness.backend import Backend  # noqa: E402

DAY, TIME = "2026-03-05", "2026-03-05T14:07:09Z"
ROW = "on_conflict=customer_email,device_id,day"
# Signed with the stand-in's own secret; its payload is {"role":"anon"}.
KEY = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.VR0HTQLlxl5hWq2qBwJ2GFEw-oO0_FmZ-biQdpsRg9I"


def slot(address):
    return hashlib.md5(address.encode()).hexdigest()[:3]


def free_port():
    with socket.create_server(("127.0.0.1", 0)) as server:
        return server.getsockname()[1]


class Shard(Backend):
    """A database of its own, and its interface on a port that it keeps."""

    @property
    def admin(self):
        return self.owner.replace("user=fernhollow", "user=postgres")

    def days(self):
        query = "SELECT customer_email, count, left(md5(customer_email), 3) FROM device_day_counts"
        return {email: (count, slot) for email, count, slot in self.rows(query)}


class Gateway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="fernhollow-gateway-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        cls.map, cls.admin, cls.port = cls.folder / "slots.map", cls.folder / "admin", free_port()
        names = [f"shard{number}" for number in range(1, 6)]
        with concurrent.futures.ThreadPoolExecutor() as pool:
            cls.shards = dict(zip(names, pool.map(lambda name: Shard(), names)))
        for shard in cls.shards.values():
            cls.addClassCleanup(shard.close)
            shard.start()
        cls.run_shards("spread", cls.map, *names[:4])
        cls.start_gateway()

    @classmethod
    def run_shards(cls, *arguments):
        line = [GATEWAY / "shards", *arguments]
        return subprocess.run(line, capture_output=True, text=True, check=True, timeout=60).stdout

    @classmethod
    def start_gateway(cls):
        # As its README says: a further shard is a further backend.
        text = (GATEWAY / "haproxy.cfg").read_text()
        fourth = text[text.index("backend shard4") :]
        config = cls.folder / "haproxy.cfg"
        config.write_text(text + fourth.replace("shard4", "shard5").replace("SHARD4", "SHARD5"))
        ports = {name.upper(): f"127.0.0.1:{shard.port}" for name, shard in cls.shards.items()}
        given = {"SLOTS": cls.map, "LUA": GATEWAY, "SOCKET": cls.admin, "LISTEN": f"127.0.0.1:{cls.port}"}
        given |= ports | {"PREFIX": "/rest/v1/", "RATE": "100000"}
        line = ["haproxy", "-db", "-f", config]
        haproxy = subprocess.Popen(line, env=os.environ | {name: str(text) for name, text in given.items()})
        cls.addClassCleanup(haproxy.wait)
        cls.addClassCleanup(haproxy.kill)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", cls.port)):
                return

    def setUp(self):
        self.client = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        self.addCleanup(self.client.close)

    def ask(self, method, target, body=None, client=None, **headers):
        given = {"apikey": KEY, "Content-Type": "application/json", **headers}
        client = client or self.client
        client.request(method, f"/rest/v1/{target}", body, given)
        answer = client.getresponse()
        return answer.status, answer.read().decode()

    def upload(self, address, count, client=None):
        row = {"customer_email": address, "device_id": "d", "day": DAY, "count": count, "updated_at": TIME}
        body = json.dumps(row, ensure_ascii=False).encode()
        return self.ask("POST", f"device_day_counts?{ROW}", body, client, Prefer="resolution=merge-duplicates")[0]

    def select(self, address, client=None):
        query = f"customer_email=eq.{quote(address)}&device_id=eq.d&day=eq.{DAY}&select=count"
        return self.ask("GET", f"device_day_counts?{query}", client=client)

    def owners(self):
        return dict(line.split() for line in self.map.read_text().splitlines())

    def test_1_sends_each_account_to_its_shard(self):
        addresses = [f"person{number}@example.org" for number in range(40)]
        addresses += ["ana+b&c%d é@x", '" "@example.org', "喵@例子.中国", "A@x", "a@x", "a%40x"]
        for count, address in enumerate(addresses):
            self.assertEqual(self.upload(address, count), 201, address)
            self.assertEqual(self.select(address), (200, f'[{{"count":{count}}}]'), address)
            body = json.dumps({"p_email": address, "p_day": DAY}, ensure_ascii=False).encode()
            self.assertEqual(self.ask("POST", "rpc/get_account_today_total", body), (200, str(count)), address)
        owners, found = self.owners(), {name: shard.days() for name, shard in self.shards.items()}
        self.assertEqual(sorted(email for days in found.values() for email in days), sorted(addresses))
        for name, days in found.items():
            for address, (_, slot_in_sql) in days.items():
                self.assertEqual((owners[slot(address)], slot_in_sql), (name, slot(address)), address)

    def test_2_refuses_what_is_not_one_of_the_requests(self):
        row = f"device_day_counts?{ROW}"
        day = "device_day_counts?customer_email=eq.a@x&device_id=eq.d"
        old = json.dumps({"customer_email": "a@x", "day": time.strftime("%F", time.gmtime(time.time() - 40 * 86400))})
        hours = "device_app_hour_counts?on_conflict=customer_email,device_id,day,hour,bundle_id"
        for method, target, body, merges, status in (
            ("GET", f"{day}&day=eq.{DAY}&select=customer_email", None, False, 403),
            ("GET", f"{day}&day=gt.{DAY}&select=count", None, False, 403),
            ("GET", "device_day_counts?count=eq.7&select=customer_email", None, False, 403),
            ("GET", "devices", None, False, 403),
            ("DELETE", row, None, True, 403),
            ("POST", row, "{}", False, 403),
            ("POST", "rpc/any", '{"p_email":"a@x"}', False, 403),
            ("POST", "%72pc/get_account_devices", '{"p_email":"a@x"}', False, 403),
            ("POST", "rpc/get_account_devices?limit=1", '{"p_email":"a@x"}', False, 403),
            ("POST", "rpc/get_account_devices", '{"p_email":"\\u00e4@x"}', False, 400),
            ("POST", "rpc/get_account_devices", '{"p_email":"a@x","p_email":"b@x"}', False, 400),
            ("POST", "rpc/get_account_devices", '[{"p_email":"a@x"}]', False, 400),
            ("POST", row, '{"customer_email":""}', True, 400),
            ("POST", row, " " * 5000, True, 413),
            ("POST", hours, old, True, 201),  # nobody reads it: no shard is asked
        ):
            headers = {"Prefer": "resolution=merge-duplicates"} if merges else {}
            self.assertEqual(self.ask(method, target, body, **headers)[0], status, f"{method} {target} {body}")

    def test_3_lets_a_dead_shard_hit_its_accounts_only(self):
        addresses = [f"person{number}@example.org" for number in range(40)]
        first, owners = self.shards["shard1"], self.owners()
        first.stop()
        answers = {owners[slot(address)]: [] for address in addresses}
        for address in addresses:
            answers[owners[slot(address)]].append(self.select(address)[0])
        self.assertEqual(set(answers.pop("shard1")), {503})
        self.assertEqual({status for statuses in answers.values() for status in statuses}, {200})
        first.start()
        address = next(address for address in addresses if owners[slot(address)] == "shard1")
        end = time.monotonic() + 10
        while (status := self.select(address)[0]) != 200 and time.monotonic() < end:
            pass
        self.assertEqual(status, 200)

    def test_4_moves_accounts_under_load_and_loses_nothing(self):
        written, statuses, taken, ends = {}, set(), [], threading.Event()

        def work(number):
            client = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
            for count in range(1, 1_000_000):
                if ends.is_set():
                    return client.close()
                address = f"mover{number}-{count % 50}@example.org"
                began = time.monotonic()
                statuses.add(self.upload(address, count, client))
                taken.append(time.monotonic() - began)
                written[address] = count

        workers = [threading.Thread(target=work, args=[number]) for number in range(4)]
        for worker in workers:
            worker.start()
        try:
            connections = [f"{name}={shard.admin}" for name, shard in self.shards.items()]
            output = self.run_shards("add", self.map, self.admin, connections[4], *connections[:4])
        finally:
            ends.set()
            for worker in workers:
                worker.join()
        print(f"{len(taken)} uploads, the longest took {max(taken):.2f} s\n{output}", end="")
        self.assertEqual(len(re.findall("204 slots from shard. to shard5", output)), 4, output)
        self.assertEqual(statuses, {201})
        owners, found = self.owners(), {name: shard.days() for name, shard in self.shards.items()}
        moved = [address for address in written if owners[slot(address)] == "shard5"]
        self.assertGreater(len(moved), 10)
        for address, count in written.items():
            places = {name: days[address][0] for name, days in found.items() if address in days}
            self.assertEqual(places, {owners[slot(address)]: count})
            self.assertEqual(self.select(address), (200, f'[{{"count":{count}}}]'))

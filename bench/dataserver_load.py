#!/usr/bin/env python3
"""Load checks of a running korvalo_dataserver on loopback; prints figures.

  dataserver_load.py PORT slow       200 slow-header connections, then 100 GETs: p50/p99/max
  dataserver_load.py PORT connects   1,000 simultaneous connects with one GET each: all served, time
  dataserver_load.py PORT appends [USER PASSWORD]
                                     8 writers x 500 lines to the branch AB12C of account K4711 (with
                                     credentials: checked once, then sent with every append)
  dataserver_load.py FOLDER branches COUNT GUESTS
                                     writes COUNT branch files 00000.ini, ... of GUESTS lines each
  dataserver_load.py PORT spread BRANCHES
                                     8 writers x 500 lines, each line to another of BRANCHES branches
                                     (keys 00000, 00001, ...): appends that no group commit joins
  dataserver_load.py PORT big PID    16 parallel GETs of korvalo/DATA/acc/data/BIG01.ini: server peak memory
  dataserver_load.py FILE branch GUESTS
                                     writes a branch file of GUESTS record lines of about 650 bytes
                                     (index codes 7-0, 7-1, ...): 100,001 guests make 65 MB
  dataserver_load.py PORT deletes FILE KEY COUNT
                                     COUNT deletes of guests spread over the branch file FILE (branch
                                     KEY of account K4711), one after the other; before each one the
                                     floor: `cp FILE COPY && sync COPY` of the same file beside it.
                                     Median and p90 of both
  dataserver_load.py PORT flood USER PASSWORD [SECONDS]
                                     40 clients send wrong passwords for USER (each gives up after 1 s)
                                     while one client with valid, already checked credentials appends:
                                     the append latency p50/p99/max

Every loop is bounded in count and time and talks to 127.0.0.1 only.
"""

import base64
import http.client
import os
import selectors
import socket
import sys
import threading
import time

HOST = "127.0.0.1"


def record_line(index):
    return index + "".join("---70-65-66-67-68-69-70-71" for _ in range(15))


def get_once(port, path, timeout=10):
    conn = http.client.HTTPConnection(HOST, port, timeout=timeout)
    start = time.perf_counter()
    conn.request("GET", path)
    body = conn.getresponse().read()
    took = time.perf_counter() - start
    conn.close()
    return took, body


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


def slow(port):
    slow_conns = []
    for i in range(200):
        s = socket.create_connection((HOST, port), timeout=5)
        s.sendall(b"GET /korvalo/bench2k.ini HTTP/1.1\r\nHost: x\r\n")
        slow_conns.append(s)
    stop = threading.Event()

    def trickle():
        n = 0
        while not stop.is_set() and n < 30:
            for s in slow_conns:
                try:
                    s.sendall(b"X-Slow: 1\r\n")
                except OSError:
                    pass
            n += 1
            stop.wait(2)

    t = threading.Thread(target=trickle)
    t.start()
    time.sleep(0.5)
    latencies = []
    failures = 0
    lock = threading.Lock()

    def client(count):
        nonlocal failures
        for _ in range(count):
            try:
                took, body = get_once(port, "/korvalo/bench2k.ini", timeout=10)
                with lock:
                    latencies.append(took * 1000)
            except OSError:
                with lock:
                    failures += 1

    threads = [threading.Thread(target=client, args=(10,)) for _ in range(10)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    stop.set()
    t.join()
    for s in slow_conns:
        s.close()
    if latencies:
        print("slow headers: 200 slow connections open, %d GETs answered, %d failed; p50 %.1f ms, p99 %.1f ms, max %.1f ms"
              % (len(latencies), failures, percentile(latencies, 50), percentile(latencies, 99), max(latencies)))
    else:
        print("slow headers: 200 slow connections open, no GET answered (%d failed)" % failures)


def connects(port, count=1000):
    sel = selectors.DefaultSelector()
    start = time.perf_counter()
    pending = {}
    for i in range(count):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex((HOST, port))
        pending[s] = b""
        sel.register(s, selectors.EVENT_WRITE)
    served = 0
    deadline = start + 10
    sent = set()
    while pending and time.perf_counter() < deadline:
        for key, events in sel.select(timeout=0.5):
            s = key.fileobj
            if events & selectors.EVENT_WRITE and s not in sent:
                try:
                    s.send(b"GET /korvalo/bench2k.ini HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    sent.add(s)
                    sel.modify(s, selectors.EVENT_READ)
                except OSError:
                    pass
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if data:
                pending[s] += data
                continue
            if pending[s].startswith(b"HTTP/1.1 200"):
                served += 1
            sel.unregister(s)
            s.close()
            del pending[s]
    took = time.perf_counter() - start
    for s in pending:
        s.close()
    print("simultaneous connects: %d of %d served in %.2f s" % (served, count, took))


def branch_key(n):
    return "%05d" % n


def branches_of(folder, count, guests):
    """count branch files of guests record lines each in folder."""
    for b in range(count):
        with open(os.path.join(folder, branch_key(b) + ".ini"), "wb") as f:
            f.write("".join(record_line("8-%d" % n) + "\r\n" for n in range(guests)).encode())


def appends(port, writers=8, lines=500, limit_seconds=60, auth=None, branches=0):
    headers = {"Authorization": auth} if auth else {}
    if auth:
        conn = http.client.HTTPConnection(HOST, port, timeout=60)
        conn.request("GET", "/auth", headers=headers)
        first = conn.getresponse()
        first.read()
        conn.close()
        if first.status != 200:
            sys.exit("the credentials do not pass: %d" % first.status)
    failures = 0
    written = 0
    lock = threading.Lock()
    give_up = time.perf_counter() + limit_seconds

    def writer(w):
        nonlocal failures, written
        conn = http.client.HTTPConnection(HOST, port, timeout=30)
        for n in range(lines):
            if time.perf_counter() > give_up:
                break
            key = branch_key((w * lines + n) * 7919 % branches) if branches else "AB12C"
            path = "/korvalo/DATA/addclientF.cgi?K4711;%s;" % key + record_line("%d-%d" % (w + 1, n))
            try:
                conn.request("GET", path, headers=headers)
                body = conn.getresponse().read()
                ok = body == b"OK"
            except (OSError, http.client.HTTPException):
                conn.close()
                conn = http.client.HTTPConnection(HOST, port, timeout=30)
                ok = False
            with lock:
                if ok:
                    written += 1
                else:
                    failures += 1
        conn.close()

    start = time.perf_counter()
    threads = [threading.Thread(target=writer, args=(w,)) for w in range(writers)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    took = time.perf_counter() - start
    where = " spread over %d branches" % branches if branches else ""
    if auth:
        where += " with checked credentials"
    print("appends%s: %d writers x %d lines: %d acknowledged in %.2f s (at most %d s): %.0f lines/s, %d failed"
          % (where, writers, lines, written, took, limit_seconds,
             written / took, failures))


def guest_code(n):
    return "7-%d" % n


def branch(path, guests):
    """A branch file as a console writes it: one record line per guest, CR LF."""
    field = "-".join(str(65 + i % 26) for i in range(13)) + "-1"  # 40 bytes of codes
    with open(path, "wb") as f:
        lines = []
        for n in range(guests):
            lines.append(guest_code(n) + ("---" + field) * 15 + "\r\n")
            if len(lines) == 10000:
                f.write("".join(lines).encode())
                lines = []
        f.write("".join(lines).encode())
        size = f.tell()
    print("branch file: %d guests, %.1f MB" % (guests, size / 1e6))


def deletes(port, path, key, count):
    import subprocess
    guests = sum(1 for _ in open(path, "rb"))
    copy = os.path.join(os.path.dirname(path), "floor-copy.ini")
    conn = http.client.HTTPConnection(HOST, port, timeout=60)
    took, floor = [], []
    failures = 0
    for i in range(count):
        # Victims spread over the file: the first, the last and between.
        victim = guest_code(i * (guests - 1) // max(1, count - 1))
        start = time.perf_counter()
        subprocess.run(["cp", path, copy], check=True)
        subprocess.run(["sync", copy], check=True)
        floor.append((time.perf_counter() - start) * 1000)
        os.remove(copy)
        start = time.perf_counter()
        try:
            conn.request("GET", "/korvalo/DATA/delclientF.cgi?K4711---%s---%s" % (key, victim))
            ok = conn.getresponse().read() == b"ok"
        except (OSError, http.client.HTTPException):
            conn.close()
            conn = http.client.HTTPConnection(HOST, port, timeout=60)
            ok = False
        took.append((time.perf_counter() - start) * 1000)
        if not ok:
            failures += 1
    conn.close()
    left = sum(1 for _ in open(path, "rb"))
    median_took, median_floor = percentile(took, 50), percentile(floor, 50)
    print("deletes on a branch of %d guests (%.1f MB): %d, %d failed, %d guests left" %
          (guests, os.path.getsize(path) / 1e6, count, failures, left))
    print("  delete through HTTP: median %.1f ms, p90 %.1f ms, max %.1f ms (%.1f deletes/s)"
          % (median_took, percentile(took, 90), max(took), 1000 / median_took))
    print("  floor cp + sync:     median %.1f ms, p90 %.1f ms, max %.1f ms"
          % (median_floor, percentile(floor, 90), max(floor)))
    print("  ratio of the medians: %.2f" % (median_took / median_floor))


def peak_memory_kib(pid):
    with open("/proc/%s/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def big(port, pid, parallel=16):
    before = peak_memory_kib(pid)
    sizes = []
    lock = threading.Lock()

    def fetch():
        conn = http.client.HTTPConnection(HOST, port, timeout=60)
        conn.request("GET", "/korvalo/DATA/acc/data/BIG01.ini")
        resp = conn.getresponse()
        n = 0
        while True:
            chunk = resp.read(1 << 16)
            if not chunk:
                break
            n += len(chunk)
            time.sleep(0.0005)  # a client that reads slower than loopback delivers
        conn.close()
        with lock:
            sizes.append(n)

    start = time.perf_counter()
    threads = [threading.Thread(target=fetch) for _ in range(parallel)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    took = time.perf_counter() - start
    print("parallel big GETs: %d x %.1f MB in %.2f s; server peak memory %.1f MB (before %.1f MB)"
          % (parallel, (sizes[0] if sizes else 0) / 1e6, took, peak_memory_kib(pid) / 1024.0, before / 1024.0))


def basic(user, password):
    return "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()


def flood(port, user, password, seconds=20, flooders=40):
    """The password flood: every flooding request carries a fresh wrong password, so
    no memory of failed credentials helps; each flooder waits 1 s for its answer, then
    hangs up and tries again. Meanwhile one client whose credentials passed before
    appends one line after the other on a kept-alive connection."""
    good = basic(user, password)
    stop = threading.Event()
    counts = {}
    lock = threading.Lock()

    def count(what):
        with lock:
            counts[what] = counts.get(what, 0) + 1

    def flooder(f):
        n = 0
        while not stop.is_set():
            n += 1
            conn = http.client.HTTPConnection(HOST, port, timeout=1)
            try:
                conn.request("GET", "/korvalo/DATA/addclientF.cgi?K4711;AB12C;" + record_line("9-%d-%d" % (f, n)),
                             headers={"Authorization": basic(user, "falsch-%d-%d-%s" % (f, n, os.urandom(4).hex()))})
                resp = conn.getresponse()
                resp.read()
                count("flood %d" % resp.status)
            except (OSError, http.client.HTTPException):
                count("flood gave up after 1 s")
            conn.close()

    # The valid client's credentials are checked once before the flood starts.
    conn = http.client.HTTPConnection(HOST, port, timeout=60)
    conn.request("GET", "/auth", headers={"Authorization": good})
    first = conn.getresponse()
    first.read()
    if first.status != 200:
        sys.exit("the valid credentials do not pass: %d" % first.status)

    threads = [threading.Thread(target=flooder, args=(f,)) for f in range(flooders)]
    for th in threads:
        th.start()
    time.sleep(1.0)  # let the flood fill the server
    latencies = []
    failures = 0
    end = time.perf_counter() + seconds
    n = 0
    while time.perf_counter() < end:
        n += 1
        path = "/korvalo/DATA/addclientF.cgi?K4711;AB12C;" + record_line("1-%d" % n)
        start = time.perf_counter()
        try:
            conn.request("GET", path, headers={"Authorization": good})
            resp = conn.getresponse()
            ok = resp.read() == b"OK"
        except (OSError, http.client.HTTPException):
            conn.close()
            conn = http.client.HTTPConnection(HOST, port, timeout=60)
            ok = False
        latencies.append((time.perf_counter() - start) * 1000)
        if not ok:
            failures += 1
        time.sleep(0.05)
    stop.set()
    for th in threads:
        th.join()
    conn.close()
    flood_text = ", ".join("%s: %d" % (k, v) for k, v in sorted(counts.items()))
    if latencies:
        print("password flood: %d clients with wrong passwords for %.0f s; valid appends: %d sent, %d failed;"
              " latency p50 %.1f ms, p99 %.1f ms, max %.1f ms" % (flooders, seconds, len(latencies), failures,
                                                                  percentile(latencies, 50),
                                                                  percentile(latencies, 99), max(latencies)))
    else:
        print("password flood: %d clients for %.0f s; no valid append answered (%d failed)"
              % (flooders, seconds, failures))
    print("  flood requests: " + flood_text)


def main():
    if len(sys.argv) > 3 and sys.argv[2] == "branch":
        branch(sys.argv[1], int(sys.argv[3]))
        return
    if len(sys.argv) > 4 and sys.argv[2] == "branches":
        branches_of(sys.argv[1], int(sys.argv[3]), int(sys.argv[4]))
        return
    port = int(sys.argv[1])
    what = sys.argv[2]
    if what == "deletes":
        deletes(port, sys.argv[3], sys.argv[4], int(sys.argv[5]))
    elif what == "slow":
        slow(port)
    elif what == "connects":
        connects(port)
    elif what == "appends":
        appends(port, auth=basic(sys.argv[3], sys.argv[4]) if len(sys.argv) > 4 else None)
    elif what == "spread":
        appends(port, branches=int(sys.argv[3]))
    elif what == "big":
        big(port, sys.argv[3])
    elif what == "flood":
        flood(port, sys.argv[3], sys.argv[4], float(sys.argv[5]) if len(sys.argv) > 5 else 20)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Load checks of a running korvalo_dataserver on loopback; prints figures.

  dataserver_load.py PORT slow       200 slow-header connections, then 100 GETs: p50/p99/max
  dataserver_load.py PORT connects   1,000 simultaneous connects with one GET each: all served, time
  dataserver_load.py PORT appends    8 writers x 500 lines to the branch AB12C of account K4711
  dataserver_load.py PORT big PID    16 parallel GETs of korvalo/DATA/acc/data/BIG01.ini: server peak memory

Every loop is bounded in count and time and talks to 127.0.0.1 only.
"""

import http.client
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


def appends(port, writers=8, lines=500, limit_seconds=60):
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
            path = "/korvalo/DATA/addclientF.cgi?K4711;AB12C;" + record_line("%d-%d" % (w + 1, n))
            try:
                conn.request("GET", path)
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
    print("appends: %d writers x %d lines: %d acknowledged in %.2f s (at most %d s): %.0f lines/s, %d failed"
          % (writers, lines, written, took, limit_seconds, written / took, failures))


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


def main():
    port = int(sys.argv[1])
    what = sys.argv[2]
    if what == "slow":
        slow(port)
    elif what == "connects":
        connects(port)
    elif what == "appends":
        appends(port)
    elif what == "big":
        big(port, sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

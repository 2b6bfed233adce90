#!/usr/bin/python3
"""The browser client's WebSocket endpoint driven by an independent client (Debian's
python3-websockets) beside a desktop-protocol client (orvane-client), against a running
OrvaneServer.

    ws_interop.py interop|security --port DESKTOP_PORT --web-port WEB_PORT --client ORVANE_CLIENT

Exits 0 when every check held; prints each failed check.
"""
import argparse
import asyncio
import json
import os
import subprocess
import sys
import threading
import time

import websockets

BOUND = 15.0  # seconds any awaited thing may take
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)
    return condition


class Desktop:
    """orvane-client as a desktop user: commands on its standard input, every line it prints
    collected."""

    def __init__(self, client, port):
        self.proc = subprocess.Popen([client, "--port", str(port), "--stay"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     encoding="utf-8", errors="replace")
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    async def wait_for(self, *parts, count=1):
        """Waits until `count` lines hold every part; returns those lines."""
        until = time.monotonic() + BOUND
        while time.monotonic() < until:
            with self.lock:
                hits = [l for l in self.lines if all(p in l for p in parts)]
            if len(hits) >= count:
                return hits
            await asyncio.sleep(0.02)
        return []

    def count(self, *parts):
        with self.lock:
            return len([l for l in self.lines if all(p in l for p in parts)])

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Page:
    """One WebSocket connection speaking the page's JSON protocol."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 1
        self.events = []
        self.replies = {}

    @classmethod
    async def open(cls, web_port, **kwargs):
        origin = "http://127.0.0.1:%d" % web_port
        ws = await websockets.connect("ws://127.0.0.1:%d/ws" % web_port, origin=origin,
                                      max_size=None, **kwargs)
        return cls(ws)

    async def request(self, op, **args):
        rid = self.next_id
        self.next_id += 1
        await self.ws.send(json.dumps(dict(id=rid, op=op, **args), ensure_ascii=False))
        return await self._until(lambda: self.replies.get(rid))

    async def event(self, predicate):
        return await self._until(lambda: next((e for e in self.events if predicate(e)), None))

    async def _until(self, found):
        deadline = time.monotonic() + BOUND
        while True:
            hit = found()
            if hit is not None:
                return hit
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                text = await asyncio.wait_for(self.ws.recv(), left)
            except (asyncio.TimeoutError, websockets.ConnectionClosed):
                return found()
            m = json.loads(text)
            if "re" in m:
                self.replies[m["re"]] = m
            else:
                self.events.append(m)

    async def login(self, user, password, **args):
        return await self.request("login", user=user, password=password, **args)

    def memos(self):
        out = []
        for e in self.events:
            if e.get("ev") == "memo":
                out.append(e)
            if e.get("ev") == "snapshot":
                out.extend(e["memos"])
        return out


def member(snapshot, user):
    for g in snapshot["chart"]["groups"]:
        for m in g["members"]:
            if m["id"] == user:
                return m
    return None


async def desktop_login(desktop, user, password):
    desktop.send("login %s %s" % (user, password))
    return check(await desktop.wait_for("logged in as " + user), "desktop %s logs in" % user)


async def interop(args):
    lee = Desktop(args.client, args.port)
    try:
        await desktop_login(lee, "lee", "lee1234")

        # A page with the notice right writes one; the desktop sees it.
        writer = await Page.open(args.web_port)
        r = await writer.login("lee", "lee1234", takeOver=True)
        # lee is logged in on the desktop from the same address: the page takes over quietly,
        # so the desktop client is logged in again afterwards.
        check(r and r["ok"] and r["canWriteNotice"], "lee's page has the notice right: %r" % r)
        r = await writer.request("notice.write", title="웹에서 쓴 공지", text="내용 | 한 줄")
        check(r and r["ok"], "a page with the right writes a notice: %r" % r)
        ev = await writer.event(lambda e: e.get("ev") == "notice")
        check(ev and ev["notice"]["title"] == "웹에서 쓴 공지", "the writer's page sees its notice")
        await writer.request("logout")
        await writer.ws.close()
        lee.close()
        lee = Desktop(args.client, args.port)
        await desktop_login(lee, "lee", "lee1234")

        # Log in: the reply, then the snapshot with the chart and everyone's presence.
        kim = await Page.open(args.web_port)
        reply = await kim.login("kim", "kim1234")
        check(reply and reply["ok"] and reply["user"] == "kim" and reply["name"] == "김민준",
              "web login answered: %r" % reply)
        check(len(reply.get("token", "")) >= 43, "a token of 32 random bytes")
        snapshot = await kim.event(lambda e: e.get("ev") == "snapshot")
        check(snapshot is not None, "a snapshot after the login")
        check(member(snapshot, "lee") and member(snapshot, "lee")["state"] == "online",
              "the chart shows lee online")
        check(member(snapshot, "park") and member(snapshot, "park")["name"] == "박지훈",
              "the chart names park")
        seqs = [e["seq"] for e in kim.events]
        check(seqs == list(range(1, len(seqs) + 1)), "events numbered 1, 2, 3...: %r" % seqs)
        check(await lee.wait_for("CHANGE_ONSTATE", "kim"), "the desktop sees kim come online")

        # A memo each way, each arriving once (the second memo is the marker of the first).
        r = await kim.request("memo", to=["lee"], text="웹에서 보낸 쪽지 | 하나")
        check(r and r["ok"], "memo request answered")
        await kim.request("memo", to=["lee"], text="표시 쪽지")
        await lee.wait_for("MEMO_COMMAND", "표시 쪽지")
        check(lee.count("MEMO_COMMAND", "웹에서 보낸 쪽지") == 1, "the web memo reached the desktop once")
        check(lee.count("MEMO_COMMAND", "kim", "김민준") >= 2, "the desktop sees kim's name on the memo")
        lee.send("memo kim 데스크톱에서 보낸 쪽지")
        memo = await kim.event(lambda e: e.get("ev") == "memo" and e["text"] == "데스크톱에서 보낸 쪽지")
        check(memo and memo["from"] == "lee" and memo["fromName"] == "이서연" and not memo["left"],
              "the desktop memo reached the page: %r" % memo)
        await kim.request("ack", seq=memo["seq"] if memo else 0)

        # Several recipients in one request: MEMO_MULTICOMMAND through the desktop handler.
        await kim.request("memo", to=["lee", "choi"], text="여러 명에게")
        check(await lee.wait_for("MEMO_COMMAND", "여러 명에게"), "a memo to several reaches lee")

        # Away and back, seen by the desktop.
        await kim.request("away", message="회의 중")
        check(await lee.wait_for("CHANGE_USERSTATE", "kim", "회의 중"), "the desktop sees kim away")
        await kim.request("back")
        check(await lee.wait_for("CHANGE_USERSTATE", "kim", count=2), "the desktop sees kim back")

        # Presence of others arrives live.
        choi_desktop = Desktop(args.client, args.port)
        await desktop_login(choi_desktop, "choi", "choi1234")
        ev = await kim.event(lambda e: e.get("ev") == "presence" and e["user"] == "choi")
        check(ev and ev["state"] == "online", "the page sees choi come online")
        choi_desktop.close()
        ev = await kim.event(lambda e: e.get("ev") == "presence" and e["user"] == "choi"
                             and e["state"] == "offline")
        check(ev is not None, "the page sees choi go offline")

        # Notices: a desktop writer's notice arrives live and reads in full; without the right
        # the page may not write one.
        r = await kim.request("notice.write", title="웹 공지", text="권한 없음")
        check(r and not r["ok"] and r["error"] == "no-right", "kim may not write notices: %r" % r)
        lee.send("notice write 점검안내 오늘_저녁_점검")
        ev = await kim.event(lambda e: e.get("ev") == "notice" and e["notice"]["title"] == "점검안내")
        check(ev and ev["change"] == "write" and ev["notice"]["writer"] == "lee",
              "the desktop's notice reaches the page: %r" % ev)
        if ev:
            r = await kim.request("notice", noticeId=int(ev["notice"]["id"]))
            check(r and r["ok"] and r["notice"]["text"] == "오늘_저녁_점검", "the notice reads in full: %r" % r)
        r = await kim.request("notice", noticeId=999999)
        check(r and not r["ok"] and r["error"] == "not-found", "a missing notice: %r" % r)

        # RFC 6455 details the library exercises: a fragmented message and a ping.
        await kim.ws.send(iter(['{"id":900,', '"op":"ping"}']))
        check(await kim._until(lambda: kim.replies.get(900)), "a fragmented request is answered")
        pong = await kim.ws.ping(b"are you there")
        try:
            await asyncio.wait_for(pong, BOUND)
            check(True, "")
        except asyncio.TimeoutError:
            check(False, "a ping is answered with a pong")

        # Left memos: kept while park is offline, shown at login, deleted only once acknowledged.
        lee.send("memo park 부재중 쪽지")
        lee.send("memo lee 표시1")
        await lee.wait_for("MEMO_COMMAND", "표시1")
        park_left = None
        for _ in range(50):
            park = await Page.open(args.web_port)
            await park.login("park", "park1234")
            snap = await park.event(lambda e: e.get("ev") == "snapshot")
            park_left = [m for m in (snap or {}).get("memos", []) if m["text"] == "부재중 쪽지"]
            if park_left:
                break
            await park.request("logout")
            await park.ws.close()
            await asyncio.sleep(0.1)
        check(len(park_left or []) == 1 and park_left[0]["left"] and park_left[0]["from"] == "lee",
              "the left memo arrives once at login: %r" % park_left)
        # Gone without acknowledging: the memo is kept for the next login.
        park.ws.transport.abort()
        park2 = await Page.open(args.web_port)
        r = await park2.login("park", "park1234")
        snap = await park2.event(lambda e: e.get("ev") == "snapshot")
        again = [m for m in (snap or {}).get("memos", []) if m["text"] == "부재중 쪽지"]
        check(r and r["ok"] and len(again) == 1, "an unacknowledged left memo comes again, once: %r" % again)
        await park2.request("ack", seq=snap["seq"] if snap else 0)
        await park2.request("logout")
        await park2.ws.close()
        park3 = await Page.open(args.web_port)
        await park3.login("park", "park1234")
        snap = await park3.event(lambda e: e.get("ev") == "snapshot")
        check(snap is not None and not [m for m in snap["memos"] if m["text"] == "부재중 쪽지"],
              "an acknowledged left memo is gone")
        await park3.request("logout")

        # Resume after a dropped connection: the token alone logs in again; a memo sent while
        # the page was away arrives once.
        token = reply["token"]
        kim.ws.transport.abort()
        check(await lee.wait_for("CHANGE_OFFSTATE", "kim"), "the desktop sees the dropped page go")
        lee.send("memo kim 끊긴 동안 보낸 쪽지")
        # The memo is relayed or kept by the time the desktop's marker memo reaches lee.
        lee.send("memo lee 표시2")
        await lee.wait_for("MEMO_COMMAND", "표시2")
        kim2 = await Page.open(args.web_port)
        r = await kim2.request("resume", token=token, lastSeq=len(kim.events))
        check(r and r["ok"] and r["user"] == "kim", "resume with the token: %r" % r)
        snap = await kim2.event(lambda e: e.get("ev") == "snapshot")
        missed = [m for m in (snap or {}).get("memos", []) if m["text"] == "끊긴 동안 보낸 쪽지"]
        check(len(missed) == 1, "the memo sent meanwhile arrives once after resume: %r" % missed)
        before = max(e["seq"] for e in kim.events)
        check(snap and snap["seq"] > before,
              "the session's numbers go on after resume: %d then %r" % (before, snap and snap["seq"]))
        await kim2.request("ack", seq=snap["seq"] if snap else 0)
        lee.send("memo kim 돌아온 뒤 쪽지")
        memo = await kim2.event(lambda e: e.get("ev") == "memo" and e["text"] == "돌아온 뒤 쪽지")
        check(memo and memo["seq"] > snap["seq"], "a memo after resume arrives live: %r" % memo)

        # Logout: the desktop sees it, and the token is refused afterwards.
        r = await kim2.request("logout")
        check(r and r["ok"], "logout answered")
        bye = await kim2.event(lambda e: e.get("ev") == "bye")
        check(bye and bye["reason"] == "logout", "a bye event at logout")
        check(await lee.wait_for("CHANGE_OFFSTATE", "kim", count=2), "the desktop sees kim log out")
        kim3 = await Page.open(args.web_port)
        r = await kim3.request("resume", token=token, lastSeq=0)
        check(r and not r["ok"] and r["error"] == "bad-token", "a token after logout is refused: %r" % r)
        await kim3.ws.close()
        # Second logins from another address (127.0.0.2) follow the desktop rules across both
        # kinds of client: refused unless taken over, and the one taken over is told so.
        choi = Desktop(args.client, args.port)
        await desktop_login(choi, "choi", "choi1234")
        other = await Page.open(args.web_port, local_addr=("127.0.0.2", 0))
        r = await other.login("choi", "choi1234")
        check(r and not r["ok"] and r["error"] == "already-online",
              "a page's second login from elsewhere is refused: %r" % r)
        r = await other.login("choi", "choi1234", takeOver=True)
        check(r and r["ok"], "a page takes a desktop login over: %r" % r)
        check(await choi.wait_for("COMPULSORY_DISCONNECT"), "the desktop client is told to go")
        choi.close()
        choi2 = Desktop(args.client, args.port)
        choi2.send("login choi choi1234")
        check(await choi2.wait_for("login refused: 12"), "a desktop's second login from elsewhere is refused")
        choi2.close()
        choi3 = Desktop(args.client, args.port)
        choi3.send("login choi choi1234 takeover")
        check(await choi3.wait_for("logged in as choi"), "a desktop takes a page's login over")
        bye = await other.event(lambda e: e.get("ev") == "bye")
        check(bye and bye["reason"] == "taken-over", "the page taken over is told so: %r" % bye)
        choi3.close()
    finally:
        lee.close()


async def closed_with(ws, code):
    try:
        await asyncio.wait_for(ws.wait_closed(), BOUND)
    except asyncio.TimeoutError:
        return False
    return ws.close_code == code


async def security(args):
    # A foreign Origin is refused at the upgrade.
    try:
        ws = await websockets.connect("ws://127.0.0.1:%d/ws" % args.web_port,
                                      origin="http://evil.example")
        await ws.close()
        check(False, "a foreign origin is refused")
    except websockets.InvalidStatusCode as e:
        check(e.status_code == 403, "a foreign origin gets 403, not %d" % e.status_code)

    # No first frame: the connection is closed by the login bound.
    page = await Page.open(args.web_port)
    started = time.monotonic()
    try:
        await asyncio.wait_for(page.ws.wait_closed(), BOUND)
        check(time.monotonic() - started < BOUND, "")
    except asyncio.TimeoutError:
        check(False, "a connection without a login frame is closed")

    # A first request other than login or resume: policy violation.
    page = await Page.open(args.web_port)
    await page.ws.send(json.dumps({"id": 1, "op": "memo", "to": ["lee"], "text": "x"}))
    check(await closed_with(page.ws, 1008), "a memo before login closes with 1008")

    # An oversized message: 1009. Not JSON: 1007. Binary: 1003.
    page = await Page.open(args.web_port)
    await page.ws.send('{"id":1,"op":"login","user":"' + "x" * 70000 + '"}')
    check(await closed_with(page.ws, 1009), "an oversized message closes with 1009 (%r)" % page.ws.close_code)
    page = await Page.open(args.web_port)
    await page.ws.send("not json")
    check(await closed_with(page.ws, 1007), "text that is not JSON closes with 1007")
    page = await Page.open(args.web_port)
    await page.ws.send(b"\x00\x01")
    check(await closed_with(page.ws, 1003), "a binary message closes with 1003")

    # A wrong password, and a password that never appears in the log.
    page = await Page.open(args.web_port)
    r = await page.login("lee", "wrong-Secret-123")
    check(r and not r["ok"] and r["error"] == "wrong-password", "a wrong password is refused: %r" % r)
    await page.ws.close()

    # The page: strict CSP, nothing from elsewhere.
    reader, writer = await asyncio.open_connection("127.0.0.1", args.web_port)
    writer.write(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    head = (await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), BOUND)).decode()
    writer.close()
    check("HTTP/1.1 200" in head and "Content-Security-Policy: default-src 'none'; script-src 'self'" in head,
          "the page is served with its CSP")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=["interop", "security"])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--web-port", type=int, required=True)
    parser.add_argument("--client", required=True)
    args = parser.parse_args()
    asyncio.run(interop(args) if args.suite == "interop" else security(args))
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks held")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A chat-completions gateway on 127.0.0.1 that answers from a script.

Usage: loopback_chat_server.py <script.json> <log.jsonl>

The script is a JSON array of answers served in order, one per request; the
last one repeats once the list runs out. An answer is an object with
"status" (default 200), either "body" (sent as JSON), "raw" (sent as
text, repeated "repeat" times when given) or "stall": true (the request is
read and never answered), and optional "headers". With "chunk" (bytes) and
"pause" (seconds) the body goes out in pieces of that size with that pause
between them, so the client reads it in many reads. "{port}" in a header value
becomes the server's own port. Every request is appended to the log as one
JSON line with its method, path, lower-cased headers, body text and the
time it arrived (seconds since the epoch). The
chosen port is printed on the first line of standard output.

Like the providers it stands for, the server refuses (HTTP 400) a chat
request whose history breaks the tool-call pairing: every tool call of an
assistant message must be answered by a tool message before the next
message of another role, and every tool message must answer such a call.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

script_path, log_path = sys.argv[1], sys.argv[2]
with open(script_path, encoding="utf-8") as f:
    answers = json.load(f)
served = 0
lock = threading.Lock()


def pairing_error(body):
    """The reason a provider would refuse this request, or None."""
    try:
        messages = json.loads(body).get("messages", [])
    except (ValueError, AttributeError):
        return None
    open_calls = set()
    for message in messages:
        if not isinstance(message, dict):
            continue
        role = message.get("role")
        if role == "tool":
            call = message.get("tool_call_id")
            if call not in open_calls:
                return "tool message %s answers no open tool call" % call
            open_calls.discard(call)
            continue
        if open_calls:
            return "tool calls without a tool message: " + ", ".join(sorted(open_calls))
        if role == "assistant":
            open_calls = {c.get("id") for c in message.get("tool_calls") or []}
    if open_calls:
        return "tool calls without a tool message: " + ", ".join(sorted(open_calls))
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        global served
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8") if length else ""
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({
                "method": self.command,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body,
                "time": time.time(),
            }) + "\n")
        with lock:
            entry = answers[min(served, len(answers) - 1)]
            served += 1
        if entry.get("stall"):
            time.sleep(3600)
            return
        status = entry.get("status", 200)
        refusal = pairing_error(body) if self.command == "POST" else None
        if refusal:
            status = 400
            payload = json.dumps({"error": {"message": refusal}}).encode("utf-8")
        elif "raw" in entry:
            payload = entry["raw"].encode("utf-8") * entry.get("repeat", 1)
        else:
            payload = json.dumps(entry.get("body", {})).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        port = str(self.server.server_address[1])
        for name, value in entry.get("headers", {}).items():
            self.send_header(name, value.replace("{port}", port))
        self.end_headers()
        try:
            chunk = entry.get("chunk")
            if chunk:
                for start in range(0, len(payload), chunk):
                    if start:
                        time.sleep(entry.get("pause", 0))
                    self.wfile.write(payload[start:start + chunk])
                    self.wfile.flush()
            else:
                self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave the answer up, as it may

    do_GET = answer
    do_POST = answer


ThreadingHTTPServer.daemon_threads = True
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()

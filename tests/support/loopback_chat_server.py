#!/usr/bin/env python3
"""A chat-completions gateway on 127.0.0.1 that answers from a script.

Usage: loopback_chat_server.py <script.json> <log.jsonl>

The script is a JSON array of answers served in order, one per request; the
last one repeats once the list runs out. An answer is an object with
"status" (default 200), either "body" (sent as JSON) or "raw" (sent as
text), and optional "headers". "{port}" in a header value becomes the
server's own port. Every request is appended to the log as one JSON line
with its method, path, lower-cased headers and body text. The chosen port is
printed on the first line of standard output.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

script_path, log_path = sys.argv[1], sys.argv[2]
with open(script_path, encoding="utf-8") as f:
    answers = json.load(f)
served = 0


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
            }) + "\n")
        entry = answers[min(served, len(answers) - 1)]
        served += 1
        if "raw" in entry:
            payload = entry["raw"].encode("utf-8")
        else:
            payload = json.dumps(entry.get("body", {})).encode("utf-8")
        self.send_response(entry.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        port = str(self.server.server_address[1])
        for name, value in entry.get("headers", {}).items():
            self.send_header(name, value.replace("{port}", port))
        self.end_headers()
        self.wfile.write(payload)

    do_GET = answer
    do_POST = answer


server = HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()

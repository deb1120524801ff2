#!/usr/bin/env python3
"""Round-trip times of `velto --mcp` on a pipe, the way a client sees them.

    bench/assistant/mcp_round_trip.py <velto program> [STEP file] [calls] [measure calls]

Opens the model, then times, one request at a time (each answer read before
the next request is written): "ping" (the protocol alone: framing, parsing,
dispatch, writing), "query" and "measure_edge" tool calls. The difference
between a tool call and a ping is the tool's own work; a ping is the
protocol's overhead per call.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
source = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "shared", "testdata", "step",
    "Angle_Bar_L40x40x4_EN10056_S235JR.step")
calls = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
# Every measurement adds a dimension that each later save writes again.
measure_calls = int(sys.argv[4]) if len(sys.argv) > 4 else 100

work = tempfile.mkdtemp(prefix="velto-mcp-bench-")
step = os.path.join(work, os.path.basename(source))
shutil.copyfile(source, step)
env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"))
env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
server = subprocess.Popen([program, "--mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, env=env)
next_id = 0


def request(method, params=None):
    global next_id
    next_id += 1
    message = {"jsonrpc": "2.0", "id": next_id, "method": method}
    if params is not None:
        message["params"] = params
    server.stdin.write((json.dumps(message) + "\n").encode())
    server.stdin.flush()
    answer = json.loads(server.stdout.readline())
    assert answer.get("id") == next_id, answer
    return answer


def tool(name, arguments):
    result = request("tools/call", {"name": name, "arguments": arguments})["result"]
    assert not result["isError"], result
    return result


def timed(label, send, count=calls):
    send()  # warm up
    start = time.perf_counter()
    for _ in range(count):
        send()
    per_call = (time.perf_counter() - start) / count * 1e3
    print(f"{label:<14} {count:>6} calls  {per_call:8.3f} ms per round trip")
    return per_call


request("initialize", {"protocolVersion": "2025-06-18"})
started = time.perf_counter()
tool("open_step", {"path": step})
print(f"open_step      {(time.perf_counter() - started) * 1e3:8.1f} ms ({os.path.basename(step)})")
# The first straight edge: measure_edge refuses curved ones.
edge = next(f"E{i}" for i in range(1, 10000)
            if not request("tools/call", {"name": "measure_edge", "arguments": {"id": f"E{i}"}})["result"]["isError"])
ping = timed("ping", lambda: request("ping"))
query = timed("query", lambda: tool("query", {"id": "F1"}))
measure = timed("measure_edge", lambda: tool("measure_edge", {"id": edge}), measure_calls)
print(f"protocol overhead per call: {ping:.3f} ms "
      f"({ping / query * 100:.0f} % of a query, {ping / measure * 100:.0f} % of a measure_edge)")
server.stdin.close()
server.wait(timeout=300)
shutil.rmtree(work, ignore_errors=True)

// The official MCP client asks `velto --mcp` for the drawing report of a
// large model (NIST CTC-04, 517 faces) as JSON:
//   node client-large-result.mjs <velto program> <STEP file>
// The client reads each message into a buffer of limited size and drops the
// connection when one overflows it; the answer must be a result under the
// limit or an error that says how to ask for less, and the session must go
// on. Exits non-zero, with the server's standard error, on the first failure.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [program, stepSource] = process.argv.slice(2);
const limit = 4 * 1024 * 1024;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "velto-mcp-large-"));
const step = path.join(work, path.basename(stepSource));
fs.copyFileSync(stepSource, step);

const env = {
  HOME: work,
  XDG_CONFIG_HOME: path.join(work, "config"),
  XDG_RUNTIME_DIR: work,
  PATH: process.env.PATH ?? "/usr/bin:/bin",
  ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "detect_leaks=0",
};
for (const name of ["DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "UBSAN_OPTIONS"]) {
  if (process.env[name]) env[name] = process.env[name];
}

const transport = new StdioClientTransport({ command: program, args: ["--mcp"], env, stderr: "pipe" });
let serverErrors = "";
transport.stderr?.on("data", (chunk) => { serverErrors += chunk; });
const client = new Client({ name: "velto-large-result", version: "1.0.0" });
let closed = false;
client.onclose = () => { closed = true; };

const call = async (name, args) => {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 600000 });
  return { ...result, text: result.content.map((c) => c.text).join("\n") };
};

try {
  await client.connect(transport);
  const opened = await call("open_step", { path: step });
  assert.equal(opened.isError, false, opened.text);

  const report = await call("run_command", { line: "drawing report json" });
  const size = Buffer.byteLength(JSON.stringify(report));
  if (report.isError) {
    assert.match(report.text, /more than the 4\.0 MB that one message may carry/, report.text.slice(0, 500));
    assert.match(report.text, /drawing report/);
  } else {
    assert.ok(size < limit, `a result of ${size} bytes`);
    // The JSON comes compact: no indentation, one line.
    assert.ok(!report.text.includes("\n"), report.text.slice(0, 200));
    const parsed = JSON.parse(report.text);
    assert.equal(typeof parsed.layout, "object", report.text.slice(0, 200));
  }
  console.log(`drawing report json: ${report.isError ? "refused" : "sent"}, ${size} bytes`);

  // The session goes on.
  assert.equal(closed, false, "the client dropped the connection");
  const parts = await call("list_parts", {});
  assert.equal(parts.isError, false, parts.text);
  assert.match(parts.text, /517 faces/);
  await client.ping();

  await client.close();
  fs.rmSync(work, { recursive: true, force: true });
  console.log("velto --mcp: large result session passed");
} catch (error) {
  console.error(error);
  console.error("--- server standard error ---\n" + serverErrors.slice(-20000));
  await client.close().catch(() => {});
  process.exit(1);
}

// Drives `velto --mcp` through the official MCP client on a real STEP file:
//   node client-session.mjs <velto program> <STEP file>
// Exits non-zero, with the server's standard error, on the first failure.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [program, stepSource] = process.argv.slice(2);

const catalogue = [
  "open_step", "list_parts", "describe_model", "query", "measure_edge", "measure_distance", "measure_radius",
  "measure_diameter", "measure_angle", "smart_measure", "measure_minimum_distance", "measure_face_area",
  "measure_part_volume", "measure_arc_length", "create_dimensions", "update_dimension", "delete_dimensions",
  "auto_arrange_dimensions", "place_dimension", "dimension_blends", "dimension_holes", "dimension_profile",
  "validate_dimension_set", "apply_dimension_plan", "dimension_feature", "export_dimensions", "highlight",
  "clear_dimensions", "fit_view", "set_view", "screenshot", "run_command",
];

// The model is copied so that its project file is written beside the copy.
const work = fs.mkdtempSync(path.join(os.tmpdir(), "velto-mcp-client-"));
const step = path.join(work, path.basename(stepSource));
fs.copyFileSync(stepSource, step);

// The client starts servers with a bare environment: everything the program
// needs is passed here by name.
const env = {
  HOME: work,
  XDG_CONFIG_HOME: path.join(work, "config"),
  XDG_RUNTIME_DIR: work,
  PATH: process.env.PATH ?? "/usr/bin:/bin",
  ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "detect_leaks=0",
};
for (const name of ["DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "UBSAN_OPTIONS", "VELTO_UI_LANGUAGE"]) {
  if (process.env[name]) env[name] = process.env[name];
}

const transport = new StdioClientTransport({ command: program, args: ["--mcp"], env, stderr: "pipe" });
let serverErrors = "";
transport.stderr?.on("data", (chunk) => { serverErrors += chunk; });
const client = new Client({ name: "velto-client-session", version: "1.0.0" });

const text = (result) => result.content.map((c) => c.text).join("\n");
const call = async (name, args, options) => {
  const result = await client.callTool({ name, arguments: args }, undefined, options);
  return { ...result, text: text(result) };
};

try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "velto");

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), catalogue);

  // Nothing loaded: there is nothing to fit, and saying otherwise would be
  // a failure passed off as success.
  const unfitted = await call("fit_view", {});
  assert.equal(unfitted.isError, true, unfitted.text);
  assert.match(unfitted.text, /^No model loaded/);

  // An import may take a while under the sanitizers; the tool itself waits
  // up to 120 s.
  const opened = await call("open_step", { path: step }, { timeout: 300000 });
  assert.equal(opened.isError, false, opened.text);

  const described = await call("describe_model", { format: "prose" });
  assert.equal(described.isError, false, described.text);
  assert.ok(described.text.length > 0);

  // The equal angle L40x40x4, 50 long, root radius 6, toe radius 3: its
  // section has the straight sides 40, 1 (the toe face above the toe radius),
  // 27 (40 - 4 - 6 - 3), 27, 1 and 40 and three arcs; each of the nine
  // section corners runs 50 along the bar.
  const lengths = [];
  const radii = [];
  let line = null;
  let arc = null;
  for (let i = 1; i <= 27; ++i) {
    const edge = await call("measure_edge", { id: `E${i}` });
    if (!edge.isError) {
      assert.equal(edge.structuredContent.unit, "mm", edge.text);
      lengths.push(edge.structuredContent.value);
      line = `E${i}`;
    }
    const radius = await call("measure_radius", { id: `E${i}` });
    if (!radius.isError) {
      assert.equal(radius.structuredContent.unit, "mm", radius.text);
      assert.equal(radius.structuredContent.modelUnit, "mm", radius.text);
      radii.push(radius.structuredContent.value);
      arc = `E${i}`;
    }
  }
  const sorted = (values) => values.map((v) => Math.round(v * 1e6) / 1e6).sort((a, b) => a - b);
  assert.deepEqual(sorted(lengths), [1, 1, 1, 1, 27, 27, 27, 27, 40, 40, 40, 40, 50, 50, 50, 50, 50, 50, 50, 50, 50]);
  assert.deepEqual(sorted(radii), [3, 3, 3, 3, 6, 6]);

  const batch = await call("create_dimensions", { commands: [`measure edge ${line}`, `measure radius ${arc}`] });
  assert.equal(batch.isError, false, batch.text);
  assert.equal(batch.text.split("\n").length, 2, batch.text);
  const dimensionCount = lengths.length + radii.length + 2;

  const empty = await call("create_dimensions", { commands: [] });
  assert.equal(empty.isError, true, empty.text);
  assert.equal(empty.text, "Dimension batch is empty");

  // Numbers nothing can hold and calls that mean nothing are errors that
  // say why, and change no record.
  const listing = async () => (await call("run_command", { line: "dimensions list" })).text;
  const listed = await listing();
  const someId = listed.split(" ")[0];
  const hostile = [
    ["auto_arrange_dimensions", { spacing: 1e308 }, /^Spacing must be a positive number of pixels up to 900 /],
    ["auto_arrange_dimensions", { group: "no-such-group" }, /^Unknown view or group "no-such-group"/],
    ["update_dimension", { command: `dimension set ${someId} precision 99` },
      /^Precision must be a whole number of decimals from 0 to 8, not "99"$/],
    ["update_dimension", { command: `dimension set ${someId} unit furlong` }, /^Unknown unit "furlong"/],
    ["update_dimension", { command: `dimension move ${someId} NaN 0 0` },
      /^The text position needs three finite numbers; "NaN" is not one$/],
    ["update_dimension", { command: "" }, /^update_dimension needs a dimension command/],
    ["run_command", { line: "   " }, /^run_command needs a console line in 'line'; it is empty$/],
  ];
  for (const [tool, args, says] of hostile) {
    const refused = await call(tool, args);
    assert.equal(refused.isError, true, `${tool} ${JSON.stringify(args)}: ${refused.text}`);
    assert.match(refused.text, says);
    assert.equal(await listing(), listed, `${tool} changed the records`);
  }

  // The end of input ends the server, which saves the project on its way out.
  const child = transport._process;
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  child.stdin.end();
  const { code, signal } = await Promise.race([
    exited, new Promise((resolve) => setTimeout(() => resolve({ code: null, signal: "timeout" }), 120000)),
  ]);
  assert.equal(signal, null, "the server did not end by itself");
  assert.equal(code, 0);
  const project = step.replace(/\.[^.]*$/, ".vlt");
  assert.ok(fs.existsSync(project), `no project file ${project}`);
  const saved = JSON.parse(fs.readFileSync(project, "utf8"));
  assert.equal(saved.dimensions.length, dimensionCount);
  await client.close();
  fs.rmSync(work, { recursive: true, force: true });
  console.log("velto --mcp: client session passed");
} catch (error) {
  console.error(error);
  console.error("--- server standard error ---\n" + serverErrors.slice(-20000));
  await client.close().catch(() => {});
  process.exit(1);
}

// The page in a real browser (headless Chromium) against the command line:
// on the bundled examples and a file with an error, the report shown, the
// report and JSON downloads and the error message are the command line's;
// the page makes no request beyond itself; and the WebAssembly build writes
// every number as the native build does.
//
//   node --test web/test.mjs     (after the native build in build/ and web/build)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import puppeteer from "puppeteer-core";

const root = new URL("..", import.meta.url).pathname;
const nativeProgram = process.env.VELMOR3 || join(root, "build/velmor3");
const pageUrl = `file://${join(root, "build-web/velmor3.html")}`;
const examples = ["examples/cu.dat", "examples/uu.dat", "examples/special.dat", "tests/fixtures/faulty.dat"]
  .map((p) => join(root, p));

// ------------------------------------------------------------ the command line

const scratch = mkdtempSync(join(tmpdir(), "velmor3-page-"));
// The page takes the sheet alone, not the sketch file it names beside it:
// the sheet of the test leaves the sketch out.
const info = join(scratch, "info.toml");
writeFileSync(info, readFileSync(join(root, "examples/info.toml"), "utf8").replace(/^sketch = .*\n/m, ""));

// `velmor3 NAME STEM.out --json ../results/STEM.json ...` in a folder of its
// own, as the page runs it: first with the outputs it shows, then, in a
// folder of its own again, with those only downloaded (CSV tables, AGS4).
function commandLine(data, { criterion = "deviator", sheet = null } = {}) {
  const name = basename(data);
  const stem = name.replace(/\.[^.]*$/, "");
  const run = (outputs, ags) => {
    const dir = mkdtempSync(join(scratch, "run-"));
    for (const d of ["work", "results", "sheet"]) mkdirSync(join(dir, d));
    copyFileSync(data, join(dir, "work", name));
    const args = [name, `${stem}.out`, ...outputs, "--criterion", criterion];
    if (sheet) {
      copyFileSync(sheet, join(dir, "sheet", basename(sheet)));
      args.push("--info", `../sheet/${basename(sheet)}`);
      if (ags) args.push("--ags", `../results/${stem}.ags`);
    }
    const done = spawnSync(nativeProgram, args, { cwd: join(dir, "work") });
    assert.equal(done.error, undefined, `${nativeProgram}: ${done.error}`);
    const read = (p) => (existsSync(join(dir, p)) ? readFileSync(join(dir, p)) : null);
    const list = (p) => (existsSync(join(dir, p)) ? readdirSync(join(dir, p)).sort() : []);
    return { done, read, list };
  };
  const shownRun = run(["--json", `../results/${stem}.json`, "--plots", "../results/plots",
                        "--html", `../results/${stem}.html`], false);
  const more = run(["--csv", "../results/csv"], true);
  return {
    status: shownRun.done.status,
    stderr: shownRun.done.stderr.toString().replace(/\n$/, ""),
    report: shownRun.read(`work/${stem}.out`),
    json: shownRun.read(`results/${stem}.json`),
    ags: more.read(`results/${stem}.ags`),
    csv: more.list("results/csv").map((n) => `${stem}-${n}`),
    plots: shownRun.list("results/plots").map((n) => `${stem}-${n}`),
  };
}

// ------------------------------------------------------------ the page

let browser;
let page;
const requests = [];
const pageErrors = [];

before(async () => {
  browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  page = await browser.newPage();
  page.on("request", (r) => requests.push(r.url()));
  page.on("pageerror", (e) => pageErrors.push(e.message));
  // The page's own policy forbids it every request, its downloads included:
  // lifted here so that the test can read the downloads, and so that any
  // request the page would make is made and seen below.
  await page.setBypassCSP(true);
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.state === "ready", { timeout: 60000 });
});

after(async () => {
  if (browser) await browser.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A choice made on the page, and the evaluation that follows, to its end.
async function evaluated(choice) {
  const before = await page.evaluate(() => Number(document.body.dataset.evaluations || 0));
  await choice();
  await page.waitForFunction((n) => Number(document.body.dataset.evaluations || 0) > n &&
                                    document.body.dataset.state === "done", { timeout: 300000 }, before);
}

// Files into a chooser (other files than it holds: the same ones are no change).
const choose = async (selector, files) => evaluated(async () => (await page.$(selector)).uploadFile(...files));

// What the page shows for the file now chosen in its list.
function shown() {
  return page.evaluate(async () => {
    const el = (id) => document.getElementById(id);
    // A download as a click makes it, the browser's own download held back.
    const bytes = async (id) => {
      const a = el(id);
      if (!a) return null;
      const hold = (e) => e.preventDefault();
      a.addEventListener("click", hold);
      a.click();
      a.removeEventListener("click", hold);
      return [...new Uint8Array(await (await fetch(a.href)).arrayBuffer())];
    };
    // The outputs only downloaded are made when first asked for.
    const more = el("make-more");
    if (more) {
      more.click();
      await new Promise((resolve) => {
        const made = () => (el("make-more") ? setTimeout(made, 20) : resolve());
        made();
      });
    }
    return {
      report: el("report").textContent,
      error: el("error").hidden ? null : el("error").textContent,
      reportFile: await bytes("download-report"),
      json: await bytes("download-json"),
      ags: await bytes("download-ags"),
      links: [...document.querySelectorAll("#downloads a")].map((a) => a.download),
      pageShown: el("client-page").src === el("download-html")?.href,
    };
  });
}

const text = (b) => (b === null ? null : Buffer.from(b).toString("utf8"));

function assertSame(cli, seen, name) {
  assert.ok(cli.report !== null, `${name}: the command line wrote no report`);
  assert.equal(seen.report, cli.report.toString("utf8").replace(/\r\n/g, "\n"), `${name}: report shown`);
  assert.ok(Buffer.from(seen.reportFile).equals(cli.report), `${name}: report download (CR LF kept)`);
  assert.equal(seen.error, cli.status === 0 ? null : cli.stderr, `${name}: error message`);
  assert.equal(text(seen.json), cli.json === null ? null : cli.json.toString("utf8"), `${name}: JSON download`);
  if (seen.json) JSON.parse(text(seen.json));
  for (const n of [...cli.csv, ...cli.plots]) assert.ok(seen.links.includes(n), `${name}: no link for ${n}`);
}

// ------------------------------------------------------------ the tests

test("WebAssembly build writes every number as the native build", () => {
  const native = spawnSync(join(root, "build/velmor3_numbers"), ["200000"], { maxBuffer: 1 << 30 });
  const web = spawnSync("node", [join(root, "build-web/velmor3_numbers.js"), "200000"], { maxBuffer: 1 << 30 });
  assert.equal(native.status, 0);
  assert.equal(web.status, 0, web.stderr.toString());
  const a = native.stdout.toString().split("\n");
  const b = web.stdout.toString().split("\n");
  assert.ok(a.length > 200000);
  const first = a.findIndex((line, i) => line !== b[i]);
  assert.equal(first, -1, `line ${first + 1}: native "${a[first]}", WebAssembly "${b[first]}"`);
  assert.equal(a.length, b.length);
});

test("examples and an erroneous file, chosen together, give the command line's outputs", async () => {
  await choose("#data-file", examples);
  const buttons = await page.$$("#files button");
  assert.equal(buttons.length, examples.length);
  for (const [i, data] of examples.entries()) {
    await buttons[i].click();
    const seen = await shown();
    const cli = commandLine(data);
    assertSame(cli, seen, basename(data));
    if (cli.status === 0) assert.ok(seen.pageShown, `${basename(data)}: test report shown`);
  }
  const status = await page.$eval("#status", (e) => e.textContent);
  assert.match(status, /^4 files evaluated in [0-9.]+ s, 1 with an error\.$/);
});

test("the error file shows the command line's message and the report up to the error", async () => {
  const faulty = examples[3];
  await choose("#data-file", [faulty]);
  const seen = await shown();
  const cli = commandLine(faulty);
  assert.notEqual(cli.status, 0);
  assert.match(seen.error, /^faulty\.dat:6:9: error \(21\): input conversion error, unit 5, file faulty\.dat\n/);
  assertSame(cli, seen, "faulty.dat");
});

test("a file dropped on the page is evaluated as one chosen", async () => {
  const bytes = [...readFileSync(examples[1])];
  await evaluated(() => page.evaluate((content) => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([new Uint8Array(content)], "uu.dat"));
    document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: dropped, bubbles: true }));
  }, bytes));
  assertSame(commandLine(examples[1]), await shown(), "uu.dat dropped");
});

test("the criterion chosen is the command line's --criterion", async () => {
  await choose("#data-file", [examples[0]]);
  await evaluated(() => page.select("#criterion", "ratio"));
  assertSame(commandLine(examples[0], { criterion: "ratio" }), await shown(), "cu.dat, ratio");
  await evaluated(() => page.select("#criterion", "deviator"));
});

// `velmor3 evaluate STEM.toml --json ../results/STEM.json ...` with the
// exports beside the sheet, as the page runs a test sheet chosen with them.
function evaluateLine(folder, stem) {
  const dir = mkdtempSync(join(scratch, "evaluate-"));
  for (const d of ["work", "results"]) mkdirSync(join(dir, d));
  for (const n of readdirSync(folder)) copyFileSync(join(folder, n), join(dir, "work", n));
  const args = ["evaluate", `${stem}.toml`, "--json", `../results/${stem}.json`, "--csv", "../results/csv",
                "--plots", "../results/plots", "--html", `../results/${stem}.html`, "--criterion", "deviator"];
  const run = spawnSync(nativeProgram, args, { cwd: join(dir, "work") });
  assert.equal(run.status, 0, run.stderr.toString());
  const list = (p) => readdirSync(join(dir, p)).sort().map((n) => `${stem}-${n}`);
  return { json: readFileSync(join(dir, `results/${stem}.json`)), csv: list("results/csv"), plots: list("results/plots") };
}

// A sheet of examples/logger/ and the exports it names in quotes.
function sheetAndExports(folder, stem) {
  const text = readFileSync(join(folder, `${stem}.toml`), "utf8");
  const named = readdirSync(folder).filter((n) => text.includes(`"${n}"`));
  return [`${stem}.toml`, ...named].map((n) => join(folder, n));
}

test("a test sheet chosen with its exports gives the outputs of velmor3 evaluate", async () => {
  const folder = join(root, "examples/logger");
  // The shearing alone, and the whole tests with saturation and consolidation.
  for (const stem of ["sheet", "series"]) {
    await choose("#data-file", sheetAndExports(folder, stem));
    const buttons = await page.$$("#files button");
    assert.equal(buttons.length, 1, `${stem}: the sheet and its exports are one evaluation`);
    const seen = await shown();
    const cli = evaluateLine(folder, stem);
    assert.equal(seen.error, null);
    assert.equal(seen.reportFile, null, "no fixed-column report of a test sheet");
    assert.equal(text(seen.json), cli.json.toString("utf8"), `${stem}: JSON download`);
    for (const n of [...cli.csv, ...cli.plots]) assert.ok(seen.links.includes(n), `no link for ${n}`);
    assert.ok(seen.pageShown, "test report shown");
  }
  // An export left out is named in the program's message.
  await choose("#data-file", [join(folder, "sheet.toml"), join(folder, "cu-1.csv")]);
  const missing = await shown();
  assert.match(missing.error, /cu-2\.csv/);
});

test("a test report sheet adds the AGS4 file the command line writes", async () => {
  await choose("#data-file", [examples[0]]);
  await choose("#info-file", [info]);  // cu.dat, chosen above, is evaluated again
  const seen = await shown();
  const cli = commandLine(examples[0], { sheet: info });
  assertSame(cli, seen, "cu.dat with the sheet");
  assert.ok(cli.ags !== null && seen.ags !== null, "no AGS4 file");
  assert.ok(Buffer.from(seen.ags).equals(cli.ags), "AGS4 download");
});

// ------------------------------------------------------------ the review

// The shearing series of examples/logger (its sheet.toml and the exports it
// names) with a fourth test: the readings of CU-1 with three quarters of the
// load, as a specimen disturbed in trimming would give.
function fourTests() {
  const dir = mkdtempSync(join(scratch, "four-"));
  const folder = join(root, "examples/logger");
  const named = [...readFileSync(join(folder, "sheet.toml"), "utf8").matchAll(/"([^"]+\.(?:csv|txt))"/g)].map((m) => m[1]);
  for (const n of ["sheet.toml", ...named]) copyFileSync(join(folder, n), join(dir, n));
  const weak = readFileSync(join(dir, "cu-1.csv"), "utf8").split("\n").map((line) => {
    const v = line.split(",").map(Number);
    if (v.length !== 5 || v.some((x) => Number.isNaN(x))) return line;
    return [v[0].toFixed(2), v[1].toFixed(4), (v[2] * 0.75).toFixed(5), v[3].toFixed(2), v[4].toFixed(2)].join(",");
  });
  writeFileSync(join(dir, "cu-4.csv"), weak.join("\n"));
  const sheet = readFileSync(join(dir, "sheet.toml"), "utf8");
  const first = sheet.indexOf("[[test]]");
  const test4 = sheet.slice(first, sheet.indexOf("[[test]]", first + 1)).replace("cu-1.csv", "cu-4.csv");
  writeFileSync(join(dir, "sheet.toml"), `${sheet}\n${test4}`);
  return dir;
}

// `velmor3 evaluate sheet.toml ... --info ../sheet/NAME` as the page runs it.
function evaluateWithSheet(folder, name, bytes) {
  const dir = mkdtempSync(join(scratch, "review-"));
  for (const d of ["work", "results", "sheet"]) mkdirSync(join(dir, d));
  for (const n of readdirSync(folder)) copyFileSync(join(folder, n), join(dir, "work", n));
  writeFileSync(join(dir, "sheet", name), Buffer.from(bytes));
  const args = ["evaluate", "sheet.toml", "--json", "../results/sheet.json", "--csv", "../results/csv",
                "--plots", "../results/plots", "--html", "../results/sheet.html", "--criterion", "deviator",
                "--info", `../sheet/${name}`];
  const run = spawnSync(nativeProgram, args, { cwd: join(dir, "work") });
  return { status: run.status, stderr: run.stderr.toString(),
           json: existsSync(join(dir, "results/sheet.json")) ? readFileSync(join(dir, "results/sheet.json")) : null };
}

// A choice in the review table, and the evaluation that follows, to its end.
async function reviewed(choice) {
  const before = await page.evaluate(() => Number(document.body.dataset.reviews || 0));
  await choice();
  await page.waitForFunction((n) => Number(document.body.dataset.reviews || 0) > n &&
                                    document.body.dataset.state === "done", { timeout: 300000 }, before);
}

const typed = (selector, value) => page.$eval(selector, (el, v) => {
  el.value = v;
  el.dispatchEvent(new Event("change"));
}, value);

// c′ and φ′ of all tests as the page shows them in #adopted.
const adoptedShown = () => page.$eval("#adopted", (el) => {
  const all = el.querySelector('p[data-group="all"][data-basis="effective"]');
  const value = (cls) => all.querySelector(`.${cls}`)?.textContent.match(/= ([0-9.]+)/)[1] ?? null;
  return all ? { c: value("c"), phi: value("phi") } : null;
});

const adoptedOf = (doc) => doc.interpretation.envelopes
  .find((g) => g.group === "all" && g.stress_basis === "effective").adopted;

test("the review: a failure reading clicked, a test left out, c' and phi' as the command line gives them", async () => {
  const folder = fourTests();
  await choose("#data-file", readdirSync(folder).sort().map((n) => join(folder, n)));
  const rows = await page.$$eval("#review tbody tr", (trs) => trs.length);
  assert.equal(rows, 4, "a row per test");
  const before = await adoptedShown();
  const first = JSON.parse(text((await shown()).json));
  assert.equal(adoptedOf(first).n, 4);

  // Test 2's peak taken for a stick-slip: a click on its curve, three
  // readings before the peak.
  const t2 = first.interpretation.tests[1];
  const k = t2.failure.deviator.reading - 3;
  const at = await page.evaluate((strain, q) => {
    const svg = document.querySelector('#curves .curve[data-test="2"] svg');
    svg.scrollIntoView();
    const area = svg.querySelector("svg.area");
    const a = (n) => Number(area.getAttribute(n));
    const point = svg.createSVGPoint();
    point.x = a("x") + (strain - a("data-x0")) / (a("data-x1") - a("data-x0")) * a("width");
    point.y = a("y") + a("height") - (q - a("data-y0")) / (a("data-y1") - a("data-y0")) * a("height");
    const screen = point.matrixTransform(svg.getScreenCTM());
    return { x: screen.x, y: screen.y };
  }, t2.series.axial_strain_pct[k - 1], t2.series.q_kpa[k - 1]);
  await reviewed(() => page.mouse.click(at.x, at.y));
  assert.equal(await page.$eval('#review input.failure-reading[data-test="2"]', (e) => e.value), String(k));
  await reviewed(() => typed('#review input.reason[data-test="2"]', "stick-slip at the peak"));
  // Test 4 left out.
  await reviewed(() => typed('#review input.reason[data-test="4"]', "specimen disturbed in trimming"));
  await reviewed(() => page.click('#review input.exclude[data-test="4"]'));

  const seen = await shown();
  assert.equal(seen.error, null);
  const sheet = await page.evaluate(async () => {
    const a = document.getElementById("download-sheet");
    a.dispatchEvent(new Event("focus"));
    return { name: a.download, bytes: [...new Uint8Array(await (await fetch(a.href)).arrayBuffer())] };
  });
  const sheetText = text(sheet.bytes);
  assert.match(sheetText, /\[test\.2\]\nfailure_reading = \d+\nfailure_reason = "stick-slip at the peak"\n/);
  assert.match(sheetText, /\[test\.4\]\nexclude = "specimen disturbed in trimming"\n/);
  const cli = evaluateWithSheet(folder, sheet.name, sheet.bytes);
  assert.equal(cli.status, 0, cli.stderr);
  assert.equal(text(seen.json), cli.json.toString("utf8"), "the JSON download is the command line's with the sheet");
  const doc = JSON.parse(cli.json.toString("utf8"));
  const adopted = adoptedOf(doc);
  assert.equal(adopted.n, 3);
  assert.deepEqual(doc.interpretation.tests[1].review,
                   { failure_reading: k, failure_reason: "stick-slip at the peak", excluded: false, excluded_reason: null });
  const after = await adoptedShown();
  assert.deepEqual(after, { c: adopted.c_kpa.toFixed(1), phi: adopted.phi_deg.toFixed(1) });
  assert.notDeepEqual(after, before, "c' and phi' follow the choices");
  assert.equal(await page.$$eval("#envelope-pictures img", (imgs) => imgs.length), 2, "Mohr and s-t pictures");
  assert.equal(await page.$eval('#summary tr[data-test="4"] td:last-child', (e) => e.textContent), "left out");

  // A reading beyond the test: refused with the line of the sheet.
  await reviewed(() => typed('#review input.failure-reading[data-test="1"]', "999"));
  const refused = await shown();
  const m = refused.error.match(/^\.\.\/sheet\/(.+):(\d+): error: \[test\.1\] failure_reading = 999: test 1 has \d+ readings$/);
  assert.ok(m, refused.error);
  const refusedSheet = await page.evaluate(async () => {
    const a = document.getElementById("download-sheet");
    a.dispatchEvent(new Event("focus"));
    return new TextDecoder().decode(await (await fetch(a.href)).arrayBuffer());
  });
  assert.equal(refusedSheet.split("\n")[Number(m[2]) - 1], "failure_reading = 999");
  assert.equal(await page.$$eval("#review tbody tr", (trs) => trs.length), 4, "the table stays to be put right");
  await reviewed(() => typed('#review input.failure-reading[data-test="1"]', ""));
  assert.equal((await shown()).error, null);
});

test("the page requests nothing beyond itself and its own downloads", () => {
  assert.ok(requests.length > 0);
  // blob: addresses are the page's own downloads, held in its memory.
  const foreign = requests.filter((u) => u !== pageUrl && !u.startsWith("blob:"));
  assert.deepEqual(foreign, []);
  assert.deepEqual(pageErrors, []);
});

test("under its own policy the page evaluates a file and forbids requests", async () => {
  const strict = await browser.newPage();
  const errors = [];
  strict.on("pageerror", (e) => errors.push(e.message));
  await strict.goto(pageUrl);
  await strict.waitForFunction(() => document.body.dataset.state === "ready", { timeout: 60000 });
  await (await strict.$("#data-file")).uploadFile(examples[1]);
  await strict.waitForFunction(() => document.body.dataset.state === "done", { timeout: 300000 });
  const cli = commandLine(examples[1]);
  assert.equal(await strict.$eval("#report", (e) => e.textContent), cli.report.toString("utf8").replace(/\r\n/g, "\n"));
  const refused = await strict.evaluate(() => fetch("data:text/plain,x").then(() => "fetched", () => "refused"));
  assert.equal(refused, "refused");
  assert.deepEqual(errors, []);
  await strict.close();
});

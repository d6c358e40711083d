// Opens pages of the built site in headless Chromium (Playwright's
// playwright-core driving the browser found on PATH, or VARNEX_CHROMIUM),
// served over loopback by this script: each must load with no console error
// and no failed request, and every image in it must have loaded. A
// screenshot of each goes to the output folder.
//
// usage: node browser_check.cjs HTML_DIR SCREENSHOT_DIR PAGE...
// (playwright-core found through NODE_PATH, as npm install -g puts it)
"use strict";
const { createServer } = require("node:http");
const { execFileSync } = require("node:child_process");
const { readFile, mkdir } = require("node:fs/promises");
const { extname, join, normalize, resolve, sep } = require("node:path");
const { chromium } = require("playwright-core");

async function main() {

const [root, shots, ...pages] = process.argv.slice(2);
const site = resolve(root);
const types = { ".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".png": "image/png",
                ".svg": "image/svg+xml", ".txt": "text/plain", ".inv": "application/octet-stream" };

function browserPath() {
  if (process.env.VARNEX_CHROMIUM) return process.env.VARNEX_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch { /* not on PATH */ }
  }
  throw new Error("no chromium on PATH; set VARNEX_CHROMIUM to a Chromium or Chrome executable");
}

const server = createServer(async (request, response) => {
  const asked = decodeURIComponent(new URL(request.url, "http://x").pathname);
  if (asked === "/favicon.ico") {  // the browser's own request: the site has no icon
    response.writeHead(204).end();
    return;
  }
  const path = normalize(join(site, asked));
  if (!path.startsWith(site + sep) && path !== site) {
    response.writeHead(403).end();
    return;
  }
  try {
    const body = await readFile(path.endsWith(sep) ? join(path, "index.html") : path);
    response.writeHead(200, { "content-type": types[extname(path)] || "application/octet-stream" }).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const base = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({ executablePath: browserPath(), headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"] });
await mkdir(shots, { recursive: true });
let failures = 0;
for (const page of pages) {
  const tab = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const problems = [];
  tab.on("console", (message) => { if (message.type() === "error") problems.push(`console: ${message.text()}`); });
  tab.on("pageerror", (error) => problems.push(`script error: ${error.message}`));
  tab.on("requestfailed", (request) => problems.push(`request failed: ${request.url()}`));
  tab.on("response", (response) => { if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`); });
  await tab.goto(base + page, { waitUntil: "load" });
  const images = await tab.$$eval("img", (all) => all.map((img) => ({ src: img.getAttribute("src"),
    loaded: img.complete && img.naturalWidth > 0 })));
  for (const image of images) if (!image.loaded) problems.push(`image not loaded: ${image.src}`);
  const shot = join(shots, page.replace(/[/\\]/g, "_").replace(/\.html$/, ".png"));
  await tab.screenshot({ path: shot, fullPage: true });
  console.log(`${page}: ${images.length} images, ${problems.length} problems; screenshot ${shot}`);
  for (const problem of problems) console.log(`  FAIL: ${problem}`);
  failures += problems.length;
  await tab.close();
}
await browser.close();
server.close();
return failures;
}

main().then((failures) => process.exit(failures ? 1 : 0), (error) => {
  console.error(error);
  process.exit(1);
});

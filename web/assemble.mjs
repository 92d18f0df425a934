// Makes the one-file page: the template with the program's module (base64),
// its loader and the page's script written into their three places.
//   node web/assemble.mjs TEMPLATE MODULE.wasm LOADER.js PAGE.js OUT.html
import { readFileSync, writeFileSync, renameSync } from "node:fs";

const [template, wasm, loader, page, out] = process.argv.slice(2);
// A script's text ends at the first "</script": none may hide in the code.
const script = (file) => readFileSync(file, "utf8").replace(/<\/(script)/gi, "<\\/$1");
const parts = {
  "/*velmor3.wasm*/": `const VELMOR3_WASM = "${readFileSync(wasm).toString("base64")}";`,
  "/*velmor3.js*/": script(loader),
  "/*page.js*/": script(page),
};
let html = readFileSync(template, "utf8");
for (const [mark, text] of Object.entries(parts)) {
  if (html.split(mark).length !== 2) throw new Error(`${template}: expected one ${mark}`);
  html = html.replace(mark, () => text);
}
writeFileSync(out + ".tmp", html);
renameSync(out + ".tmp", out);

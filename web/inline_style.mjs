// inline_style.mjs - writes the site's index.html with the page's style (page.css) inside it, so
// that no download stands before the first paint, and the page's Content-Security-Policy
// allowing that one style element by its hash (style-src keeps 'self' and no 'unsafe-inline').
//
//   node inline_style.mjs INDEX_HTML PAGE_CSS OUT_HTML
//
// index.html names the style as <link rel="stylesheet" href="page.css">, the one line this
// replaces; its policy's style-src gets the style's 'sha256-...'. Either missing is an error.
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';

const [pagePath, stylePath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: node inline_style.mjs INDEX_HTML PAGE_CSS OUT_HTML');
  process.exit(2);
}
const fail = (what) => {
  console.error(`inline_style: ${pagePath}: ${what}`);
  process.exit(1);
};

let page = readFileSync(pagePath, 'utf8');
const style = readFileSync(stylePath, 'utf8');
if (style.includes('</style')) fail(`${stylePath} holds "</style"`);

const link = '<link rel="stylesheet" href="page.css">';
if (page.split(link).length !== 2) fail(`not one ${link}`);
page = page.replace(link, () => `<style>${style}</style>`);

const hash = `'sha256-${createHash('sha256').update(style, 'utf8').digest('base64')}'`;
const policy = /(<meta http-equiv="Content-Security-Policy" content="[^"]*style-src 'self')([;"])/;
if (!policy.test(page)) fail(`no Content-Security-Policy meta tag with style-src 'self'`);
page = page.replace(policy, (all, head, tail) => `${head} ${hash}${tail}`);

writeFileSync(outPath, page);

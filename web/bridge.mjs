// bridge.mjs - reads the page's bridge list (platform/hosts/web_bridge.h), checks both sides
// against it, and writes what the web build makes of it.
//
//   node web/bridge.mjs check                          the tree's names against the list
//   node web/bridge.mjs write EXPORTS WAITS BRIDGE_JS NAME...  the same check, then
//        emscripten's EXPORTED_FUNCTIONS (a response file: the list's exports and the NAMEs
//        given, such as _main), its ASYNCIFY_IMPORTS (the list's waits) and the page's
//        bridge.js (an ES module of the list's names)
//
// The check refuses, with the file and the name: a Module.velk* value, a run._Velk* export
// or a JavaScript library function (web/js/*.js) that the list lacks; an export no C++
// defines, a call no library file defines or defines with another number of parameters; a
// listed value nothing uses; and any EM_JS or EM_ASYNC_JS block in the C++ (the program's
// JavaScript lives in the library files alone).
import {readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {basename, dirname, join, relative} from 'node:path';
import {fileURLToPath} from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const listPath = join(root, 'platform/hosts/web_bridge.h');

// The entries of each X-macro list of the header, one X(...) a line.
function readList() {
  const text = readFileSync(listPath, 'utf8');
  const lists = {};
  const known = ['VELK_WEB_EXPORTS', 'VELK_WEB_CALLS', 'VELK_WEB_WAITS', 'VELK_WEB_VALUES'];
  let current = null;
  for (const line of text.split('\n')) {
    const start = /^#define (VELK_WEB_\w+)\(X\)/.exec(line);
    if (start && !known.includes(start[1]))
      throw new Error(`${relative(root, listPath)}: the list ${start[1]} is none of ${known.join(', ')}`);
    if (start) {
      current = lists[start[1]] = [];
      continue;
    }
    if (!current) continue;
    const entry = /^\s*X\((.*)\)\s*\\?\s*$/.exec(line);
    if (entry) current.push(entry[1]);
    if (!line.trimEnd().endsWith('\\')) current = null;
  }
  // X(type, name, (parameters)): the name and how many parameters.
  const calls = (entries) => entries.map((entry) => {
    const found = /^[^,]+,\s*(\w+),\s*\((.*)\)$/.exec(entry);
    if (!found) throw new Error(`${relative(root, listPath)}: cannot read the entry X(${entry})`);
    const parameters = found[2].trim();
    return {name: found[1], parameters: parameters === '' || parameters === 'void' ? 0 : parameters.split(',').length};
  });
  const names = (entries) => entries.map((entry) => entry.trim());
  return {
    exports: calls(lists.VELK_WEB_EXPORTS || []),
    calls: calls([...(lists.VELK_WEB_CALLS || []), ...(lists.VELK_WEB_WAITS || [])]),
    waits: calls(lists.VELK_WEB_WAITS || []),
    values: names(lists.VELK_WEB_VALUES || []),
  };
}

// The tree's files of one kind, build folders and installed packages left out.
function filesUnder(folder, test, found = []) {
  for (const entry of readdirSync(folder, {withFileTypes: true})) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      if (!/^(\.|build|node_modules$|out$)/.test(entry.name)) filesUnder(path, test, found);
    } else if (test(entry.name)) {
      found.push(path);
    }
  }
  return found;
}

function check(list) {
  const problems = [];
  const listed = (entries) => new Set(entries.map((entry) => entry.name || entry));
  const exports = listed(list.exports), calls = listed(list.calls), values = listed(list.values);
  const valuesUsed = new Set(), exportsDefined = new Set();
  const callsDefined = new Map();
  const refuse = (file, what) => problems.push(`${relative(root, file)}: ${what}`);

  const pageFiles = filesUnder(join(root, 'web/page'), (name) => name.endsWith('.js'));
  const libraryFiles = filesUnder(join(root, 'web/js'), (name) => name.endsWith('.js'));
  const cppFiles = filesUnder(root, (name) => /\.(cpp|h)$/.test(name)).filter((file) => file !== listPath);

  const checkValues = (file, text) => {
    for (const [name] of text.matchAll(/\bvelk[A-Z]\w*/g)) {
      if (values.has(name)) valuesUsed.add(name);
      else refuse(file, `the value ${name} is not in the bridge list`);
    }
  };
  for (const file of [...pageFiles, ...libraryFiles]) {
    const text = readFileSync(file, 'utf8');
    checkValues(file, text);
    for (const [, name] of text.matchAll(/\b_(Velk[A-Z]\w*)/g))
      if (!exports.has(name)) refuse(file, `the export ${name} is not in the bridge list`);
  }
  for (const file of libraryFiles) {
    // The library's entries: two spaces in, "Name: function (a, b) {"; $helpers and
    // Name__deps-like settings are the library's own.
    const text = readFileSync(file, 'utf8');
    for (const [, name, parameters] of text.matchAll(/^ {2}(\$?\w+)\s*:\s*(?:async\s+)?function\s*\(([^)]*)\)/gm)) {
      if (name.startsWith('$') || name.includes('__')) continue;
      if (!calls.has(name)) refuse(file, `the library function ${name} is not in the bridge list's calls`);
      const count = parameters.trim() === '' ? 0 : parameters.split(',').length;
      callsDefined.set(name, {file, count});
    }
  }
  for (const file of cppFiles) {
    const text = readFileSync(file, 'utf8');
    const web = /EM_(ASYNC_)?JS|EMSCRIPTEN_KEEPALIVE|__EMSCRIPTEN__|emscripten\.h/.test(text);
    if (!web) continue;
    checkValues(file, text);
    for (const [, kind, name] of text.matchAll(/\b(EM_(?:ASYNC_)?JS)\(\s*[^,]+,\s*(\w+)/g)) {
      const stem = basename(file).replace(/\.\w+$/, '');
      refuse(file, `the ${kind} block ${name}: the program's JavaScript lives in library files, not in ` +
                   `${kind} (its body into web/js/${stem}.js, its entry into the bridge list's ` +
                   `${kind === 'EM_JS' ? 'VELK_WEB_CALLS' : 'VELK_WEB_WAITS'}; CONVENTIONS.md, "The web build")`);
    }
    for (const [, name] of text.matchAll(/\bextern "C"[^;{(]*?\b(Velk[A-Z]\w*)\s*\([^)]*\)\s*\{/g)) {
      if (exports.has(name)) exportsDefined.add(name);
    }
    for (const [, name] of text.matchAll(/EMSCRIPTEN_KEEPALIVE[^;{(]*?\b(\w+)\s*\(/g))
      if (!exports.has(name)) refuse(file, `the export ${name} is not in the bridge list`);
  }
  for (const name of exports) if (!exportsDefined.has(name)) refuse(listPath, `the export ${name} is defined nowhere (extern "C")`);
  for (const {name, parameters} of list.calls) {
    const found = callsDefined.get(name);
    if (!found) refuse(listPath, `the call ${name} is in no library file of web/js/`);
    else if (found.count !== parameters)
      refuse(found.file, `${name} takes ${found.count} parameters, the bridge list gives it ${parameters}`);
  }
  for (const name of values) if (!valuesUsed.has(name)) refuse(listPath, `the value ${name} is used nowhere`);
  return problems;
}

const [mode, exportsFile, waitsFile, bridgeFile, ...extra] = process.argv.slice(2);
if (mode !== 'check' && !(mode === 'write' && bridgeFile)) {
  console.error('usage: node web/bridge.mjs check | write EXPORTS WAITS BRIDGE_JS NAME...');
  process.exit(2);
}
let list;
try {
  list = readList();
} catch (error) {
  console.error('bridge: ' + error.message);
  process.exit(1);
}
const problems = check(list);
for (const problem of problems) console.error('bridge: ' + problem);
if (problems.length > 0) process.exit(1);
if (mode === 'write') {
  writeFileSync(exportsFile, [...extra, ...list.exports.map((entry) => '_' + entry.name)].join('\n') + '\n');
  // (A JSON list: emcc refuses an empty response file.)
  writeFileSync(waitsFile, JSON.stringify(list.waits.map((entry) => entry.name)) + '\n');
  const names = (entries) => JSON.stringify(entries.map((entry) => entry.name || entry));
  writeFileSync(bridgeFile, `// bridge.js - the names that pass between the page and its program, as the bridge list
// (platform/hosts/web_bridge.h) gives them; written by web/bridge.mjs.
// The program's exports (run._Name), the values on a run's Module.
export const Exports = Object.freeze(${names(list.exports)});
export const Values = Object.freeze(${names(list.values)});
`);
} else {
  console.log(`bridge: ${list.exports.length} exports, ${list.calls.length} library calls ` +
              `(${list.waits.length} of them waits), ` +
              `${list.values.length} values: every side agrees`);
}

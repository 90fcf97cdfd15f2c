// minify.mjs - the site's JavaScript made smaller for the download (Debian's terser): comments and spaces left out, local names shortened, the file's opening line kept; what it does stays the same.
//
//   NODE_PATH=/usr/share/nodejs node minify.mjs SOURCE DESTINATION   (as web/CMakeLists.txt runs it)
//
// A file with import or export statements is read as a module (its own top-level names may
// be shortened too); any other as a classic script, whose top-level names stay as they are
// (another script or the page may use them: createVelkaroshin). A file that does not parse
// fails the build, with terser's word on where.
import {createRequire} from 'node:module';
import fs from 'node:fs';

const require = createRequire(import.meta.url);
const {minify} = require('/usr/share/nodejs/terser');

const [source, destination] = process.argv.slice(2);
if (!source || !destination) {
  console.error('usage: node minify.mjs SOURCE DESTINATION');
  process.exit(2);
}
const code = fs.readFileSync(source, 'utf8');
const module = /^\s*(import|export)\b/m.test(code);
try {
  const result = await minify(code, {
    module,
    compress: {passes: 2},
    mangle: true,
    // The opening comment, which says what the file is for.
    format: {comments: (node, comment) => comment.pos === 0},
  });
  fs.writeFileSync(destination, result.code + '\n');
} catch (error) {
  console.error(`minify.mjs: ${source}: ${error.message}` + (error.line ? ` (line ${error.line})` : ''));
  process.exit(1);
}

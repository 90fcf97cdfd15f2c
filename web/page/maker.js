// maker.js - one of the web page's makers, a Web Worker: runs the page's program with --make K N, which paints its share of the pictures and writes its share of the modules (web/content_maker.cpp), and posts each file to the page as it is done.
//
// The page makes the worker with the page itself (its script is read meanwhile) and posts
// {loader, module, data, index, count} once the program is compiled: emscripten's loader as
// the page downloaded it (a Blob of velkaroshin.js), the compiled program, its data file and
// which maker of how many this is; the worker neither downloads nor compiles the program
// again. The worker posts {path, bytes} for each file made, {log} for the program's
// messages, and {done, code} at the end (code 0 when its share was made).
'use strict';

// The page's copy of the loader; where the worker's policy forbids a script from a Blob (a
// host that sends the page's CSP with every file), the loader from the site instead.
function loadLoader(loader) {
  const url = URL.createObjectURL(loader);
  try {
    importScripts(url);
  } catch (e) {
    self.postMessage({log: 'the loader from the site (' + e + ')'});
    importScripts('velkaroshin.js');
  } finally {
    URL.revokeObjectURL(url);
  }
}

self.onmessage = (event) => {
  const {loader, module, data, index, count} = event.data;
  let program = null;
  loadLoader(loader);
  createVelkaroshin({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    getPreloadedPackage: () => data,
    print: (text) => self.postMessage({log: text}),
    printErr: (text) => self.postMessage({log: text}),
    velkMade: (path) => {
      const bytes = program.FS.readFile(path);
      self.postMessage({path, bytes}, [bytes.buffer]);
    },
    onExit: (code) => self.postMessage({done: true, code}),
  }).then((made) => {
    program = made;
    program.callMain(['--make', String(index), String(count)]);
  }, (error) => self.postMessage({done: true, code: 1, log: String(error)}));
};

// maker.js - the web page's maker, a Web Worker: runs the page's program with --make, which paints every picture and writes both modules (web/content_maker.cpp), and posts each file to the page as it is done.
//
// The page posts {module, data}: the program it has compiled and its data file. The worker
// posts {path, bytes} for each file made, {log} for the program's messages, and {done, code}
// at the end (code 0 when everything was made).
'use strict';

importScripts('velkaroshin.js');

self.onmessage = (event) => {
  const {module, data} = event.data;
  let program = null;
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
    program.callMain(['--make']);
  }, (error) => self.postMessage({done: true, code: 1, log: String(error)}));
};

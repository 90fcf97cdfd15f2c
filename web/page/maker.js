// maker.js - one of the web page's makers, a Web Worker: runs the page's program with --make K N, which paints its share of the pictures and writes its share of the modules (web/content_maker.cpp), and posts each file to the page as it is done.
//
// The page makes the worker with the page itself (its script is read meanwhile) and posts
// {module, data, index, count} once the program is compiled: the program, its data file and
// which maker of how many this is. The worker posts {path, bytes} for each file made, {log}
// for the program's messages, and {done, code} at the end (code 0 when its share was made).
'use strict';

importScripts('velkaroshin.js');

self.onmessage = (event) => {
  const {module, data, index, count} = event.data;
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
    program.callMain(['--make', String(index), String(count)]);
  }, (error) => self.postMessage({done: true, code: 1, log: String(error)}));
};

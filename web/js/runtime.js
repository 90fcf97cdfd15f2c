// runtime.js - emscripten's runtime as the page wants it (an emscripten library file, linked
// with --js-library): it puts no listeners of its own on the page's document, which would
// hold a run stopped for another moment (web/page/seeking.js) in memory.
mergeInto(LibraryManager.library, {
  // The browser helpers' set-up (Browser.init, at the first canvas context SDL makes: the
  // decoders of preloaded images and sounds, pointer lock) is taken as done: the page's data
  // is read as plain files and the demo locks no pointer, and its pointer-lock listeners on
  // the document would outlive the run.
  $VelkBrowserSetUp__deps: ['$Browser'],
  $VelkBrowserSetUp__postset: 'Browser.initted = true;',
  $VelkBrowserSetUp: function () {},
  // SDL's audio (the page without AudioWorklet) asks for its audio context to be resumed at
  // the first click or key, through listeners on the document and the canvas: the page's
  // clock resumes it itself, on Play and when the page shows again
  // (web/js/web_backend.js).
  $autoResumeAudioContext: function () {},
});

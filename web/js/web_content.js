// web_content.js - the page's JavaScript that platform/hosts/web_content.cpp calls (an
// emscripten library file, linked with --js-library; every name is listed in
// platform/hosts/web_bridge.h).

mergeInto(LibraryManager.library, {
  // The page is told what the program waits for ('' when nothing) and how long it waited in all.
  WebWaitingFor: function (path, ms) {
    Module.velkWaiting = path ? UTF8ToString(path) : String();
    Module.velkWaitedMs = (Module.velkWaitedMs || 0) + ms;
  },
});

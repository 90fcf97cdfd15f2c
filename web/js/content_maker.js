// content_maker.js - the page's JavaScript that web/content_maker.cpp calls (an emscripten
// library file, linked with --js-library; every name is listed in platform/hosts/web_bridge.h).

mergeInto(LibraryManager.library, {
  // A file made: the maker's worker (web/page/maker.js) posts it to the page.
  WebMade: function (path) {
    Module.velkMade(UTF8ToString(path));
  },
});

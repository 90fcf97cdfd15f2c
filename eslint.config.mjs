// eslint.config.mjs - ESLint's rules for the tree's JavaScript (scripts/ci-house.sh runs it): the
// recommended ones, with each file's globals: the page's modules, its Web Worker and its
// AudioWorklet, emscripten's library files, and the node scripts (the web checks, the bridge).
import js from '@eslint/js';
import globals from 'globals';

// What an emscripten library file (web/js/) may name: its functions run inside the program's
// JavaScript, beside emscripten's own.
const emscriptenLibrary = {
  mergeInto: 'readonly', LibraryManager: 'readonly', Module: 'readonly', UTF8ToString: 'readonly',
  HEAPF32: 'readonly', HEAPF64: 'readonly', HEAPU8: 'readonly', HEAP32: 'readonly', Asyncify: 'readonly',
  _VelkSoundFill: 'readonly', _VelkSoundHeardMs: 'readonly', _VelkSoundFigure: 'readonly',
  _VelkClockFollowsMusic: 'readonly',
  // the library files' own helpers ($name in a file, named without the $ where it is used)
  webWaitFor: 'readonly',
};

export default [
  js.configs.recommended,
  {
    files: ['web/page/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: {...globals.browser, createVelkaroshin: 'readonly'},
    },
  },
  {
    files: ['web/page/maker.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {...globals.worker, createVelkaroshin: 'readonly'},
    },
  },
  {
    files: ['web/page/sound-worklet.js'],
    languageOptions: {sourceType: 'module', globals: globals.audioWorklet},
  },
  {
    files: ['web/js/*.js'],
    languageOptions: {sourceType: 'script', globals: {...globals.browser, ...emscriptenLibrary}},
  },
  {
    // The web checks run in node and hand functions to the page, which run there.
    files: ['tests/web/*.mjs'],
    languageOptions: {globals: {...globals.node, ...globals.browser}},
  },
  {
    files: ['web/*.mjs', 'eslint.config.mjs'],
    languageOptions: {globals: globals.node},
  },
];

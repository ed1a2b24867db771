// The page host's calls into the page (host/web/page_host.cpp). Module.page
// is the running session of the page's script (page.html), which holds the
// canvas, the input queue and the ending. The glue is minified by the
// closure compiler, which renames every property written with a dot: the
// session's methods and the queued inputs' fields, named by the page's own
// script, are written in brackets.
mergeInto(LibraryManager.library, {
  // `typesKeys`: the program's key map works typed keys as clicks.
  tabulon_page_open: function(title, typesKeys) {
    Module['page']['open'](UTF8ToString(title), typesKeys !== 0);
  },

  // `lines` scanlines of 720 RGBA pixels from `firstLine` down; `text` the
  // screen's 25 rows when the cells changed (0 otherwise).
  tabulon_page_present: function(rgba, firstLine, lines, text) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, lines * 720 * 4);
    Module['page']['present'](pixels, firstLine, lines, text ? UTF8ToString(text) : null);
  },

  // What the live region says for the program's state (the display with
  // its error and memory states), and the number a copy takes (empty for
  // none).
  tabulon_page_announce: function(spoken, copyText) {
    Module['page']['announce'](UTF8ToString(spoken), UTF8ToString(copyText));
  },

  // With a key map: the DOM keys it gives a meaning, one a line ("7",
  // "Enter", "Ctrl+p"), and its on-screen keys, one a line: spoken name, a
  // tab, the keyboard keys that work it.
  tabulon_page_keys: function(taken, named) {
    Module['page']['keys'](UTF8ToString(taken), UTF8ToString(named));
  },

  // Suspends the program until the page has input for it or `timeout`
  // milliseconds have passed (-1: no time limit).
  tabulon_page_wait: function(timeout) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page']['wait'](timeout, function() { wakeUp(0); });
    });
  },

  // Suspends the program only to let the browser run its pending work
  // (painting, events); it resumes as soon as that is done.
  tabulon_page_pause: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page']['pause'](function() { wakeUp(0); });
    });
  },

  // Writes the oldest queued input into the PageInput record at `record`;
  // 0 when the queue is empty. A paste's text stays for
  // tabulon_page_take_text, its length in the record.
  tabulon_page_take: function(record) {
    var input = Module['page']['take']();
    if (!input) return 0;
    HEAP32[record >> 2] = input['kind'];
    HEAP32[(record + 4) >> 2] = input['column'] || 0;
    HEAP32[(record + 8) >> 2] = input['row'] || 0;
    HEAP32[(record + 12) >> 2] = input['buttons'] || 0;
    HEAP32[(record + 16) >> 2] = (input['ctrl'] ? 1 : 0) | (input['shift'] ? 2 : 0);
    stringToUTF8(input['key'] || '', record + 20, 32);
    if (input['text'] !== undefined) {
      Module['page']['pasted'] = input['text'];
      HEAP32[(record + 4) >> 2] = lengthBytesUTF8(input['text']);
    }
    return 1;
  },

  // The text of the paste taken last, into `size` bytes at `text`.
  tabulon_page_take_text: function(text, size) {
    stringToUTF8(Module['page']['pasted'] || '', text, size);
    Module['page']['pasted'] = '';
  },

  tabulon_page_end: function(status) {
    Module['page']['end'](status);
  },

  // An address parameter that names no option of the program (as --name).
  tabulon_page_ignore: function(name) {
    Module['page']['ignore'](UTF8ToString(name));
  },
});

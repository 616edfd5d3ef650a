// kesimo.js's two files, kesimo.wasm and kesimo.data, asked for as
// kesimo.js loads from a file of its own (emcc's --extern-post-js), beside
// the loading of the page's scripts, rather than once they run: the page
// takes the responses (page/module-files.js) as it creates the module. The
// page in one file carries both inside itself, and asks for nothing.
//
// createKesimo.askedFile(name) gives the response's promise, once; null
// for a file not asked for (or taken already).
createKesimo.askedFile = (function () {
  var script = typeof document !== 'undefined' ? document.currentScript : null;
  var asked = {};
  if (script && script.src && typeof fetch === 'function') {
    ['kesimo.wasm', 'kesimo.data'].forEach(function (name) {
      asked[name] = fetch(new URL(name, script.src).href, { credentials: 'same-origin' });
      // A failure is the taker's to see.
      asked[name].catch(function () {});
    });
  }
  return function (name) {
    var response = asked[name] || null;
    delete asked[name];
    return response;
  };
})();

// The module's files for the hosted page: kesimo.wasm and kesimo.data,
// fetched beside the page (asked for by kesimo.js as it loads, beside the
// page's scripts), taken here rather than by the module itself so that a
// first visit can hand its copies on to the offline copy (loadedCopies,
// offline.js): a browser whose service worker sees nothing of the page's
// HTTP cache (WebKit in a private or automated session, or with a server
// whose files must be asked for again each time) then fetches neither of
// the two large files a second time. The page in one file (kesimo.html) is
// built with single-file/embedded-files.js in this module's place, which
// carries both files inside the page.
export const carriesModuleFiles = false;

const copies = [];

// A page served from the offline copy has nothing to hand on.
const keepsCopies = () => 'serviceWorker' in navigator && !navigator.serviceWorker.controller;

// The response to kesimo.js's asking (createKesimo.askedFile), or a fetch
// of the file where kesimo.js asked for nothing.
function asked(file) {
  const create = globalThis.createKesimo;
  return (create && typeof create.askedFile === 'function' && create.askedFile(file)) || fetch(file, { credentials: 'same-origin' });
}

async function fetched(file) {
  const response = await asked(file);
  if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
  if (keepsCopies()) copies.push([file, response.clone()]);
  return response;
}

// The module's WebAssembly, compiled while it arrives (the browser may keep
// the compiled code beside the file), or from its bytes where the server
// does not call it application/wasm.
async function compiled(response) {
  if (typeof WebAssembly.compileStreaming !== 'function') return WebAssembly.compile(await response.arrayBuffer());
  const spare = response.clone();
  try {
    return await WebAssembly.compileStreaming(response);
  } catch (err) {
    console.info('KESIMO: kesimo.wasm compiled from its bytes (' + err.message + ')');
    return WebAssembly.compile(await spare.arrayBuffer());
  }
}

// The module's options that take the place of its own fetching; the start
// also fails by startFailed (the compiled module not instantiated).
export async function moduleFileOptions() {
  const [wasm, data] = await Promise.all([fetched('kesimo.wasm').then(compiled), fetched('kesimo.data').then((r) => r.arrayBuffer())]);
  let fail;
  const startFailed = new Promise((resolve, reject) => { fail = reject; });
  return {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), fail);
      return {};
    },
    // kesimo.data is the module's one package.
    getPreloadedPackage: () => data,
    startFailed,
  };
}

// The responses this page fetched itself on a first visit, [file, Response],
// each handed out once.
export function loadedCopies() {
  return copies.splice(0);
}

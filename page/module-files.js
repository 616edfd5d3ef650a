// The module's files for the hosted page: kesimo.wasm and kesimo.data,
// fetched beside the page, here rather than by the module itself so that a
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

async function fetched(file) {
  const response = await fetch(file, { credentials: 'same-origin' });
  if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
  if (keepsCopies()) copies.push([file, response.clone()]);
  return response;
}

// The module's options that take the place of its own fetching (as the
// page in one file gives them).
export async function moduleFileOptions() {
  const [wasm, data] = await Promise.all(['kesimo.wasm', 'kesimo.data'].map((file) => fetched(file).then((r) => r.arrayBuffer())));
  // kesimo.data is the module's one package.
  return { wasmBinary: wasm, getPreloadedPackage: () => data };
}

// The responses this page fetched itself on a first visit, [file, Response],
// each handed out once.
export function loadedCopies() {
  return copies.splice(0);
}

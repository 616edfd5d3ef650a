// The part of kesimo.html (the page in one file) that stands in for the
// files the module would fetch: its WebAssembly and the sample play folder
// travel inside the page, gzip-compressed and in base64, and are handed to
// the module as Emscripten's `wasmBinary` and `getPreloadedPackage`. A page
// opened from a disk (file://) may fetch nothing, and from a server this
// page needs nothing beside itself. single-file/build.js bundles this module
// in the place of page/module-files.js, with FILES filled in.
const FILES = @EMBEDDED_FILES@;

export const carriesModuleFiles = true;

async function unpack(name) {
  const text = window.atob(FILES[name]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  if (typeof DecompressionStream !== 'function') throw new Error('this browser cannot unpack kesimo.html (no DecompressionStream)');
  return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
}

const baseName = (file) => String(file).replace(/[?#].*$/, '').split('/').pop();

// The module's options that take the place of its two files.
export async function moduleFileOptions() {
  const [wasm, data] = await Promise.all([unpack('kesimo.wasm'), unpack('kesimo.data')]);
  return {
    wasmBinary: wasm,
    getPreloadedPackage: (name) => (baseName(name) === 'kesimo.data' ? data : null),
  };
}

// This page has no offline copy to hand anything on to.
export function loadedCopies() {
  return [];
}

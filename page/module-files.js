// The module's files for the hosted page: kesimo.wasm and kesimo.data are
// fetched beside the page, so the module needs no options for them. The page
// in one file (kesimo.html) is built with single-file/embedded-files.js in
// this module's place, which carries both files inside the page.
export const carriesModuleFiles = false;

export async function moduleFileOptions() {
  return {};
}

// The page's own settings in the browser's storage (localStorage, names
// beginning "kesimo."): the way of playing, the options, speech, the timing
// calibration, the editor's draft. Storage that is off (a private window)
// or full keeps nothing: a read gives null, a write gives false, and the
// caller says what that means where it matters.
const PREFIX = 'kesimo.';

export function readSetting(key) {
  try {
    return window.localStorage.getItem(PREFIX + key);
  } catch (err) {
    return null;
  }
}

export function writeSetting(key, value) {
  try {
    window.localStorage.setItem(PREFIX + key, value);
    return true;
  } catch (err) {
    return false;
  }
}

export function removeSetting(key) {
  try {
    window.localStorage.removeItem(PREFIX + key);
    return true;
  } catch (err) {
    return false;
  }
}

// Small pieces every part of the page uses: elements by id, the findings
// list of a check, downloads, and the page's notice for what failed.
export const $ = (id) => document.getElementById(id);

// The findings of the module's check (one shape for every answer:
// {line, severity, text}), one item each.
export function listFindings(list, findings) {
  list.textContent = '';
  for (const finding of findings || []) {
    const item = document.createElement('li');
    item.textContent = (finding.line ? finding.line + '行目: ' : '') + (finding.severity ? finding.severity + ': ' : '') + finding.text;
    list.appendChild(item);
  }
}

export function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// Says what went wrong where no control of its own has a status line: the
// page's notice under the screen (and the console, for whoever looks).
export function notice(text, err) {
  const line = $('page-notice');
  line.textContent = text;
  line.hidden = false;
  if (err !== undefined) console.warn('KESIMO:', text, err);
}

// A notice said beside the one already shown (both stay to be read).
export function addNotice(text, err) {
  const line = $('page-notice');
  const shown = line.hidden ? '' : line.textContent;
  notice(shown && !shown.includes(text) ? shown + ' ' + text : text, err);
}

// An action of a control whose failure (an exception, a refused promise) is
// said on the status line given, so that nothing fails unsaid.
export function saying(status, action) {
  return async (...args) => {
    try {
      return await action(...args);
    } catch (err) {
      status.textContent = 'うまく いきませんでした (' + (err && err.message ? err.message : String(err)) + ')。';
      console.warn('KESIMO:', err);
      return undefined;
    }
  };
}

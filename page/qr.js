// QR codes drawn on a canvas (the lean-qr package, bundled in by the page's
// build): a link's, a result card's, the text's UTF-8 bytes in byte mode at
// the lowest error correction. Throws when the text is too long for one.
// The package's notice below stays in the minified bundles.
/*! lean-qr: Copyright (c) 2021-2025 David Evans, MIT License */
import { correction, generate, mode } from 'lean-qr';

export function drawQrCode(canvas, text, largest = 360) {
  const code = generate(mode.bytes(new TextEncoder().encode(text)), { minCorrectionLevel: correction.L, maxCorrectionLevel: correction.L });
  const modules = code.size;
  const quiet = 4;
  const scale = Math.max(2, Math.floor(largest / (modules + 2 * quiet)));
  const size = (modules + 2 * quiet) * scale;
  canvas.width = size;
  canvas.height = size;
  canvas.style.width = size + 'px';
  canvas.style.height = size + 'px';
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, size, size);
  context.fillStyle = '#000';
  for (let r = 0; r < modules; r++) {
    for (let c = 0; c < modules; c++) {
      if (code.get(c, r)) context.fillRect((c + quiet) * scale, (r + quiet) * scale, scale, scale);
    }
  }
}

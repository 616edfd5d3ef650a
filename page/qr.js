// QR codes drawn on a canvas (qrcode.js, the qrcode-generator package's
// module): a link's, a result card's. Throws when the text is too long for one.
import qrcode from './qrcode.js';

export function drawQrCode(canvas, text, largest = 360) {
  const code = qrcode(0, 'L');
  code.addData(text, 'Byte');
  code.make();
  const modules = code.getModuleCount();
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
      if (code.isDark(r, c)) context.fillRect((c + quiet) * scale, (r + quiet) * scale, scale, scale);
    }
  }
}

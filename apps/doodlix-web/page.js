// The page around the program: its settings for the web host (ui/hosts/web/web_host.js), the
// full-screen control, and what the page shows when the program has ended. Query: ?c opens the configure
// window; ?trace keeps the program's trace in window.doodlixPage.trace for the tests.
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('screen');
  const fullscreen = document.getElementById('fullscreen');
  const ended = document.getElementById('ended');

  // What the tests and the curious can read: the trace records (JSON lines, as DOODLIX_TRACE
  // writes them) and whether the program has ended.
  const page = { trace: params.has('trace') ? [] : null, ended: false, error: '' };
  window.doodlixPage = page;

  window.Module = {
    canvas: canvas,
    doodlixCommandLine: params.has('c') ? '/c' : '',
    doodlixTrace: page.trace,
    doodlixSounds: { 'TADA.WAV': 'TADA.WAV' },
    onDoodlixEnded(error) {
      page.ended = true;
      page.error = error;
      if (error) {
        const line = document.getElementById('ended-error');
        line.textContent = 'It stopped: ' + error;
        line.hidden = false;
      }
      ended.hidden = false;
      fullscreen.hidden = true;
      if (document.fullscreenElement) document.exitFullscreen();
      document.getElementById('again').focus();
    },
  };

  document.getElementById('again').addEventListener('click', () => window.location.reload());

  // Full screen only on a gesture, as browsers allow; the control goes while the page is full screen.
  if (!document.documentElement.requestFullscreen) fullscreen.hidden = true;
  // In full screen the page may also hold the keys the browser keeps for itself otherwise
  // (Ctrl+Shift+Q, Ctrl+Shift+W), where the browser offers it.
  fullscreen.addEventListener('click', () => {
    document.documentElement.requestFullscreen().then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }, () => {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.hidden = page.ended || Boolean(document.fullscreenElement);
  });
  canvas.focus();
})();

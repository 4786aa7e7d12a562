// The page around its <diskette-intro>: the controls, the hand-over block, the fit to the
// window, messages to a framing page, and window.intro, the page's API.
{
  const player = document.getElementById('player');
  const ui = {};
  for (const id of ['display', 'monitor', 'instant', 'aspect', 'file', 'sample', 'replay', 'status',
                    'error', 'handover', 'bytes', 'fields', 'stage', 'controls', 'save-png', 'save-gif',
                    'zoom']) {
    ui[id] = document.getElementById(id);
  }
  const kAdapterLabels = [['vga', 'VGA'], ['mcga', 'MCGA'], ['ega', 'EGA, colour display'],
                          ['ega-mono', 'EGA, monochrome display'], ['cga', 'CGA'],
                          ['hercules', 'Hercules'], ['mda', 'MDA']];
  const kFieldNames = ['graphicsWidth', 'graphicsHeight', 'bestMode', 'adapterBits', 'presetA', 'presetB'];

  let chosenText = null;  // the user's K7.ASC bytes; null for the built-in sample

  window.intro = {
    play: (options) => player.play(options),
    get frames() { return player.frames; },
    get end() { return player.end; },
    get result() { return player.result; },
    get firstFrameTime() { return player.firstFrameTime; },
    toPng: () => player.toPng(),
    toGif: () => player.toGif(),
  };

  // The 1:1 view was asked for: where the screen is wider than the window, every canvas
  // pixel on a device pixel of its own, scrolled sideways.
  let everyPixel = false;

  // The canvas shown at the largest whole number of device pixels a canvas pixel that lets
  // the page fit the window without scrolling (one where only the height is short); where
  // even one does not fit the width, the canvas shrinks to it, smoothed, and a tap on it
  // shows it 1:1.
  function fitCanvas() {
    const canvas = player.canvas;
    const ratio = window.devicePixelRatio || 1;
    const shown = canvas.getBoundingClientRect().height;
    const rest = Math.ceil(document.body.getBoundingClientRect().height - shown);
    const room = { w: ui.stage.clientWidth - 4, h: window.innerHeight - rest };
    const across = Math.floor(room.w * ratio / canvas.width);
    const scale = Math.max(Math.min(across, Math.floor(room.h * ratio / canvas.height)), Math.min(across, 1));
    const shrunk = scale < 1 && !everyPixel;
    const width = shrunk ? room.w : canvas.width * Math.max(scale, 1) / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = width * canvas.height / canvas.width + 'px';
    canvas.style.imageRendering = shrunk ? 'auto' : '';
    canvas.style.maxWidth = player.style.maxWidth = scale < 1 && everyPixel ? 'none' : '';
    ui.stage.classList.toggle('every-pixel', scale < 1 && everyPixel);
    ui.zoom.hidden = scale >= 1;
    ui.zoom.textContent = everyPixel ? 'Every pixel is shown; scroll sideways, or tap the screen to fit it.'
      : 'The screen is shrunk to fit; tap it to see every pixel, 1:1.';
  }

  // A change of the zoom or of the screen moves the device pixels.
  function watchPixelRatio() {
    matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
      .addEventListener('change', () => { fitCanvas(); watchPixelRatio(); }, { once: true });
  }

  function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function hex(bytes) {
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function fieldsOf(detail) {
    const fields = {};
    for (const name of kFieldNames) fields[name] = detail[name];
    return fields;
  }

  // A framing page, of any origin, learns how the intro ended.
  function tellParent(message) {
    if (window.parent !== window) window.parent.postMessage(message, '*');
  }

  // The element itself announces the end; the page's status only says what is going on.
  function showHandover(detail) {
    ui.error.hidden = true;
    ui.status.textContent = '';
    ui.bytes.textContent = hex(detail.bytes);
    ui.fields.replaceChildren(...kFieldNames.map((name) => {
      const item = document.createElement('div');
      const term = document.createElement('dt');
      const value = document.createElement('dd');
      term.textContent = name;
      value.textContent = String(detail[name]);
      item.append(term, value);
      return item;
    }));
    delete ui.handover.dataset.pending;
    tellParent({ type: 'handover', bytes: Array.from(detail.bytes), fields: fieldsOf(detail) });
  }

  function showError(detail) {
    ui.handover.dataset.pending = '';
    ui.status.textContent = '';
    ui.error.textContent = (detail.line.trim() ? detail.line.trim() + ': ' : '') + detail.text;
    ui.error.hidden = false;
    fitCanvas();
    tellParent({ type: 'error', number: detail.number, line: detail.line });
  }

  // A play started by the page itself reports through the page; a stopped one says nothing.
  function playHere(options) {
    player.play(options).catch((error) => {
      if (!error || error.stopped || error.number) return;
      ui.status.textContent = String(error);
    });
  }

  function currentOptions() {
    return { display: ui.display.value, text: chosenText, instant: ui.instant.checked,
             aspect: ui.aspect.checked, monitor: ui.monitor.value };
  }

  function readFile(file) {
    file.arrayBuffer().then((buffer) => {
      chosenText = new Uint8Array(buffer);
      playHere(currentOptions());
    }, (error) => {
      ui.status.textContent = 'The file ' + file.name + ' could not be read: ' + error.message;
    });
  }

  function wireControls() {
    for (const [name, label] of kAdapterLabels) ui.display.add(new Option(label, name));
    ui.display.addEventListener('change', () => playHere(currentOptions()));
    ui.instant.addEventListener('change', () => playHere(currentOptions()));
    ui.replay.addEventListener('click', () => playHere(currentOptions()));
    ui.aspect.addEventListener('change', () => player.toggleAttribute('aspect', ui.aspect.checked));
    ui.monitor.addEventListener('change', () => player.setAttribute('monitor', ui.monitor.value));
    ui['save-png'].addEventListener('click', () => {
      player.toPng().then((blob) => save(blob, 'intro.png'), (error) => { ui.status.textContent = error.message; });
    });
    ui['save-gif'].addEventListener('click', () => {
      player.toGif().then((blob) => save(blob, 'intro.gif'), (error) => { ui.status.textContent = error.message; });
    });
    player.canvas.addEventListener('click', () => {
      if (ui.zoom.hidden && !everyPixel) return;
      everyPixel = !everyPixel;
      fitCanvas();
    });
    ui.sample.addEventListener('click', () => {
      chosenText = null;
      ui.file.value = '';
      playHere(currentOptions());
    });
    ui.file.addEventListener('change', () => { if (ui.file.files[0]) readFile(ui.file.files[0]); });
    ui.stage.addEventListener('dragover', (event) => {
      event.preventDefault();
      ui.stage.classList.add('dropping');
    });
    ui.stage.addEventListener('dragleave', () => ui.stage.classList.remove('dropping'));
    ui.stage.addEventListener('drop', (event) => {
      event.preventDefault();
      ui.stage.classList.remove('dropping');
      if (event.dataTransfer.files[0]) readFile(event.dataTransfer.files[0]);
    });
    player.addEventListener('play', (event) => {
      const settings = event.detail;
      ui.display.value = settings.display;
      ui.instant.checked = settings.instant;
      ui.aspect.checked = settings.aspect;
      ui.monitor.value = settings.monitor;
      ui.error.hidden = true;
      ui.handover.dataset.pending = '';
      ui.status.textContent = 'Playing on the ' + ui.display.selectedOptions[0].textContent + '\u2026';
    });
    player.addEventListener('handover', (event) => showHandover(event.detail));
    player.addEventListener('error', (event) => showError(event.detail));
    player.addEventListener('resize', fitCanvas);
    window.addEventListener('resize', fitCanvas);
  }

  // ?display=cga&instant&aspect&monitor=amber: the page's own start, as the element's
  // attributes, which also hold when a play() leaves them out. A flag reads "false", "0"
  // and "no" as off; without ?instant the element follows prefers-reduced-motion.
  function startFromLink() {
    const query = new URLSearchParams(location.search);
    const display = (query.get('display') || 'vga').toLowerCase();
    const monitor = (query.get('monitor') || 'green').toLowerCase();
    if (!kAdapterLabels.some(([name]) => name === display)) {
      ui.status.textContent = 'The link asks for a display adapter "' + display + '" there is none of: choose one.';
      player.asked = true;
      return;
    }
    if (!Array.from(ui.monitor.options, (option) => option.value).includes(monitor)) {
      ui.status.textContent = 'The link asks for a monitor colour "' + monitor + '" there is none of: choose one.';
      player.asked = true;
      return;
    }
    player.setAttribute('display', display);
    player.setAttribute('monitor', monitor);
    if (query.has('instant')) player.setAttribute('instant', query.get('instant'));
    else player.removeAttribute('instant');
    player.toggleAttribute('aspect', flagOf(query.get('aspect')) === true);
  }

  // A square icon of the finished screen, the screen centred on its own background colour.
  function iconOf(image, size) {
    const screen = document.createElement('canvas');
    screen.width = image.width;
    screen.height = image.height;
    screen.getContext('2d').putImageData(image, 0, 0);
    const icon = document.createElement('canvas');
    icon.width = icon.height = size;
    const context = icon.getContext('2d');
    const [r, g, b] = image.data;
    context.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
    context.fillRect(0, 0, size, size);
    const height = Math.round(size * image.height / image.width);
    context.drawImage(screen, 0, (size - height) >> 1, size, height);
    return icon.toDataURL('image/png');
  }

  // Served over http(s), the page can be installed: its manifest and icons are made here,
  // from the finished screen of the sample on the VGA, so the page stays one file. A server
  // that also serves intro-sw.js gets the page kept for offline use.
  async function offerInstall() {
    if (!/^https?:$/.test(location.protocol)) return;
    const core = await IntroCore.load();
    const finished = core.draw('vga', core.run('vga', null).end.cells, { aspect: false, monitor: 'green' });
    const page = location.origin + location.pathname;
    const manifest = {
      name: 'The diskette\'s intro', short_name: 'Intro', id: page, start_url: page,
      scope: new URL('.', page).href, display: 'standalone', background_color: '#000000',
      theme_color: '#0000aa',
      description: 'The start-up intro of a 1992 program diskette, played as the PC showed it.',
      icons: [192, 512].map((size) => ({ src: iconOf(finished, size), sizes: size + 'x' + size,
                                         type: 'image/png', purpose: 'any' })),
    };
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'data:application/manifest+json,' + encodeURIComponent(JSON.stringify(manifest));
    document.head.append(link);
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register(new URL('intro-sw.js', page)).catch(() => {});
    }
  }

  wireControls();
  startFromLink();
  fitCanvas();
  watchPixelRatio();
  // The icon is made once the intro has started, so that it does not delay the first screen.
  player.addEventListener('play', () => setTimeout(offerInstall, 0), { once: true });
}

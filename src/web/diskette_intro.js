// <diskette-intro display="vga" instant aspect monitor="green">: the intro played on a
// canvas in the element's open shadow root, with the screen's words for screen readers
// beside it. It plays by itself once it is connected and loaded, unless play() was called
// first; play() plays again with other options. It fires `handover` (bubbling, composed)
// when the intro hands over and `error` when a run-time error ends it, or when its own start
// finds a `display` or `monitor` attribute that play() would refuse as an option (detail:
// {number: 0, line: '', text, attribute}). Removed from the document, it stops the play in
// progress, whose promise rejects as when another play stops it. toPng() and toGif()
// give the program's own pictures of the play. A boolean attribute reads "false", "0" and
// "no" as off; without `instant` the element plays at once where the user asked for
// reduced motion, and offers a button to play the animation.

// One tick of the PC timer: 65536 / 1193180 s.
const kMsPerTick = 65536 / 1193180 * 1000;
const kFieldNames = ['graphicsWidth', 'graphicsHeight', 'bestMode', 'adapterBits', 'presetA', 'presetB'];
// The run-time's error number for memory that ran out.
const kOutOfMemory = 7;
// The largest text the core takes in one call: its length is a 32-bit int.
const kMaxTextBytes = 0x7fffffff;
// A run of a text larger than this leaves the run-time with as much memory again, which a
// WebAssembly memory never gives back: the element then takes a fresh run-time.
const kLargeTextBytes = 16 * 1024 * 1024;
// A screen's cells as the core hands them out: character and attribute, cell by cell.
const kCellBytes = 2 * 80 * 25;
const kOffWords = ['false', '0', 'no'];
const kReducedMotion = '(prefers-reduced-motion: reduce)';

// An attribute's or a link parameter's value as a flag: null when it is not given.
function flagOf(value) {
  if (value === null || value === undefined) return null;
  return !kOffWords.includes(String(value).trim().toLowerCase());
}

// The byte length of a typed array or buffer as the engine holds it, whatever properties
// of its own the object was given.
const byteLengthOf = (() => {
  const typed = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'byteLength').get;
  const buffer = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
  return { typed: (array) => typed.call(array), buffer: (data) => buffer.call(data) };
})();

const kAdapterNames = {
  'vga': 'VGA', 'mcga': 'MCGA', 'ega': 'EGA with a colour display',
  'ega-mono': 'EGA with a monochrome display', 'cga': 'CGA', 'hercules': 'Hercules', 'mda': 'MDA',
};

const kShadowStyle = `
  :host { display: inline-block; max-width: 100%; }
  :host([hidden]) { display: none; }
  canvas { display: block; max-width: 100%; height: auto; background: #000;
           image-rendering: pixelated; }
  button { display: block; margin: 4px auto 0; font: inherit; }
  button[hidden] { display: none; }
  .unseen { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0;
            overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
`;

// The core's wasm as the script carries it (kCoreWasm, beside createIntroCore: zlib-deflated,
// in base64), inflated by the browser's own DecompressionStream once for every run-time.
let coreWasm = null;
function inflatedCoreWasm() {
  if (!coreWasm) {
    const text = atob(kCoreWasm);
    const deflated = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) deflated[i] = text.charCodeAt(i);
    const inflating = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate'));
    coreWasm = new Response(inflating).arrayBuffer();
  }
  return coreWasm;
}

// The wasm core's calls for one run-time instance.
class IntroCore {
  constructor(module) {
    this.m = module;
  }

  static load() {
    return inflatedCoreWasm().then((wasm) => createIntroCore({ wasmBinary: wasm }))
      .then((module) => new IntroCore(module));
  }

  classNames() {
    return this.m.UTF8ToString(this.m._introClassNames()).split(' ');
  }

  isMonitor(name) {
    return this.withString(name, (at) => this.m._introIsMonitor(at) === 1);
  }

  withString(text, use) {
    return this.withBytes(new TextEncoder().encode(text + '\0'), use);
  }

  withBytes(bytes, use) {
    const at = this.m._malloc(Math.max(1, bytes.length));
    if (at === 0) throw new RangeError('out of memory');
    try {
      this.m.HEAPU8.set(bytes, at);
      return use(at);
    } finally {
      this.m._free(at);
    }
  }

  // Runs the intro and returns its record: the outcome (0 handed over, 1 a run-time
  // error), each still screen's cells, ticks and words, the end screen, and the hand-over
  // or the error. A text the core's memory cannot take runs as a K7.ASC too large to hold,
  // which the run-time reports as out of memory.
  run(display, text) {
    return this.recordOf(display, this.withString(display, (nameAt) => {
      if (text === null) return this.m._introRun(nameAt, 0, 0);
      const length = byteLengthOf.typed(text);
      const at = length <= kMaxTextBytes ? this.m._malloc(Math.max(1, length)) : 0;
      if (at === 0) return this.m._introRun(nameAt, 0, -1);
      try {
        this.m.HEAPU8.set(text, at);
        return this.m._introRun(nameAt, at, length);
      } finally {
        this.m._free(at);
      }
    }));
  }

  runTooLarge(display) {
    return this.recordOf(display, this.withString(display, (nameAt) => this.m._introRun(nameAt, 0, -1)));
  }

  recordOf(display, outcome) {
    const screen = (i) => ({ tick: this.m._introStillTick(i), endTick: this.m._introStillEndTick(i),
                             cells: this.bytesAt(this.m._introScreenCells(i), kCellBytes), words: this.words(i) });
    const count = this.m._introStillCount();
    const stills = Array.from({ length: count }, (_, i) => screen(i));
    return { display: display, outcome: outcome, stills: stills, end: screen(count),
             endDiffers: this.m._introEndDiffers() === 1,
             detail: outcome === 0 ? this.handover() : this.error() };
  }

  bytesAt(at, length) {
    return new Uint8Array(this.m.HEAPU8.buffer, at, length).slice();
  }

  // The cells as an ImageData in the style ({aspect, monitor}).
  draw(display, cells, style) {
    const at = this.withCells(display, cells, style, (nameAt, cellsAt, monitorAt) =>
      this.m._introDraw(nameAt, cellsAt, style.aspect ? 1 : 0, monitorAt));
    const width = this.m._introPictureWidth();
    const height = this.m._introPictureHeight();
    const pixels = new Uint8ClampedArray(this.m.HEAPU8.buffer, at, width * height * 4);
    return new ImageData(new Uint8ClampedArray(pixels), width, height);
  }

  // The cells' picture as the program's PNG, or null when it cannot be made.
  png(display, cells, style) {
    const at = this.withCells(display, cells, style, (nameAt, cellsAt, monitorAt) =>
      this.m._introPng(nameAt, cellsAt, style.aspect ? 1 : 0, monitorAt));
    return at === 0 ? null : this.bytesAt(at, this.m._introEncodedLength());
  }

  // The cells' picture as the program's PNG with its image data deflated by the browser's
  // own CompressionStream: a Promise of the bytes, or of null when it cannot be made.
  async deflatedPng(display, cells, style) {
    const rowsOf = () => this.withCells(display, cells, style, (nameAt, cellsAt, monitorAt) =>
      this.m._introPngRows(nameAt, cellsAt, style.aspect ? 1 : 0, monitorAt));
    const rowsAt = rowsOf();
    if (rowsAt === 0) return null;
    const rows = this.bytesAt(rowsAt, this.m._introEncodedLength());
    // 'deflate' is a zlib stream (RFC 1950): what a PNG's image data is.
    const stream = new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'));
    const zlib = new Uint8Array(await new Response(stream).arrayBuffer());
    // Another picture may have been made while the stream ran: the core is given these
    // cells again, and the file is put together at once.
    if (rowsOf() === 0) return null;
    const at = this.withBytes(zlib, (zlibAt) => this.m._introPngWith(zlibAt, zlib.length));
    return at === 0 ? null : this.bytesAt(at, this.m._introEncodedLength());
  }

  // The screens ({cells, start, end} in ticks) as the program's GIF, or null.
  gif(display, screens, style) {
    const cells = new Uint8Array(screens.length * kCellBytes);
    screens.forEach((screen, i) => cells.set(screen.cells, i * kCellBytes));
    const ticks = new Int32Array(screens.length * 2);
    screens.forEach((screen, i) => { ticks[i] = screen.start; ticks[screens.length + i] = screen.end; });
    const at = this.withString(display, (nameAt) => this.withString(style.monitor, (monitorAt) =>
      this.withBytes(cells, (cellsAt) => this.withBytes(new Uint8Array(ticks.buffer), (ticksAt) =>
        this.m._introGif(nameAt, style.aspect ? 1 : 0, monitorAt, screens.length, cellsAt, ticksAt,
                         ticksAt + 4 * screens.length)))));
    return at === 0 ? null : this.bytesAt(at, this.m._introEncodedLength());
  }

  withCells(display, cells, style, use) {
    return this.withString(display, (nameAt) => this.withString(style.monitor, (monitorAt) =>
      this.withBytes(cells, (cellsAt) => use(nameAt, cellsAt, monitorAt))));
  }

  // The run-time's memory in bytes.
  memoryBytes() { return this.m.HEAPU8.length; }

  words(i) {
    return this.m.UTF8ToString(this.m._introScreenWords(i)).split('\n').filter((line) => line !== '');
  }

  handover() {
    const bytes = new Uint8Array(this.m.HEAPU8.buffer, this.m._introHandover(), 14).slice();
    const fields = new Float64Array(this.m.HEAPU8.buffer, this.m._introHandoverFields(), 6);
    const detail = { bytes: bytes };
    kFieldNames.forEach((name, i) => { detail[name] = fields[i]; });
    return detail;
  }

  error() {
    return { number: this.m._introErrorNumber(), line: this.m.UTF8ToString(this.m._introReportLine()),
             text: this.m.UTF8ToString(this.m._introErrorText()) };
  }
}

// What play() was given, checked before anything is touched: wrong types throw TypeError.
function checkOptions(options) {
  if (options === undefined || options === null) return {};
  if (typeof options !== 'object') throw new TypeError('play() takes an object of options');
  const checked = {};
  for (const name of ['display', 'monitor']) {
    const value = options[name];
    if (value === undefined) continue;
    if (typeof value !== 'string') throw new TypeError(name + ' must be a string');
    checked[name] = value.toLowerCase();
  }
  for (const name of ['instant', 'aspect']) {
    const value = options[name];
    if (value === undefined) continue;
    if (typeof value !== 'boolean') throw new TypeError(name + ' must be true or false');
    checked[name] = value;
  }
  // By their tags rather than instanceof, so that a framing page's arrays count too.
  const text = options.text;
  const kind = Object.prototype.toString.call(text);
  if (kind === '[object ArrayBuffer]') checked.text = new Uint8Array(text);
  else if (kind === '[object Uint8Array]') checked.text = text;
  else if (text !== undefined && text !== null) throw new TypeError('text must be a Uint8Array or an ArrayBuffer');
  return checked;
}

class DisketteIntro extends HTMLElement {
  static get observedAttributes() { return ['aspect', 'monitor']; }

  constructor() {
    super();
    const root = this.attachShadow({ mode: 'open' });
    root.innerHTML = `<style>${kShadowStyle}</style>` +
      '<canvas part="screen" role="img" width="720" height="400"></canvas>' +
      '<button type="button" part="animate" hidden>Play the animation</button>' +
      '<div class="unseen" part="words"></div><div class="unseen" role="status"></div>';
    this.canvas = root.querySelector('canvas');
    this.context = this.canvas.getContext('2d');
    this.wordsBox = root.querySelector('[part="words"]');
    this.announcer = root.querySelector('[role="status"]');
    this.animateButton = root.querySelector('[part="animate"]');
    this.animateButton.addEventListener('click', () => {
      this.play(Object.assign({}, this.lastOptions, { instant: false })).catch(() => {});
    });
    this.canvas.setAttribute('aria-label', 'The intro\'s screen');
    // Each change of the canvas in the current play: the tick of the intro's clock it
    // shows and the milliseconds since the play began when it was drawn.
    this.frames = [];
    // When the current play ended (the hand-over or the error), in the same terms.
    this.end = null;
    // The detail of the last play's hand-over or error.
    this.result = null;
    // performance.now() when the element first drew a screen.
    this.firstFrameTime = null;
    this.core = null;
    this.coreLoading = null;
    this.record = null;    // the current play's screens and ending (IntroCore.run)
    this.playing = null;   // the play in progress: its timer and how to stop it
    this.asked = false;    // play() was called: the element's own start is off
    this.shown = -1;       // the screen of the record on the canvas, or -1
    this.shownWords = '';
    this.lastOptions = {};
  }

  connectedCallback() {
    if (this.ownStart) return;
    // The run-time loads at once; only the decision to start waits for the load.
    this.ownStart = Promise.all([this.afterLoad(), this.loadCore()]).then(() => {
      if (this.asked || !this.isConnected) return;
      this.play().catch(() => {});
    });
  }

  // A play goes on only while its element is in the document.
  disconnectedCallback() {
    this.stop();
  }

  // The document's load event and its handlers are over, so a play() they call comes first.
  afterLoad() {
    const loaded = document.readyState === 'complete' ? Promise.resolve()
      : new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    return loaded.then(() => new Promise((resolve) => setTimeout(resolve, 0)));
  }

  loadCore() {
    if (!this.coreLoading) this.coreLoading = IntroCore.load().then((core) => { this.core = core; return core; });
    return this.coreLoading;
  }

  // A fresh run-time in place of the current one, whose memory goes with it once the new
  // one has loaded: the screens of the play are held here, so either draws them.
  renewCore() {
    this.coreLoading = IntroCore.load().then((core) => { this.core = core; return core; });
    this.coreLoading.catch(() => {});
  }

  attributeChangedCallback() {
    // The view options apply at once to the screen shown; a monitor there is none of waits
    // for the next play(), which refuses it.
    if (this.core && this.shown >= 0 && this.core.isMonitor(this.style().monitor)) {
      this.drawScreen(this.shown);
    }
  }

  // An empty attribute is a value given, checked as play() checks an empty option.
  style() {
    return { aspect: flagOf(this.getAttribute('aspect')) === true,
             monitor: (this.getAttribute('monitor') ?? 'green').toLowerCase() };
  }

  // Whether a play is instant: as the `instant` attribute says when it is given, otherwise
  // when the user prefers reduced motion (prefers-reduced-motion).
  instantByDefault() {
    const given = flagOf(this.getAttribute('instant'));
    if (given !== null) return { instant: given, calmed: false };
    const calm = typeof matchMedia === 'function' && matchMedia(kReducedMotion).matches;
    return { instant: calm, calmed: calm };
  }

  // Plays the intro: every screen that stood still for the PC stands for its ticks on the
  // real clock (one timer a pause), or at once on the virtual clock. Options left out come
  // from the element's attributes. Resolves with the hand-over's detail; rejects with
  // {number, line} after the fatal report is drawn (a run-time that fails outright as
  // error 7, out of memory), or {number: 0, line: '', stopped: true} when another play
  // stops this one; wrong options throw TypeError or RangeError before anything is touched.
  async play(options) {
    const given = checkOptions(options);
    this.asked = true;
    const core = await this.loadCore();
    const byDefault = this.instantByDefault();
    const settings = {
      display: given.display ?? (this.getAttribute('display') ?? 'vga').toLowerCase(),
      text: given.text ?? null,
      instant: given.instant ?? byDefault.instant,
      aspect: given.aspect ?? this.style().aspect,
      monitor: given.monitor ?? this.style().monitor,
    };
    if (!core.classNames().includes(settings.display)) {
      throw this.refused('display', given, 'no display class "' + settings.display + '"');
    }
    if (!core.isMonitor(settings.monitor)) {
      throw this.refused('monitor', given, 'no monitor "' + settings.monitor + '"');
    }
    this.stop();
    this.shown = -1;
    this.reflect(settings);
    this.lastOptions = { display: settings.display, text: settings.text };
    let record = this.runOn(core, settings);
    if (record instanceof Promise) record = await record;
    this.record = record;
    this.frames = [];
    this.end = null;
    this.result = null;
    this.announcer.textContent = '';
    this.animateButton.hidden = !(byDefault.calmed && given.instant === undefined);
    this.canvas.setAttribute('aria-label', 'The intro\'s screen, as the ' + kAdapterNames[settings.display] +
                             ' showed it; its words follow');
    this.dispatchEvent(new CustomEvent('play', { detail: { display: settings.display, instant: settings.instant,
                                                            aspect: settings.aspect, monitor: settings.monitor } }));
    return this.schedule(record, settings.instant);
  }

  // The RangeError for a value play() cannot take. One that came from the element's
  // attribute rather than from play()'s options is also an `error` event, said on the page,
  // so that a page that only wrote the element learns why nothing plays.
  refused(name, given, message) {
    if (given[name] === undefined) {
      const text = 'the ' + name + ' attribute: ' + message;
      this.announcer.textContent = 'The intro cannot start: ' + text + '.';
      this.dispatchEvent(new CustomEvent('error', { detail: { number: 0, line: '', text: text, attribute: name } }));
    }
    return new RangeError(message);
  }

  // The run on the core; a run-time that fails outright (no memory for the text's copy)
  // is taken as the text too large to hold. After a large text the element takes a fresh
  // run-time, so the page does not keep that memory.
  runOn(core, settings) {
    const large = settings.text !== null && byteLengthOf.typed(settings.text) > kLargeTextBytes;
    let record;
    try {
      record = core.run(settings.display, settings.text);
    } catch (failure) {
      // What the run-time says of a text too large to hold, on a fresh one.
      this.renewCore();
      return this.coreLoading.then((fresh) => fresh.runTooLarge(settings.display));
    }
    if (large) this.renewCore();
    return record;
  }

  // The play's view options become the element's, so a later change or redraw keeps them.
  reflect(settings) {
    this.toggleAttribute('aspect', settings.aspect);
    this.setAttribute('monitor', settings.monitor);
  }

  schedule(record, instant) {
    const stills = record.stills.length;
    const endTick = record.end ? record.end.tick : 0;
    const detail = record.detail;
    return new Promise((resolve, reject) => {
      const started = performance.now();
      const elapsed = () => performance.now() - started;
      const session = { timer: 0, stopped: () => reject({ number: 0, line: '', stopped: true }) };
      this.playing = session;

      const show = (i, tick) => {
        this.drawScreen(i);
        this.frames.push({ tick: tick, time: elapsed() });
      };
      const at = (tick, step) => {
        session.timer = setTimeout(step, Math.max(0, started + tick * kMsPerTick - performance.now()));
      };
      // The end screen goes up unless the last still already shows it.
      const finish = (shown) => {
        this.playing = null;
        if (record.end && (!shown || record.endDiffers)) show(stills, endTick);
        this.end = { tick: endTick, time: elapsed() };
        this.result = detail;
        if (record.outcome === 0) {
          this.announcer.textContent = 'The intro has ended and handed over to the next program.';
          this.dispatchEvent(new CustomEvent('handover', { detail: detail, bubbles: true, composed: true }));
          resolve(detail);
        } else {
          const line = detail.line.trim();
          this.announcer.textContent = 'The intro stopped: ' + (line ? line + ', ' : '') + detail.text + '.';
          this.dispatchEvent(new CustomEvent('error', { detail: detail }));
          reject({ number: detail.number, line: detail.line });
        }
      };
      const still = (i) => {
        show(i, record.stills[i].tick);
        if (i + 1 < stills) at(record.stills[i + 1].tick, () => still(i + 1));
        else at(endTick, () => finish(true));
      };

      if (instant || stills === 0) finish(false);
      else still(0);
    });
  }

  stop() {
    if (!this.playing) return;
    clearTimeout(this.playing.timer);
    this.playing.stopped();
    this.playing = null;
  }

  screenOf(i) {
    return i < this.record.stills.length ? this.record.stills[i] : this.record.end;
  }

  drawScreen(i) {
    const screen = this.screenOf(i);
    const image = this.core.draw(this.record.display, screen.cells, this.style());
    if (this.canvas.width !== image.width || this.canvas.height !== image.height) {
      this.canvas.width = image.width;
      this.canvas.height = image.height;
      this.dispatchEvent(new Event('resize'));
    }
    this.context.putImageData(image, 0, 0);
    this.shown = i;
    this.showWords(screen.words);
    if (this.firstFrameTime === null) this.firstFrameTime = performance.now();
  }

  // The screen shown on the canvas as the program's --screenshot gives it with the
  // element's view options: a Promise of an image/png Blob.
  async toPng() {
    const core = await this.loadCore();
    if (this.shown < 0) throw new Error('no screen is shown yet');
    const display = this.record.display;
    const cells = this.screenOf(this.shown).cells;
    // A browser without CompressionStream gets the same pixels in stored blocks.
    const bytes = typeof CompressionStream === 'function'
      ? await core.deflatedPng(display, cells, this.style())
      : core.png(display, cells, this.style());
    if (bytes === null) throw new Error('the picture could not be made: out of memory');
    return new Blob([bytes], { type: 'image/png' });
  }

  // The last play's screens, each for as long as it was shown, as the program's --gif gives
  // them with the element's view options: a Promise of an image/gif Blob.
  async toGif() {
    const core = await this.loadCore();
    const record = this.record;
    if (!record || !record.end) throw new Error('no play to record yet');
    const screens = record.stills.map((still) => ({ cells: still.cells, start: still.tick, end: still.endTick }));
    if (record.endDiffers) screens.push({ cells: record.end.cells, start: record.end.tick, end: record.end.tick });
    const bytes = core.gif(record.display, screens, this.style());
    if (bytes === null) throw new Error('the animation could not be made: out of memory');
    return new Blob([bytes], { type: 'image/gif' });
  }

  // The hidden copy changes only when what the screen says changes, so a reader's place in
  // it stays while the screen does not change.
  showWords(lines) {
    const joined = lines.join('\n');
    if (joined === this.shownWords) return;
    this.shownWords = joined;
    this.wordsBox.replaceChildren(...lines.map((line) => {
      const p = document.createElement('p');
      p.textContent = line;
      return p;
    }));
  }
}

if (!customElements.get('diskette-intro')) customElements.define('diskette-intro', DisketteIntro);

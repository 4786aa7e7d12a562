// <diskette-intro display="vga" instant aspect monitor="green">: the intro played on a
// canvas in the element's open shadow root, with the screen's words for screen readers
// beside it. It plays by itself once it is connected and loaded, unless play() was called
// first; play() plays again with other options. It fires `handover` (bubbling, composed)
// when the intro hands over and `error` when a run-time error ends it.

// One tick of the PC timer: 65536 / 1193180 s.
const kMsPerTick = 65536 / 1193180 * 1000;
const kFieldNames = ['graphicsWidth', 'graphicsHeight', 'bestMode', 'adapterBits', 'presetA', 'presetB'];
// The run-time's error number for memory that ran out.
const kOutOfMemory = 7;
// The largest text the core takes in one call: its length is a 32-bit int.
const kMaxTextBytes = 0x7fffffff;

const kAdapterNames = {
  'vga': 'VGA', 'mcga': 'MCGA', 'ega': 'EGA with a colour display',
  'ega-mono': 'EGA with a monochrome display', 'cga': 'CGA', 'hercules': 'Hercules', 'mda': 'MDA',
};

const kShadowStyle = `
  :host { display: inline-block; max-width: 100%; }
  :host([hidden]) { display: none; }
  canvas { display: block; max-width: 100%; height: auto; background: #000;
           image-rendering: pixelated; image-rendering: crisp-edges; }
  .unseen { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0;
            overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
`;

// The wasm core's calls for one run-time instance.
class IntroCore {
  constructor(module) {
    this.m = module;
  }

  static load() {
    return createIntroCore().then((module) => new IntroCore(module));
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

  // Runs the intro: 0 handed over, 1 a run-time error. A text the core's memory cannot take
  // runs as a K7.ASC too large to hold, which the run-time reports as out of memory.
  run(display, text) {
    return this.withString(display, (nameAt) => {
      if (text === null) return this.m._introRun(nameAt, 0, 0);
      const at = text.length <= kMaxTextBytes ? this.m._malloc(Math.max(1, text.length)) : 0;
      if (at === 0) return this.m._introRun(nameAt, 0, -1);
      try {
        this.m.HEAPU8.set(text, at);
        return this.m._introRun(nameAt, at, text.length);
      } finally {
        this.m._free(at);
      }
    });
  }

  stillCount() { return this.m._introStillCount(); }
  stillTick(i) { return this.m._introStillTick(i); }
  endTick() { return this.m._introEndTick(); }
  endDiffers() { return this.m._introEndDiffers() === 1; }

  // Screen i as an ImageData in the style ({aspect, monitor}).
  draw(i, style) {
    const at = this.withString(style.monitor, (monitorAt) => this.m._introDraw(i, style.aspect ? 1 : 0, monitorAt));
    const width = this.m._introPictureWidth();
    const height = this.m._introPictureHeight();
    const pixels = new Uint8ClampedArray(this.m.HEAPU8.buffer, at, width * height * 4);
    return new ImageData(new Uint8ClampedArray(pixels), width, height);
  }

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
      '<div class="unseen" part="words"></div><div class="unseen" role="status"></div>';
    this.canvas = root.querySelector('canvas');
    this.context = this.canvas.getContext('2d');
    this.wordsBox = root.querySelector('[part="words"]');
    this.announcer = root.querySelector('[role="status"]');
    this.canvas.setAttribute('aria-label', 'The intro\'s screen');
    // Each change of the canvas in the current play: the tick of the intro's clock it stands
    // for and the milliseconds since the play began when it was drawn.
    this.frames = [];
    // When the current play ended (the hand-over or the error), in the same terms.
    this.end = null;
    // The detail of the last play's hand-over or error.
    this.result = null;
    // performance.now() when the element first drew a screen.
    this.firstFrameTime = null;
    this.core = null;
    this.coreLoading = null;
    this.playing = null;   // the play in progress: its timer and how to stop it
    this.asked = false;    // play() was called: the element's own start is off
    this.shown = -1;       // the screen on the canvas, or -1
    this.shownWords = '';
  }

  connectedCallback() {
    if (this.ownStart) return;
    // The run-time loads at once; only the decision to start waits for the load.
    this.ownStart = Promise.all([this.afterLoad(), this.loadCore()]).then(() => {
      if (this.asked || !this.isConnected) return;
      this.play().catch(() => {});
    });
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

  attributeChangedCallback() {
    // The view options apply at once to the screen standing.
    if (this.core && this.shown >= 0) this.drawScreen(this.shown);
  }

  style() {
    return { aspect: this.hasAttribute('aspect'), monitor: (this.getAttribute('monitor') || 'green').toLowerCase() };
  }

  // Plays the intro: every screen that stood still for the PC stands for its ticks on the
  // real clock (one timer a pause), or at once on the virtual clock. Options left out come
  // from the element's attributes. Resolves with the hand-over's detail; rejects with
  // {number, line} after the fatal report is drawn, or {number: 0, line: '', stopped: true}
  // when another play stops this one.
  async play(options) {
    const given = checkOptions(options);
    this.asked = true;
    const core = await this.loadCore();
    const settings = {
      display: given.display ?? (this.getAttribute('display') || 'vga').toLowerCase(),
      text: given.text ?? null,
      instant: given.instant ?? this.hasAttribute('instant'),
      aspect: given.aspect ?? this.hasAttribute('aspect'),
      monitor: given.monitor ?? this.style().monitor,
    };
    if (!core.classNames().includes(settings.display)) {
      throw new RangeError('no display class "' + settings.display + '"');
    }
    if (!core.isMonitor(settings.monitor)) throw new RangeError('no monitor "' + settings.monitor + '"');
    this.stop();
    this.shown = -1;
    this.reflect(settings);
    const outcome = core.run(settings.display, settings.text);
    this.frames = [];
    this.end = null;
    this.result = null;
    this.announcer.textContent = '';
    this.canvas.setAttribute('aria-label', 'The intro\'s screen, as the ' + kAdapterNames[settings.display] +
                             ' showed it; its words follow');
    this.dispatchEvent(new CustomEvent('play', { detail: { display: settings.display, instant: settings.instant,
                                                            aspect: settings.aspect, monitor: settings.monitor } }));
    return this.schedule(core, outcome, settings.instant);
  }

  // The play's view options become the element's, so a later change or redraw keeps them.
  reflect(settings) {
    this.toggleAttribute('aspect', settings.aspect);
    this.setAttribute('monitor', settings.monitor);
  }

  schedule(core, outcome, instant) {
    const stills = core.stillCount();
    const endTick = core.endTick();
    const detail = outcome === 0 ? core.handover() : core.error();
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
        if (!shown || core.endDiffers()) show(stills, endTick);
        this.end = { tick: endTick, time: elapsed() };
        this.result = detail;
        if (outcome === 0) {
          this.announcer.textContent = 'The intro has ended and handed over to the next program.';
          this.dispatchEvent(new CustomEvent('handover', { detail: detail, bubbles: true, composed: true }));
          resolve(detail);
        } else {
          this.announcer.textContent = 'The intro stopped: ' + detail.line.trim() + ', ' + detail.text + '.';
          this.dispatchEvent(new CustomEvent('error', { detail: detail }));
          reject({ number: detail.number, line: detail.line });
        }
      };
      const still = (i) => {
        show(i, core.stillTick(i));
        if (i + 1 < stills) at(core.stillTick(i + 1), () => still(i + 1));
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

  drawScreen(i) {
    const image = this.core.draw(i, this.style());
    if (this.canvas.width !== image.width || this.canvas.height !== image.height) {
      this.canvas.width = image.width;
      this.canvas.height = image.height;
      this.dispatchEvent(new Event('resize'));
    }
    this.context.putImageData(image, 0, 0);
    this.shown = i;
    this.showWords(this.core.words(i));
    if (this.firstFrameTime === null) this.firstFrameTime = performance.now();
  }

  // The hidden copy changes only when what the screen says changes, so a reader's place in
  // it stays while the screen stands.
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

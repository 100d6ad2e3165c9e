// pre.js -- the page's half of the browser platform: the canvas the game draws in, its pictures
// and fonts, the player's input, the sound context, the stored saves, message boxes and the
// pace. The C++ half (platform/web/*.cpp) calls the Module.qm* functions below.

// ---- start-up: the fonts and the stored saves come in before the game starts -------------------

Module.qmFaces = {};
Module.preRun = Module.preRun || [];
(function loadFonts() {
  if (typeof FontFace === 'undefined') return;
  var faces = [['QMGothic', 'fonts/ipag.ttf'], ['QMMincho', 'fonts/ipam.ttf']];
  var loading = Promise.all(faces.map(function (f) {
    var face = new FontFace(f[0], 'url(' + f[1] + ')');
    return face.load().then(function (loaded) {
      document.fonts.add(loaded);
      Module.qmFaces[f[0]] = true;
    }, function () {
      console.warn('quellmark: the font ' + f[1] + ' did not load');
    });
  }));
  // They load alongside the program and the data; the game starts once they are in.
  Module.preRun.push(function waitForFonts() {
    addRunDependency('qm-fonts');
    loading.then(function () { removeRunDependency('qm-fonts'); });
  });
})();

// The saves folder lives in IndexedDB. A browser that refuses it (private mode, storage off)
// still plays: every save then fails with the game's own message.
Module.qmStorageBroken = false;
Module.preRun.push(function mountSaves() {
  ENV.XDG_CONFIG_HOME = '/save/config';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('qm-saves');
  var done = false;
  var finish = function (err) {
    if (done) return;
    done = true;
    if (err) {
      Module.qmStorageBroken = true;
      console.warn('quellmark: this browser keeps no saves here (' + err + ')');
    }
    removeRunDependency('qm-saves');
  };
  try {
    FS.syncfs(true, finish);
  } catch (e) {
    finish(e);
  }
});

Module.qmStoreSaves = function () {
  if (Module.qmStorageBroken) return Promise.resolve(false);
  return new Promise(function (resolve) {
    try {
      FS.syncfs(false, function (err) {
        if (err) console.warn('quellmark: the browser did not store the save (' + err + ')');
        resolve(!err);
      });
    } catch (e) {
      resolve(false);
    }
  });
};

// ---- the window: a canvas of the page's size, 4:3 between black bars -----------------------

var qm = {
  canvas: null, ctx: null, width: 800, height: 600, sx: 1, sy: 1, resized: false,
  textures: [], fonts: [], measure: null,
  boxOpen: false, frames: 0, gameFrames: 0, firstFrameMs: 0,
};
Module.qmState = qm;

function qmFit() {
  var c = qm.canvas;
  var vw = window.innerWidth, vh = window.innerHeight;
  var w = Math.min(vw, Math.floor(vh * qm.width / qm.height));
  var h = Math.floor(w * qm.height / qm.width);
  c.style.width = w + 'px';
  c.style.height = h + 'px';
  c.style.left = Math.floor((vw - w) / 2) + 'px';
  c.style.top = Math.floor((vh - h) / 2) + 'px';
  // The canvas holds as many pixels as the screen shows: pictures and text are drawn at the
  // display's resolution, never stretched afterwards.
  var dpr = window.devicePixelRatio || 1;
  var bw = Math.max(1, Math.round(w * dpr)), bh = Math.max(1, Math.round(h * dpr));
  if (c.width !== bw || c.height !== bh) {
    c.width = bw;
    c.height = bh;
    qm.resized = true;
  }
  qm.sx = bw / qm.width;
  qm.sy = bh / qm.height;
}

Module.qmOpenWindow = function (title, width, height) {
  qm.canvas = document.getElementById('screen');
  if (!qm.canvas) return false;
  qm.ctx = qm.canvas.getContext('2d', {alpha: false});
  if (!qm.ctx) return false;
  qm.width = width;
  qm.height = height;
  document.title = title;
  qmFit();
  window.addEventListener('resize', qmFit);
  document.addEventListener('fullscreenchange', qmFit);
  qmListen();
  return true;
};

Module.qmTakeResized = function () {
  var r = qm.resized;
  qm.resized = false;
  return r;
};

function qmColour(argb) {
  return 'rgba(' + ((argb >>> 16) & 255) + ',' + ((argb >>> 8) & 255) + ',' + (argb & 255) + ',' +
         ((argb >>> 24) / 255) + ')';
}

// ---- pictures and drawing ------------------------------------------------------------------

Module.qmCreateTexture = function (rgba, width, height) {
  var c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  var g = c.getContext('2d');
  if (!g) return -1;
  g.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  var id = qm.textures.indexOf(null);
  if (id < 0) id = qm.textures.length;
  qm.textures[id] = c;
  return id;
};

Module.qmReleaseTexture = function (id) {
  if (qm.textures[id]) {
    qm.textures[id].width = 0;  // gives its memory back at once
    qm.textures[id] = null;
  }
};

// Opens drawing of a box of the game's screen: clipped to the canvas pixels inside it (the
// box has a pixel of margin around every change), filled with the clear colour.
Module.qmBeginDraw = function (x0, y0, x1, y1, clear) {
  var g = qm.ctx;
  if (!g || qm.canvas.width === 0) return false;
  var dx0 = Math.ceil(x0 * qm.sx), dy0 = Math.ceil(y0 * qm.sy);
  var dx1 = Math.floor(x1 * qm.sx), dy1 = Math.floor(y1 * qm.sy);
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.beginPath();
  g.rect(dx0, dy0, dx1 - dx0, dy1 - dy0);
  g.clip();
  g.globalAlpha = 1;
  g.fillStyle = qmColour(clear | 0xFF000000);
  g.fillRect(dx0, dy0, dx1 - dx0, dy1 - dy0);
  g.setTransform(qm.sx, 0, 0, qm.sy, 0, 0);
  return true;
};

Module.qmEndDraw = function () {
  qm.ctx.restore();
  // The first frame's time since the page was asked for (the start-up benchmark reads it).
  if (++qm.frames === 1) qm.firstFrameMs = performance.now();
};

// m: the affine map from picture pixels to the screen (6), the picture's part shown (4), the
// quad's corners (8). A turned quad is clipped to its corners.
Module.qmDrawQuad = function (id, alpha, m, turned) {
  var img = qm.textures[id];
  if (!img) return;
  var g = qm.ctx;
  g.save();
  if (turned) {
    g.beginPath();
    g.moveTo(m[10], m[11]);
    g.lineTo(m[12], m[13]);
    g.lineTo(m[14], m[15]);
    g.lineTo(m[16], m[17]);
    g.closePath();
    g.clip();
  }
  g.globalAlpha = alpha / 255;
  g.transform(m[0], m[1], m[2], m[3], m[4], m[5]);
  g.drawImage(img, m[6], m[7], m[8], m[9], m[6], m[7], m[8], m[9]);
  g.restore();
};

// ---- fonts: fixed cells, the glyph centred in its cell as the native game places it --------

function qmFontString(size, italic, family) {
  return (italic ? 'italic ' : '') + size + 'px ' + family;
}

Module.qmCreateFont = function (cellH, cellW, italic, mincho) {
  var family = mincho ? 'QMMincho' : 'QMGothic';
  if (!Module.qmFaces[family]) family = Module.qmFaces.QMGothic ? 'QMGothic' : Module.qmFaces.QMMincho ? 'QMMincho' : '';
  if (!family) return -1;
  if (!qm.measure) qm.measure = document.createElement('canvas').getContext('2d');
  var g = qm.measure;
  // The largest size whose line fits the cell height and whose full-width glyph fits two cells.
  var size = Math.min(cellH, 2 * cellW), ascent = 0, height = 0;
  for (; size > 4; --size) {
    g.font = qmFontString(size, italic, family);
    var m = g.measureText('\u6f22');
    ascent = Math.ceil(m.fontBoundingBoxAscent);
    height = ascent + Math.ceil(m.fontBoundingBoxDescent);
    if (height <= cellH) break;
  }
  qm.fonts.push({font: qmFontString(size, italic, family), ascent: ascent, height: height, cellH: cellH,
                 advance: new Map()});
  return qm.fonts.length - 1;
};

// glyphs: x, y, code point, cell width for each character.
Module.qmDrawGlyphs = function (id, glyphs, count, argb, left, top, right, bottom) {
  var f = qm.fonts[id];
  if (!f) return;
  var g = qm.ctx;
  g.save();
  g.beginPath();
  g.rect(left, top, right - left, bottom - top);
  g.clip();
  g.font = f.font;
  g.textBaseline = 'alphabetic';
  g.fillStyle = qmColour(argb);
  var dy = Math.floor((f.cellH - f.height) / 2) + f.ascent;
  for (var i = 0; i < count; ++i) {
    var ch = String.fromCodePoint(glyphs[i * 4 + 2]), cellW = glyphs[i * 4 + 3];
    var w = f.advance.get(ch);
    if (w === undefined) {
      w = Math.round(g.measureText(ch).width);
      f.advance.set(ch, w);
    }
    w = Math.min(w, cellW);
    g.fillText(ch, glyphs[i * 4] + Math.floor((cellW - w) / 2), glyphs[i * 4 + 1] + dy);
  }
  g.restore();
};

// ---- the pace: the next frame runs on the animation frame nearest its deadline ----------------

// Each frame of the game ends here, waiting or not (the pace is counted from these).
Module.qmFrameEnded = function () { ++qm.gameFrames; };

Module.qmWaitUntil = function (deadline) {
  var half = 1000 / 120;
  return new Promise(function (resolve) {
    var tick = function () {
      if (performance.now() >= deadline - half) resolve();
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
};

Module.qmWaitVisible = function () {
  return new Promise(function (resolve) {
    if (!document.hidden) return resolve();
    var seen = function () {
      if (document.hidden) return;
      document.removeEventListener('visibilitychange', seen);
      resolve();
    };
    document.addEventListener('visibilitychange', seen);
  });
};

// ---- message boxes: modal over the page, the game waits until OK -------------------------------

Module.qmBoxes = [];
Module.qmMessageBox = function (caption, text) {
  Module.qmBoxes.push(caption + '\t' + text);
  console.log('[' + caption + '] ' + text);
  var box = document.getElementById('box');
  if (!box) return Promise.resolve();
  document.getElementById('box-caption').textContent = caption;
  document.getElementById('box-text').textContent = text;
  var ok = document.getElementById('box-ok');
  box.hidden = false;
  qm.boxOpen = true;
  qmDropInput();
  ok.focus();
  return new Promise(function (resolve) {
    ok.onclick = function () {
      box.hidden = true;
      qm.boxOpen = false;
      qmDropInput();
      resolve();
    };
  });
};

// ---- input ---------------------------------------------------------------------------------

// KeyboardEvent.code to the PC keyboard's set-1 scan codes the game's key table uses.
var qmKeyCodes = {
  Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07,
  Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E,
  Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16,
  KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C,
  ControlLeft: 0x1D, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24,
  KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A,
  Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32,
  Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38,
  Space: 0x39, CapsLock: 0x3A, F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41,
  F8: 0x42, F9: 0x43, F10: 0x44, F11: 0x57, F12: 0x58, NumpadEnter: 0x9C, ControlRight: 0x9D,
  AltRight: 0xB8, Home: 0xC7, ArrowUp: 0xC8, PageUp: 0xC9, ArrowLeft: 0xCB, ArrowRight: 0xCD, End: 0xCF,
  ArrowDown: 0xD0, PageDown: 0xD1, Insert: 0xD2, Delete: 0xD3,
};
// Keys the browser would act on itself (help, scrolling, find) while the game uses them.
var qmGameKeys = {F1: 1, Space: 1, Enter: 1, PageUp: 1, PageDown: 1, KeyA: 1, Backspace: 1, ArrowUp: 1, ArrowDown: 1,
                  ArrowLeft: 1, ArrowRight: 1};

var qmIn = {
  focused: true, inside: false, x: 0, y: 0, wheel: 0, wheelRest: 0,
  held: new Uint8Array(256), pressed: new Uint8Array(256), keys: new Uint8Array(256),
  swallowed: new Uint8Array(256),  // keys whose press was Alt+Enter's
  buttons: new Uint8Array(4), buttonsPressed: new Uint8Array(4), buttonsOut: new Uint8Array(4),
  touch: null,  // the touch gesture under way: its fingers at most, where it is
};
Module.qmInput = qmIn;

function qmDropInput() {
  qmIn.held.fill(0);
  qmIn.swallowed.fill(0);
  qmIn.pressed.fill(0);
  qmIn.buttons.fill(0);
  qmIn.buttonsPressed.fill(0);
  qmIn.wheel = 0;
  qmIn.touch = null;
}

function qmToGame(clientX, clientY) {
  var r = qm.canvas.getBoundingClientRect();
  if (r.width > 0 && r.height > 0) {
    qmIn.x = Math.floor((clientX - r.left) * qm.width / r.width);
    qmIn.y = Math.floor((clientY - r.top) * qm.height / r.height);
  }
}

function qmToggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(function () {});
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(function (e) {
      console.warn('quellmark: no fullscreen: ' + e);
    });
  }
}
Module.qmToggleFullscreen = qmToggleFullscreen;

function qmListen() {
  var c = qm.canvas;
  qmIn.focused = document.hasFocus();
  window.addEventListener('focus', function () { qmIn.focused = true; });
  window.addEventListener('blur', function () {
    // Nothing pressed before the focus went counts after it.
    qmIn.focused = false;
    qmDropInput();
  });
  window.addEventListener('keydown', function (e) {
    if (qm.boxOpen) {
      if (e.code === 'Enter' || e.code === 'Escape' || e.code === 'Space') {
        e.preventDefault();
        document.getElementById('box-ok').click();
      }
      return;
    }
    var k = qmKeyCodes[e.code];
    // F11 or Alt+Enter: fullscreen and back (Escape leaves it too, by the browser's own rule).
    // Alt+Enter is decided at the press: that Enter is not the game's until it is let go,
    // whichever key goes up first.
    var altEnter = (e.code === 'Enter' || e.code === 'NumpadEnter') && e.altKey;
    if (e.code === 'F11' || altEnter || (k !== undefined && qmIn.swallowed[k])) {
      e.preventDefault();
      if (k !== undefined && altEnter) qmIn.swallowed[k] = 1;
      if (!e.repeat && (e.code === 'F11' || altEnter)) qmToggleFullscreen();
      return;
    }
    if (k === undefined) return;
    if (qmGameKeys[e.code]) e.preventDefault();
    qmIn.focused = true;
    qmIn.held[k] = 0x80;
    if (!e.repeat) qmIn.pressed[k] = 0x80;
  });
  window.addEventListener('keyup', function (e) {
    var k = qmKeyCodes[e.code];
    if (k !== undefined) qmIn.held[k] = qmIn.swallowed[k] = 0;
  });
  var buttonIndex = function (b) { return b === 0 ? 0 : b === 2 ? 1 : b === 1 ? 2 : -1; };
  c.addEventListener('mousedown', function (e) {
    if (qm.boxOpen) return;
    e.preventDefault();
    window.focus();
    qmIn.focused = true;
    qmToGame(e.clientX, e.clientY);
    var b = buttonIndex(e.button);
    if (b >= 0) {
      qmIn.buttons[b] = 0x80;
      qmIn.buttonsPressed[b] = 0x80;
    }
  });
  window.addEventListener('mouseup', function (e) {
    var b = buttonIndex(e.button);
    if (b >= 0) qmIn.buttons[b] = 0;
  });
  window.addEventListener('mousemove', function (e) { qmToGame(e.clientX, e.clientY); });
  c.addEventListener('mouseenter', function () { qmIn.inside = true; });
  c.addEventListener('mouseleave', function () { qmIn.inside = false; });
  c.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  c.addEventListener('wheel', function (e) {
    e.preventDefault();
    if (qm.boxOpen || !qmIn.focused) return;
    // One notch is 100 pixels or 3 lines of scrolling; up is positive, as the game counts.
    var d = e.deltaMode === 1 ? e.deltaY * 100 / 3 : e.deltaMode === 2 ? e.deltaY * 100 : e.deltaY;
    qmIn.wheelRest -= d;
    var notches = qmIn.wheelRest > 0 ? Math.floor(qmIn.wheelRest / 100) : Math.ceil(qmIn.wheelRest / 100);
    qmIn.wheelRest -= notches * 100;
    qmIn.wheel = Math.max(-1000, Math.min(1000, qmIn.wheel + notches));
  }, {passive: false});
  // Touch: the pointer follows one finger; a tap is a left click, a tap of two fingers a
  // right click (given when the fingers lift, so a two-finger tap never clicks left first).
  c.addEventListener('touchstart', function (e) {
    e.preventDefault();
    if (qm.boxOpen) return;
    qmIn.focused = true;
    qmIn.inside = true;
    var t = e.touches[0];
    qmToGame(t.clientX, t.clientY);
    if (!qmIn.touch) qmIn.touch = {fingers: 0};
    qmIn.touch.fingers = Math.max(qmIn.touch.fingers, e.touches.length);
  }, {passive: false});
  c.addEventListener('touchmove', function (e) {
    e.preventDefault();
    if (e.touches.length === 1) qmToGame(e.touches[0].clientX, e.touches[0].clientY);
  }, {passive: false});
  var touchEnd = function (e) {
    e.preventDefault();
    if (!qmIn.touch || e.touches.length > 0) return;
    var b = qmIn.touch.fingers >= 2 ? 1 : 0;
    qmIn.touch = null;
    if (e.type === 'touchend') qmIn.buttonsPressed[b] = 0x80;
  };
  c.addEventListener('touchend', touchEnd, {passive: false});
  c.addEventListener('touchcancel', touchEnd, {passive: false});
  var button = document.getElementById('fullscreen');
  if (button) button.addEventListener('click', function (e) {
    qmToggleFullscreen();
    button.blur();
  });
}

// Keys and buttons are read once a frame; without focus the last state stays.
Module.qmReadKeys = function (out) {
  if (qmIn.focused) {
    for (var k = 0; k < 256; ++k) qmIn.keys[k] = qmIn.held[k] | qmIn.pressed[k];
  }
  qmIn.pressed.fill(0);
  out.set(qmIn.keys);
};

Module.qmReadMouse = function (xy, out) {
  if (qmIn.focused) {
    for (var b = 0; b < 4; ++b) qmIn.buttonsOut[b] = qmIn.buttons[b] | qmIn.buttonsPressed[b];
  }
  qmIn.buttonsPressed.fill(0);
  xy[0] = qmIn.x;
  xy[1] = qmIn.y;
  out.set(qmIn.buttonsOut);
};

Module.qmPointerInside = function () { return qmIn.inside; };

Module.qmTakeWheel = function () {
  var n = qmIn.wheel;
  qmIn.wheel = 0;
  return n;
};

// ---- sound -----------------------------------------------------------------------------------

// Browsers let a page sound only after the player's first click or key: the sound context is
// made then. Until that, sounds decode all the same (an offline context does it), loops (the
// title's music) wait to start with the context, and single effects are not played: a click
// that nobody heard would all sound at once later.
var qmAudio = {ctx: null, master: null, masterGain: 1, decoder: null, buffers: [], channels: [],
               decoding: new Map()};
Module.qmAudio = qmAudio;

function qmStartChannel(ch) {
  var source = qmAudio.ctx.createBufferSource();
  source.buffer = qmAudio.buffers[ch.id];
  source.loop = ch.loops;
  ch.gain = qmAudio.ctx.createGain();
  ch.gain.gain.value = ch.gainValue;
  source.connect(ch.gain).connect(qmAudio.master);
  source.onended = function () {
    ch.ended = true;
    ch.gain.disconnect();
  };
  ch.source = source;
  source.start();
}

function qmUnlockAudio() {
  if (qmAudio.ctx || !qmAudio.decoder) return;
  var AC = window.AudioContext || window.webkitAudioContext;
  try {
    qmAudio.ctx = new AC();
  } catch (e) {
    return;
  }
  qmAudio.master = qmAudio.ctx.createGain();
  qmAudio.master.gain.value = qmAudio.masterGain;
  qmAudio.master.connect(qmAudio.ctx.destination);
  qmAudio.channels.forEach(function (ch) {
    if (ch && !ch.ended && !ch.source) qmStartChannel(ch);
  });
}

Module.qmOpenAudio = function () {
  var AC = window.AudioContext || window.webkitAudioContext;
  var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
  if (!AC || !Offline) return false;
  if (!qmAudio.decoder) {
    try {
      qmAudio.decoder = new Offline(1, 1, 44100);
    } catch (e) {
      return false;
    }
    ['mousedown', 'keydown', 'touchend', 'pointerdown'].forEach(function (type) {
      window.addEventListener(type, qmUnlockAudio, true);
    });
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) qmUnlockAudio();
    // The compressed sounds decode in the background from the start: a load then mostly finds
    // its sound ready.
    try {
      FS.readdir('/game/Sound').forEach(function (name) {
        if (/\.ogg$/.test(name)) qmDecode('/game/Sound/' + name);
      });
    } catch (e) {}
  }
  return true;
};

Module.qmCloseAudio = function () {
  qmStopWhere(function () { return true; });
};

function qmAddBuffer(buffer) {
  var id = qmAudio.buffers.indexOf(null);
  if (id < 0) id = qmAudio.buffers.length;
  qmAudio.buffers[id] = buffer;
  return id;
}

function qmDecode(path) {
  path = PATH.normalize(path[0] === '/' ? path : FS.cwd() + '/' + path);
  var p = qmAudio.decoding.get(path);
  if (!p) {
    var bytes = FS.readFile(path);
    p = qmAudio.decoder.decodeAudioData(bytes.buffer).catch(function (e) {
      console.warn('quellmark: ' + path + ' does not decode: ' + e);
      return null;
    });
    qmAudio.decoding.set(path, p);
  }
  return p;
}

Module.qmSoundFromSamples = function (samples, frames, channels, rate) {
  var b = qmAudio.decoder.createBuffer(channels, frames, rate);
  for (var c = 0; c < channels; ++c) b.copyToChannel(samples.subarray(c * frames, (c + 1) * frames), c);
  return qmAddBuffer(b);
};

Module.qmSoundFromFile = function (path) {
  return qmDecode(path).then(function (buffer) { return buffer ? qmAddBuffer(buffer) : -1; });
};

Module.qmSoundSeconds = function (id) { return qmAudio.buffers[id] ? qmAudio.buffers[id].duration : 0; };

function qmPlaying(ch, id) { return ch && !ch.ended && (id < 0 || ch.id === id); }

function qmStopWhere(test) {
  qmAudio.channels.forEach(function (ch) {
    if (!ch || ch.ended || !test(ch)) return;
    ch.ended = true;
    if (!ch.source) return;  // a loop still waiting for the first gesture
    try { ch.source.stop(); } catch (e) {}
    ch.source.disconnect();
  });
}

Module.qmPlay = function (id, loops, gain) {
  if (!qmAudio.buffers[id] || (!qmAudio.ctx && !loops)) return -1;
  var n = 0;
  while (n < qmAudio.channels.length && qmPlaying(qmAudio.channels[n], -1)) ++n;
  var ch = {id: id, loops: loops, gainValue: gain, ended: false, source: null, gain: null};
  qmAudio.channels[n] = ch;
  if (qmAudio.ctx) qmStartChannel(ch);
  return n;
};

Module.qmStopChannel = function (n, id) {
  qmStopWhere(function (ch) { return ch === qmAudio.channels[n] && ch.id === id; });
};

Module.qmSetChannelGain = function (n, id, gain) {
  var ch = qmAudio.channels[n];
  if (!qmPlaying(ch, id)) return;
  ch.gainValue = gain;
  if (ch.gain) ch.gain.gain.value = gain;
};

Module.qmStopSound = function (id) {
  qmStopWhere(function (ch) { return id < 0 || ch.id === id; });
};

Module.qmSoundChannels = function (id) {
  return qmAudio.channels.filter(function (ch) { return qmPlaying(ch, id); }).length;
};

Module.qmSetMasterGain = function (gain) {
  qmAudio.masterGain = gain;
  if (qmAudio.master) qmAudio.master.gain.value = gain;
};
Module.qmMasterGain = function () { return qmAudio.master ? qmAudio.master.gain.value : qmAudio.masterGain; };

Module.qmSoundGain = function (id) {
  var ch = qmAudio.channels.find(function (c) { return qmPlaying(c, id); });
  return !ch ? -1 : ch.gain ? ch.gain.gain.value : Math.fround(ch.gainValue);
};

Module.qmFreeSound = function (id) {
  Module.qmStopSound(id);
  qmAudio.buffers[id] = null;
};

// ---- for tests: the canvas's pixels --------------------------------------------------------

Module.qmCanvasPng = function () { return qm.canvas ? qm.canvas.toDataURL('image/png') : ''; };

// The page around the engine: starts a run (a new instance of the module each time),
// passes the URL's options on as the command line, takes a zone of the user's own from
// the file picker, a drop or the URL, and shows what the run prints, the checksums of
// its shots and, when asked, the recording of its input.
//
// URL parameters: script=URL (an input script, as --script), crc=1 (a line "FILE CRC" in
// #shots for each shot, and "done N" when the run ends), fps=N, frames=N, bench=1,
// scale=nearest (the browser's nearest-neighbour scaling instead of sharp), smooth=N
// and shot=N[.K]:FILE.png (as --smooth and --shot; shot may be given several times),
// record=1 (the run's input as a script in #record when it ends), zone=URL (a zone
// file, fetched with the palette and textures it names from beside it; with files of
// the user's own, the name of the one to show) and start=X,Y[,ANGLE] (as --start).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  if (params.get('scale') === 'nearest') document.body.classList.add('nearest');
  let current = null;  // the module object of the running instance
  let runs = 0;
  // The user's zone: {files: [{name, bytes}], zone: NAME}, or null for the demo.
  let userZone = null;
  let zoneFetched = false;  // ?zone= has been fetched into userZone (or has failed)

  // The display's refresh rate, from the time between animation frames (the median of
  // four), rounded to whole hertz; 0 until it is known. The engine draws as many
  // pictures a frame as the display shows in a frame's time.
  let displayRate = 0;
  const rateMeasured = new Promise((resolve) => {
    const times = [];
    function tick(now) {
      times.push(now);
      if (times.length < 5) {
        requestAnimationFrame(tick);
        return;
      }
      const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
      const gap = gaps[gaps.length >> 1];
      displayRate = gap > 0 ? Math.round(1000 / gap) : 60;
      resolve(displayRate);
    }
    requestAnimationFrame(tick);
    setTimeout(() => resolve(displayRate), 1000);  // a page out of sight draws no frames
  });

  function appendLine(element, line) {
    element.textContent += line + '\n';
    element.scrollTop = element.scrollHeight;
  }

  function setStatus(text) {
    $('status').textContent = text;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('frame').requestFullscreen().catch(() => {});
  }

  function stop() {
    if (!current) return;
    const module = current;
    current = null;
    module.korvaneStopped = true;
    if (!module.korvaneEnded && module._korvane_page_stop) module._korvane_page_stop();
  }

  // A scripted run in the page follows the headless rules: without a prompt line the
  // prompt is answered with Space when the script has events, else with Escape.
  function withPrompt(text) {
    let prompt = false;
    let events = false;
    for (const line of text.split('\n')) {
      const words = line.replace(/#.*/, '').trim().split(/\s+/);
      if (words[0].toLowerCase() === 'prompt') prompt = true;
      else if (/^\d+$/.test(words[0])) events = true;
    }
    if (prompt) return text;
    return (events ? 'prompt Space' : 'prompt Escape') + '\n' + text;
  }

  const upper = (name) => name.toUpperCase();

  // The zone among the user's files: the one the URL names, else KORVANE.ZON, else the
  // first .ZON; null when there is none.
  function pickZone(files) {
    const wanted = params.get('zone');
    const base = wanted ? upper(wanted.replace(/.*\//, '')) : null;
    const zones = files.filter((f) => /\.zon$/i.test(f.name));
    const named = zones.find((f) => upper(f.name) === base) ||
                  zones.find((f) => upper(f.name) === 'KORVANE.ZON') || zones[0];
    return named ? named.name : null;
  }

  // The file names a zone file holds: its palette and its textures (16-byte fields,
  // zero-terminated). A file too damaged to name them names none: the engine says what
  // is wrong with it.
  function namesInZone(bytes) {
    const names = [];
    const name = (at) => {
      let text = '';
      for (let i = at; i < at + 16 && i < bytes.length && bytes[i] !== 0; i++) {
        text += String.fromCharCode(bytes[i]);
      }
      return /^[\x21-\x7e]+$/.test(text) && !/[\/\\]/.test(text) ? text : null;
    };
    const word = (at) => bytes[at] | (bytes[at + 1] << 8);
    if (bytes.length < 32 || word(0) !== 0x435a || word(2) !== 0x50) return names;
    const palette = name(12);
    if (palette) names.push(palette);
    if (word(28) !== 0x54) return names;
    const count = word(30);
    for (let i = 0; i < count && 32 + i * 16 + 16 <= bytes.length; i++) {
      const texture = name(32 + i * 16);
      if (texture) names.push(texture);
    }
    return names;
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // ?zone=URL: the zone file and every file it names, from the zone's directory. A file
  // name is tried as the zone writes it, then in upper and in lower case (a web server's
  // names have a case, DOS names do not). What cannot be fetched is left out, and the
  // engine reports it as missing.
  async function fetchZone(address) {
    const zoneUrl = new URL(address, location.href);
    const zoneName = decodeURIComponent(zoneUrl.pathname.replace(/.*\//, '')) || 'KORVANE.ZON';
    const bytes = await fetchBytes(zoneUrl);
    const files = [{name: zoneName, bytes: bytes}];
    const seen = new Set([upper(zoneName)]);
    for (const name of namesInZone(bytes)) {
      if (seen.has(upper(name))) continue;
      seen.add(upper(name));
      for (const spelling of new Set([name, upper(name), name.toLowerCase()])) {
        try {
          files.push({name: spelling, bytes: await fetchBytes(new URL(spelling, zoneUrl))});
          break;
        } catch (error) {
          // the next spelling
        }
      }
    }
    return {files: files, zone: zoneName};
  }

  // Writes the run's files into its file system and picks its directory.
  function prepare(FS, scriptText, zone) {
    FS.mkdir('/run');
    if (scriptText !== null) FS.writeFile('/run/script.txt', scriptText);
    try { FS.mkdir('/demo'); } catch (e) { /* the package made it */ }
    if (!zone) {
      FS.chdir('/demo');
      return;
    }
    FS.mkdir('/user');
    const names = new Set();
    for (const f of zone.files) {
      FS.writeFile('/user/' + f.name, f.bytes);
      names.add(upper(f.name));
    }
    // What the user leaves out (MATH.TBL, the demo's palette and textures) comes from
    // the demo.
    for (const name of FS.readdir('/demo')) {
      if (name === '.' || name === '..' || names.has(upper(name))) continue;
      FS.symlink('/demo/' + name, '/user/' + name);
    }
    FS.chdir('/user');
  }

  async function start() {
    stop();
    const run = ++runs;
    for (const id of ['console', 'messages', 'shots', 'record']) $(id).textContent = '';
    $('ended').hidden = true;
    $('hint').hidden = true;
    document.body.dataset.state = 'starting';
    setStatus('Starting\u2026');

    const args = [];
    let scriptText = null;
    const script = params.get('script');
    if (script) {
      try {
        const response = await fetch(script);
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        scriptText = withPrompt(await response.text());
      } catch (error) {
        appendLine($('messages'), 'cannot load the script ' + script + ': ' + error.message);
        setStatus('No run');
        document.body.dataset.state = 'ended';
        return;
      }
      if (run !== runs) return;
      args.push('--script', '/run/script.txt');
    }
    if (!zoneFetched && params.get('zone')) {
      zoneFetched = true;
      setStatus('Loading the zone\u2026');
      try {
        userZone = await fetchZone(params.get('zone'));
      } catch (error) {
        appendLine($('messages'),
                   'cannot load the zone ' + params.get('zone') + ': ' + error.message);
        setStatus('No run');
        document.body.dataset.state = 'ended';
        return;
      }
      if (run !== runs) return;
    }
    const zone = userZone;
    if (zone && zone.zone) args.push('--zone', zone.zone);
    for (const name of ['fps', 'frames', 'start', 'smooth', 'hires', 'wide']) {
      if (params.get(name)) args.push('--' + name, params.get(name));
    }
    for (const shot of params.getAll('shot')) args.push('--shot', shot);
    if (params.get('bench') === '1') args.push('--bench');
    if (params.get('record') === '1') args.push('--record', '/run/record.txt');

    let frames = 0;
    const module = {
      arguments: args,
      canvas: $('screen'),
      print: (line) => {
        appendLine($('console'), line);
        const total = /^Total frames: (\d+)/.exec(line);
        if (total) frames = Number(total[1]);
      },
      printErr: (line) => appendLine($('messages'), line),
      onShot: (file, crc) => {
        if (params.get('crc') === '1') appendLine($('shots'), file + ' ' + crc);
      },
      onCaptureHint: (show) => { $('hint').hidden = !show; },
      toggleFullscreen: toggleFullscreen,
      korvaneDisplayRate: displayRate,
      preRun: [(m) => {
        // The engine asks for the display's rate as it starts: it waits for the count.
        if (displayRate === 0) {
          m.addRunDependency('display-rate');
          rateMeasured.then((rate) => {
            m.korvaneDisplayRate = rate;
            m.removeRunDependency('display-rate');
          });
        }
      }],
      // The run's files once every run dependency is in, the demo's package among them:
      // its files arrive when its download does, which may be after the pre-run hooks
      // (and a zone of the user's own is completed from them).
      onRuntimeInitialized: () => prepare(module.FS, scriptText, zone),
      onExit: (code) => {
        module.korvaneEnded = true;
        if (run !== runs) return;
        if (params.get('record') === '1') {
          try {
            $('record').textContent = module.FS.readFile('/run/record.txt', {encoding: 'utf8'});
          } catch (e) {
            appendLine($('messages'), 'no recording was written');
          }
        }
        if (params.get('crc') === '1') appendLine($('shots'), 'done ' + frames);
        $('hint').hidden = true;
        $('ended-text').textContent = code === 0 ? 'The run has ended.' : 'The run has failed.';
        $('ended').hidden = false;
        $('again').focus();
        setStatus(code === 0 ? 'Ended' : 'Failed (exit code ' + code + ')');
        document.body.dataset.state = 'ended';
        document.body.dataset.exit = String(code);
      },
    };
    current = module;
    document.body.dataset.state = 'running';
    delete document.body.dataset.exit;
    $('demo').hidden = !zone;
    setStatus(zone ? 'Running ' + (zone.zone || 'your files (no zone file among them)')
                   : 'Running the demo');
    createKorvane(module).catch((error) => {
      if (run !== runs) return;
      appendLine($('messages'), String(error));
      setStatus('Failed');
      document.body.dataset.state = 'ended';
    });
    $('screen').focus();
  }

  async function takeFiles(fileList) {
    const files = [];
    for (const file of fileList) {
      files.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
    }
    if (!files.length) return;
    userZone = {files: files, zone: pickZone(files)};
    zoneFetched = true;
    start();
  }

  $('again').addEventListener('click', () => start());
  $('demo').addEventListener('click', () => {
    userZone = null;
    zoneFetched = true;
    start();
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('zonefiles').addEventListener('change', (event) => {
    const list = Array.from(event.target.files);
    event.target.value = '';  // the same files picked again start again
    takeFiles(list);
  });
  const frame = $('frame');
  frame.addEventListener('dragover', (event) => {
    event.preventDefault();
    frame.classList.add('drop');
  });
  frame.addEventListener('dragleave', () => frame.classList.remove('drop'));
  frame.addEventListener('drop', (event) => {
    event.preventDefault();
    frame.classList.remove('drop');
    takeFiles(event.dataTransfer.files);
  });
  start();
})();

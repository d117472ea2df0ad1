// The page around the engine: starts a run (a new instance of the module each time),
// passes the URL's options on as the command line, takes a zone of the user's own from
// the file picker or a drop, and shows what the run prints, the checksums of its shots
// and, when asked, the recording of its input.
//
// URL parameters: script=URL (an input script, as --script), crc=1 (a line "FILE CRC" in
// #shots for each shot, and "done N" when the run ends), fps=N, frames=N, record=1 (the
// run's input as a script in #record when it ends), zone=NAME and start=X,Y[,ANGLE]
// (as --zone and --start).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  let current = null;  // the module object of the running instance
  let runs = 0;
  let userFiles = null;  // [{name, bytes}] of the user's zone, or null for the demo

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

  function zoneFileName(files) {
    const zones = files.filter((f) => /\.zon$/i.test(f.name));
    return zones.length ? zones[0].name : null;
  }

  // Writes the run's files into its file system and picks its directory.
  function prepare(FS, scriptText, files) {
    FS.mkdir('/run');
    if (scriptText !== null) FS.writeFile('/run/script.txt', scriptText);
    try { FS.mkdir('/demo'); } catch (e) { /* the package made it */ }
    if (!files) {
      FS.chdir('/demo');
      return;
    }
    FS.mkdir('/user');
    const names = new Set();
    for (const f of files) {
      FS.writeFile('/user/' + f.name, f.bytes);
      names.add(f.name.toUpperCase());
    }
    // What the user leaves out comes from the demo.
    if (!names.has('MATH.TBL')) FS.symlink('/demo/MATH.TBL', '/user/MATH.TBL');
    const zone = zoneFileName(files);
    if (zone && zone.toUpperCase() !== 'KORVANE.ZON')
      FS.writeFile('/user/KORVANE.ZON', files.find((f) => f.name === zone).bytes);
    FS.chdir('/user');
  }

  async function start() {
    stop();
    const run = ++runs;
    for (const id of ['console', 'messages', 'shots', 'record']) $(id).textContent = '';
    $('ended').hidden = true;
    $('hint').hidden = true;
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
        return;
      }
      if (run !== runs) return;
      args.push('--script', '/run/script.txt');
    }
    for (const name of ['fps', 'frames', 'zone', 'start']) {
      if (params.get(name)) args.push('--' + name, params.get(name));
    }
    if (params.get('record') === '1') args.push('--record', '/run/record.txt');

    const files = userFiles;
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
      preRun: [(m) => prepare(m.FS, scriptText, files)],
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
        setStatus(code === 0 ? 'Ended' : 'Failed (exit code ' + code + ')');
        document.body.dataset.state = 'ended';
      },
    };
    current = module;
    document.body.dataset.state = 'running';
    setStatus(files ? 'Running ' + (zoneFileName(files) || 'your files') : 'Running the demo');
    createKorvane(module).catch((error) => {
      if (run !== runs) return;
      appendLine($('messages'), String(error));
      setStatus('Failed');
      document.body.dataset.state = 'ended';
    });
  }

  async function takeFiles(fileList) {
    const files = [];
    for (const file of fileList) {
      files.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
    }
    if (!files.length) return;
    userFiles = files;
    start();
  }

  $('again').addEventListener('click', () => start());
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('zonefiles').addEventListener('change', (event) => takeFiles(event.target.files));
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

#!/usr/bin/env python3
"""The page in a real browser: headless Chromium, driven through the DevTools protocol,
against the native engine run headless on the same input.

    web_test.py CHECK --www DIR --korvane FILE --demo DIR --corpus DIR --zones DIR --work DIR

CHECK is one of:
  pictures  every walk of the frame corpus played in the page (?script=...&crc=1): the
            CRC of each shot and the frame count equal the native run's and the corpus's
  keys      key events by physical key code reach the engine as the right scan codes (the
            run's recording says what its keyboard handler saw); the mouse steers with the
            pointer locked to the canvas
  zones     a zone from the file picker, dropped on the screen and from ?zone=URL loads and
            renders as natively; a damaged zone shows the engine's message in the page
  page      Chromium's own screenshot shows the demo's picture; F12 downloads the same
            picture as a PNG; Escape ends the run and the page starts it again; the page
            stays small

Exit code 77 (skipped) when Chromium or the page (Emscripten) is missing."""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import pngfile  # noqa: E402

SKIP = 77
TIMEOUT = 90


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def fresh_directory(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def copy_zone(source, target, rename=None, lower_textures=False):
    """The files of a zone directory in target: rename gives the zone file another name,
    lower_textures writes every other name in lower case."""
    fresh_directory(target)
    for name in sorted(os.listdir(source)):
        if name == "MATH.TBL":
            continue
        out = name
        if name == "KORVANE.ZON" and rename:
            out = rename
        elif name != "KORVANE.ZON" and lower_textures:
            out = name.lower()
        shutil.copyfile(os.path.join(source, name), os.path.join(target, out))
    return target


# ---- the native side --------------------------------------------------------------------

def native_run(korvane, zone_dir, work, script_text, args=()):
    """Runs korvane headless on a copy of zone_dir with the script; returns the stdout, the
    exit code and {shot file: CRC of its indices}."""
    run_dir = fresh_directory(work)
    for name in os.listdir(zone_dir):
        os.symlink(os.path.abspath(os.path.join(zone_dir, name)), os.path.join(run_dir, name))
    command = [korvane, "--headless"] + list(args)
    if script_text is not None:
        with open(os.path.join(run_dir, "script.txt"), "w") as f:
            f.write(script_text)
        command += ["--script", "script.txt"]
    done = subprocess.run(command, cwd=run_dir, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=TIMEOUT)
    shots = {}
    for name in os.listdir(run_dir):
        if name.endswith(".png") and not os.path.islink(os.path.join(run_dir, name)):
            shots[name] = pngfile.index_crc(os.path.join(run_dir, name))
    return done.stdout, done.returncode, shots


def frames_drawn(stdout):
    found = re.search(r"Total frames: (\d+)", stdout)
    return int(found.group(1)) if found else None


# ---- the page's side --------------------------------------------------------------------

def text_of(page, element_id):
    return page.evaluate("document.getElementById(%r).textContent" % element_id)


def open_page(page, server, query):
    """Loads the page with the query and waits for its run to begin: in the new document
    (the one before it is marked, so that it is not taken for the new one even at the
    same address)."""
    url = server.url("index.html" + ("?" + query if query else ""))
    page.evaluate("window.korvaneLeft = true")
    page.navigate(url)
    page.wait_for("window.korvaneLeft === undefined && location.href === %r && "
                  "document.body !== null && document.body.dataset.state !== undefined" % url,
                  TIMEOUT, "the page " + url)


def wait_ended(page, what):
    page.wait_for("document.body.dataset.state === 'ended'", TIMEOUT, what + " to end")


def page_shots(page):
    """{file: CRC} and the frame count of the "done N" line of #shots."""
    shots, done = {}, None
    for line in text_of(page, "shots").splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "done":
            done = int(words[1])
        elif len(words) == 2:
            shots[words[0]] = words[1]
    return shots, done


def wait_prompt(page):
    page.wait_for("document.getElementById('console').textContent.includes('memory available')",
                  TIMEOUT, "the start prompt")


def press(page, code, key=None, modifiers=0):
    key = key if key is not None else code
    page.key(code, key, True, modifiers)
    page.key(code, key, False, modifiers)


# ---- the checks -------------------------------------------------------------------------

def walks(corpus):
    """(name, zone, script text, smooth, frame CRCs by picture: "PASS" or "PASS.K", the
    screen's options as korvane's arguments) of every walk of the corpus."""
    found = []
    for name in sorted(os.listdir(corpus)):
        if not name.endswith(".walk"):
            continue
        with open(os.path.join(corpus, name)) as f:
            text = f.read()
        zone = re.search(r"^# zone: *(\S+)", text, re.M).group(1)
        options = re.search(r"^# options: *(.*)$", text, re.M)
        options = options.group(1).split() if options else []
        smooth = 1
        screen = []
        check(len(options) % 2 == 0, name + ": options go in pairs: " + " ".join(options))
        for option, value in zip(options[::2], options[1::2]):
            check(option in ("--smooth", "--hires", "--wide"), name + ": the page plays walks "
                  "with --smooth, --hires and --wide, not with " + option)
            if option == "--smooth":
                smooth = int(value)
            else:
                screen += [option, value]
        crcs = {}
        with open(os.path.join(corpus, name[:-5] + ".crc")) as f:
            for line in f:
                words = line.split()
                if words[0] != "exit":
                    crcs[words[0]] = words[1].upper()
        found.append((name[:-5], zone, text, smooth, crcs, screen))
    return found


def with_shots(text, name, step):
    """The script with a shot every step passes up to its last event, and at that one."""
    passes = [int(line.split()[0]) for line in text.splitlines()
              if line.split() and line.split()[0].isdigit()]
    last = max(passes)
    chosen = sorted(set(range(step, last + 1, step)) | {last})
    lines = ["%d shot %s-%04d.png" % (p, name, p) for p in chosen]
    return text.rstrip("\n") + "\n" + "\n".join(lines) + "\n", chosen


def check_pictures(args, page, server):
    for name, zone, text, smooth, crcs, screen in walks(args.corpus):
        script, passes = with_shots(text, name, 23)
        with open(os.path.join(args.work, name + ".txt"), "w") as f:
            f.write(script)
        pictures = ["%d" % p for p in passes]
        native_args, query = list(screen), "script=t/work/%s.txt&crc=1&fps=0" % name
        for option, value in zip(screen[::2], screen[1::2]):
            query += "&%s=%s" % (option[2:], value)
        if smooth > 1:
            # The pictures between frames too, by --shot N.K.
            native_args += ["--smooth", str(smooth)]
            query += "&smooth=%d" % smooth
            for p in passes[::3]:
                for k in range(1, smooth):
                    picture = "%d.%d" % (p, k)
                    native_args += ["--shot", "%s:%s-%s.png" % (picture, name, picture)]
                    query += "&shot=%s:%s-%s.png" % (picture, name, picture)
                    pictures.append(picture)
        zone_dir = args.demo if zone == "demo" else os.path.join(args.zones, zone)
        stdout, code, native = native_run(args.korvane, zone_dir,
                                          os.path.join(args.work, "native-" + name), script,
                                          native_args)
        check(code == 0, "%s: the native run ended with %d:\n%s" % (name, code, stdout))
        if zone != "demo":
            query += "&zone=t/zones/%s/KORVANE.ZON" % zone
        open_page(page, server, query)
        wait_ended(page, name + " in the page")
        shots, done = page_shots(page)
        check(text_of(page, "messages") == "", name + ": the page says " + text_of(page, "messages"))
        check(done == frames_drawn(stdout), "%s: %s frames in the page, %s natively "
              "(exit %s, state %s; the page's console:\n%s\nshots:\n%s)"
              % (name, done, frames_drawn(stdout),
                 page.evaluate("document.body.dataset.exit"),
                 page.evaluate("document.body.dataset.state"),
                 text_of(page, "console"), text_of(page, "shots")))
        check(sorted(shots) == sorted(native), "%s: shots %s in the page, %s natively"
              % (name, sorted(shots), sorted(native)))
        for picture in pictures:
            file = "%s-%s.png" % (name, picture if "." in picture else "%04d" % int(picture))
            check(shots[file] == native[file], "%s: picture %s is %s in the page, %s natively"
                  % (name, picture, shots[file], native[file]))
            check(shots[file] == crcs[picture], "%s: picture %s is %s in the page, %s in the "
                  "corpus" % (name, picture, shots[file], crcs[picture]))
        print("pictures: %s: %d shots and %d frames as natively" % (name, len(pictures), done))

    # The paced path (frames shown at animation frames) draws the same pictures.
    name, zone, text, smooth, crcs, screen = [w for w in walks(args.corpus)
                                              if w[1] == "demo" and w[3] == 1 and not w[5]][0]
    short = "\n".join(line for line in text.splitlines()
                      if not line.split() or not line.split()[0].isdigit()
                      or int(line.split()[0]) < 30)
    script = short + "\n20 shot paced-20.png\n30 quit\n"
    with open(os.path.join(args.work, "paced.txt"), "w") as f:
        f.write(script)
    open_page(page, server, "script=t/work/paced.txt&crc=1&fps=60")
    wait_ended(page, "the paced run")
    shots, done = page_shots(page)
    check(done == 30 and shots.get("paced-20.png") == crcs["20"],
          "paced at 60 frames a second: %s, %s frames; the corpus has %s"
          % (shots, done, crcs["20"]))
    print("pictures: paced by animation frames, the same picture")


# KeyboardEvent.code of a key, the key it types on the keyboard used (the layout does not
# count), and the name the engine's recording gives the code its handler saw.
KEY_TABLE = [
    ("ArrowUp", "ArrowUp", "Up"),
    ("ArrowDown", "ArrowDown", "Down"),
    ("ArrowLeft", "ArrowLeft", "Left"),
    ("ArrowRight", "ArrowRight", "Right"),
    ("AltLeft", "Alt", "LAlt"),
    ("AltRight", "AltGraph", "RAlt"),
    ("Tab", "Tab", "Tab"),
    ("KeyW", "w", "W"),
    ("KeyX", "x", "X"),
    ("KeyA", "a", "A"),
    ("KeyD", "d", "D"),
    ("KeyS", "s", "S"),
    ("KeyQ", "a", "Q"),  # a French keyboard's A is where the US Q is
    ("KeyZ", "w", "Z"),
    ("Semicolon", "m", "27"),
    ("Digit1", "&", "1"),
    ("Digit0", "0", "0"),
    ("Minus", "-", "0C"),
    ("Space", " ", "Space"),
    ("Enter", "Enter", "Enter"),
    ("Backspace", "Backspace", "0E"),
    ("ShiftLeft", "Shift", "2A"),
    ("ShiftRight", "Shift", "36"),
    ("ControlLeft", "Control", "1D"),
    ("ControlRight", "Control", "9D"),
    ("NumpadMultiply", "*", "KpStar"),
    ("NumpadDivide", "/", "KpSlash"),
    ("NumpadSubtract", "-", "4A"),
    ("NumpadAdd", "+", "4E"),
    ("Numpad8", "8", "48"),
    ("Numpad4", "4", "4B"),
    ("Numpad6", "6", "4D"),
    ("Numpad2", "2", "50"),
    ("Numpad5", "5", "4C"),
    ("NumpadEnter", "Enter", "9C"),
    ("Home", "Home", "C7"),
    ("PageUp", "PageUp", "C9"),
    ("Delete", "Delete", "D3"),
    ("Insert", "Insert", "D2"),
    ("F1", "F1", "3B"),
    ("F10", "F10", "44"),
    ("F11", "F11", "57"),
    ("Backquote", "`", "29"),
    ("IntlBackslash", "<", "56"),
]


def recorded_events(record):
    """The (down|up, key) events of a recording, in order, and its mouse lines."""
    keys, mouse = [], []
    for line in record.splitlines():
        words = line.split()
        if len(words) == 3 and words[1] in ("down", "up"):
            keys.append((words[1], words[2]))
        elif len(words) >= 4 and words[1] == "mouse":
            mouse.append(tuple(int(w) for w in words[2:]))
    return keys, mouse


def check_keys(args, page, server):
    open_page(page, server, "record=1")
    wait_prompt(page)
    press(page, "Space", " ")
    page.wait_for("document.getElementById('screen').dataset.screen === '320x200'", TIMEOUT,
                  "the render loop")
    expected = []
    for code, key, name in KEY_TABLE:
        press(page, code, key)
        expected += [("down", name), ("up", name)]
    # Keys the PC keyboard does not have reach nothing; Alt+Enter and F12 are the page's.
    press(page, "Lang1", "HangulMode")
    press(page, "F12", "F12")
    page.key("AltLeft", "Alt", True, 1)
    press(page, "Enter", "Enter", 1)
    page.key("AltLeft", "Alt", False)
    expected += [("down", "LAlt"), ("up", "LAlt")]
    page.wait_for("document.fullscreenElement !== null", TIMEOUT, "Alt+Enter's full screen")
    page.key("AltLeft", "Alt", True, 1)
    press(page, "Enter", "Enter", 1)
    page.key("AltLeft", "Alt", False)
    expected += [("down", "LAlt"), ("up", "LAlt")]
    page.wait_for("document.fullscreenElement === null", TIMEOUT, "full screen to end")

    press(page, "Escape", "Escape")
    wait_ended(page, "the keyed run")
    record = text_of(page, "record")
    keys, mouse = recorded_events(record)
    while keys and keys[-1][1] == "Escape":
        keys.pop()
    if keys and keys[0] == ("up", "Space"):
        keys.pop(0)  # the prompt's key, let go before or after the loop began
    check(keys == expected, "the keys the engine saw differ:\n" + "\n".join(
        "  %-12s %-12s %s" % (a, b, "" if a == b else "<--")
        for a, b in zip(expected + [None] * (len(keys) - len(expected)),
                        keys + [None] * (len(expected) - len(keys)))))
    print("keys: %d keys by code as their scan codes" % len(KEY_TABLE))

    # Mouse steering, on from the start: the canvas asks for a click, the click locks the
    # pointer, and the motion and the buttons then reach the engine, until M (from the
    # script, as the engine sees M in every frame it is held) lets the pointer go.
    script = "prompt Space\n300 down M\n301 up M\n310 quit\n"
    with open(os.path.join(args.work, "steer.txt"), "w") as f:
        f.write(script)
    open_page(page, server, "record=1&fps=30&script=t/work/steer.txt")
    page.wait_for("!document.getElementById('hint').hidden", TIMEOUT, "the steering hint")
    left, top, width, height = page.rect("screen")
    x, y = left + width / 2, top + height / 2
    page.mouse("mouseMoved", x + 40, y)  # before the lock: moves nothing
    page.mouse("mouseMoved", x, y)
    page.mouse("mousePressed", x, y, "left")  # this click takes the pointer
    page.mouse("mouseReleased", x, y, "left")
    page.wait_for("document.pointerLockElement !== null && "
                  "document.pointerLockElement.id === 'screen'", TIMEOUT, "the pointer lock")
    page.wait_for("document.getElementById('hint').hidden", TIMEOUT, "the hint to go")
    moved = [(12, 0), (12, -3), (-5, 7), (30, 0)]
    for dx, dy in moved:
        x, y = x + dx, y + dy
        page.mouse("mouseMoved", x, y)
        time.sleep(0.05)
    page.mouse("mousePressed", x, y, "left")
    time.sleep(0.2)
    page.mouse("mouseReleased", x, y, "left")
    check(page.evaluate("document.body.dataset.state") == "running",
          "the steering run ended before the mouse was used")
    page.wait_for("document.pointerLockElement === null", TIMEOUT, "the pointer to be let go")
    wait_ended(page, "the steering run")
    record = text_of(page, "record")
    _, mouse = recorded_events(record)
    total = (sum(m[0] for m in mouse), sum(m[1] for m in mouse))
    check(total == (sum(d[0] for d in moved), sum(d[1] for d in moved)),
          "the mouse moved %s, the engine saw %s:\n%s" % (moved, total, record))
    buttons = [m[2] for m in mouse]
    check(1 in buttons and buttons[-1] == 0,
          "the left button while steering was not seen as pressed and released:\n" + record)
    print("keys: mouse steering with the pointer locked to the canvas")


def check_zones(args, page, server):
    scene = os.path.join(args.zones, "scene")
    walk = [w for w in walks(args.corpus) if w[1] == "scene" and w[3] == 1 and not w[5]][0]
    script, passes = with_shots(walk[2], "zone", 41)
    with open(os.path.join(args.work, "zone.txt"), "w") as f:
        f.write(script)

    # A zone of the user's own, under another name, its textures in lower case.
    picked = copy_zone(scene, os.path.join(args.work, "picked"), "SCENE.ZON", True)
    stdout, code, native = native_run(args.korvane, picked, os.path.join(args.work, "native-zone"),
                                      script, ["--zone", "SCENE.ZON"])
    check(code == 0, "the native run of the picked zone failed:\n" + stdout)
    open_page(page, server, "script=t/work/zone.txt&crc=1&fps=0")
    wait_ended(page, "the demo's run")
    page.set_files("zonefiles", [os.path.join(picked, n) for n in sorted(os.listdir(picked))])
    page.wait_for("document.getElementById('console').textContent.includes('SCENE.ZON')",
                  TIMEOUT, "the picked zone's run")
    wait_ended(page, "the picked zone's run")
    shots, done = page_shots(page)
    check(shots == native and done == frames_drawn(stdout),
          "the picked zone: %s, %s frames in the page; %s, %s natively"
          % (shots, done, native, frames_drawn(stdout)))
    check(not page.evaluate("document.getElementById('demo').hidden"),
          "no way back to the demo from a zone of one's own")
    print("zones: a zone from the file picker renders as natively (%d shots)" % len(shots))

    # The same files dropped onto the screen.
    page.click("demo")
    page.wait_for("document.getElementById('console').textContent.includes('KORVANE.ZON')",
                  TIMEOUT, "the demo again")
    wait_ended(page, "the demo's run")
    page.drop_files("screen", [os.path.join(picked, n) for n in sorted(os.listdir(picked))])
    page.wait_for("document.getElementById('console').textContent.includes('SCENE.ZON')",
                  TIMEOUT, "the dropped zone's run")
    wait_ended(page, "the dropped zone's run")
    shots, done = page_shots(page)
    check(shots == native and done == frames_drawn(stdout),
          "the dropped zone: %s, %s frames in the page; %s, %s natively"
          % (shots, done, native, frames_drawn(stdout)))
    print("zones: the same files dropped onto the screen, the same pictures")

    # The same zone from the URL, its files fetched from beside it; the page's own data
    # (which gives the zone its MATH.TBL) comes a second after the engine's code, as it
    # may from a slow server.
    server.hold("korvane.data", "korvane.wasm", 1.0)
    open_page(page, server, "script=t/work/zone.txt&crc=1&fps=0&zone=t/work/picked/SCENE.ZON")
    wait_ended(page, "the zone from the URL")
    server.hold("korvane.data", None, 0)
    shots, done = page_shots(page)
    check(shots == native and done == frames_drawn(stdout),
          "?zone=: %s, %s frames in the page; %s, %s natively:\n%s"
          % (shots, done, native, frames_drawn(stdout), text_of(page, "console")))
    print("zones: a zone from ?zone=URL renders as natively")

    # A damaged zone: the engine's own message, on the page's screen too.
    damaged = copy_zone(scene, os.path.join(args.work, "damaged"))
    shutil.copyfile(os.path.join(scene, "MATH.TBL"), os.path.join(damaged, "MATH.TBL"))
    with open(os.path.join(scene, "KORVANE.ZON"), "rb") as f:
        data = f.read()
    with open(os.path.join(damaged, "KORVANE.ZON"), "wb") as f:
        f.write(data[: len(data) // 2])
    stdout, code, _ = native_run(args.korvane, damaged, os.path.join(args.work, "native-damaged"),
                                 None, ["--frames", "5"])
    check(code == 1, "the damaged zone loaded natively:\n" + stdout)
    message = [line.strip() for line in stdout.splitlines() if line.strip()][-1]
    open_page(page, server, "")
    wait_prompt(page)
    page.set_files("zonefiles", [os.path.join(damaged, "KORVANE.ZON")])
    wait_ended(page, "the damaged zone's run")
    console = text_of(page, "console")
    check(message in console, "the page does not show %r:\n%s" % (message, console))
    check(page.evaluate("document.body.dataset.exit") == "1", "the damaged zone's run did not fail")
    lit = page.evaluate("""(() => {
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) n++;
        return [c.dataset.screen, n];
    })()""")
    check(lit[0] == "640x400" and lit[1] > 500,
          "the page's screen does not show the text screen with the message: %s" % lit)
    print("zones: a damaged zone shows %r" % message)


def check_page(args, page, server):
    # A still view of the demo (the player stands; nothing moves in sight).
    start = "4144,4256,90"
    script = "prompt Space\n40 shot still.png\n100000 quit\n"
    with open(os.path.join(args.work, "still.txt"), "w") as f:
        f.write(script)
    native_dir = os.path.join(args.work, "native-still")
    _, code, native = native_run(args.korvane, args.demo, native_dir, script,
                                 ["--start", start, "--frames", "41"])
    check(code == 0 and "still.png" in native, "the native still view failed")
    with open(os.path.join(native_dir, "still.png"), "rb") as f:
        width, height, _, rows, palette = pngfile.read(f.read())

    downloads = fresh_directory(os.path.join(args.work, "downloads"))
    page.call("Browser.setDownloadBehavior", session=None, behavior="allow",
              downloadPath=downloads)
    open_page(page, server, "script=t/work/still.txt&crc=1&start=" + start)
    page.wait_for("document.getElementById('shots').textContent.includes('still.png')", TIMEOUT,
                  "the still view")
    shots, _ = page_shots(page)
    check(shots["still.png"] == native["still.png"], "the still view differs from the native one")

    # Chromium's picture of the page: at the middle of every screen pixel, its colour;
    # where the hint to click lies over the canvas, the hint.
    left, top, w, h = page.rect("screen")
    hint = page.rect("hint")
    check(hint[2] > 0, "no hint to click for mouse steering over the canvas")
    shot_width, _, channels, shot_rows, _ = pngfile.read(page.screenshot())
    wrong = covered = 0
    for y in range(height):
        sy = top + (y + 0.5) * h / height
        row = shot_rows[int(sy)]
        for x in range(width):
            sx = left + (x + 0.5) * w / width
            # (the hint's box, and the pixel its soft edge reaches beyond it)
            if hint[0] - 1 <= sx < hint[0] + hint[2] + 1 and \
                    hint[1] - 1 <= sy < hint[1] + hint[3] + 1:
                covered += 1
                continue
            index = rows[y][x]
            if tuple(row[int(sx) * channels:int(sx) * channels + 3]) != \
                    tuple(palette[index * 3:index * 3 + 3]):
                wrong += 1
    check(wrong == 0, "%d of the %d screen pixels differ in Chromium's screenshot"
          % (wrong, width * height - covered))
    check(covered < width * height // 20, "the hint covers %d screen pixels" % covered)
    print("page: Chromium's screenshot shows the demo's picture, pixel for pixel (%d under "
          "the hint)" % covered)

    # F12: the same picture, downloaded.
    press(page, "F12", "F12")
    target = os.path.join(downloads, "SHOT0001.PNG")
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(target) and time.monotonic() < deadline:
        time.sleep(0.1)
    check(os.path.exists(target), "F12 downloaded nothing: %s" % os.listdir(downloads))
    time.sleep(0.5)
    check(pngfile.index_crc(target) == native["still.png"], "F12's PNG is not the picture shown")
    print("page: F12 downloads the picture as SHOT0001.PNG")

    # Escape ends the run; the page offers to start again, and does.
    press(page, "Escape", "Escape")
    wait_ended(page, "the run after Escape")
    check(not page.evaluate("document.getElementById('ended').hidden"), "no offer to start again")
    check("See you later" in text_of(page, "console"), "the run did not end as after Escape")
    page.click("again")
    page.wait_for("document.body.dataset.state === 'running' && "
                  "document.getElementById('shots').textContent.includes('still.png')", TIMEOUT,
                  "the run started again")
    print("page: Escape ends the run, and it starts again")

    # What a visitor loads, compressed as a server sends it.
    total = 0
    for name in os.listdir(args.www):
        with open(os.path.join(args.www, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    check(total < 2 * 1024 * 1024, "the page with the demo is %d bytes compressed" % total)
    print("page: %d bytes compressed" % total)


CHECKS = {"pictures": check_pictures, "keys": check_keys, "zones": check_zones,
          "page": check_page}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    for name in ("www", "korvane", "demo", "corpus", "zones", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    chromium = browser.find_chromium()
    if chromium is None:
        print("web: skipped: Chromium is not installed (Debian package chromium; "
              "make deps installs it)")
        return SKIP
    if not os.path.exists(os.path.join(args.www, "korvane.wasm")):
        if shutil.which("em++") is None:
            print("web: skipped: Emscripten is not installed (Debian package emscripten; "
                  "make deps installs it), so there is no page")
            return SKIP
        print("web: no page in %s (the test web_build builds it)" % args.www)
        return 1
    args.work = fresh_directory(os.path.abspath(args.work))
    server = browser.Server(args.www, {"t/zones": args.zones, "t/work": args.work})
    page = browser.Browser(chromium)
    try:
        CHECKS[args.check](args, page, server)
    except (Failure, browser.BrowserError) as error:
        print("web %s: %s" % (args.check, error))
        for event in page.events:
            if event.get("method") == "Runtime.exceptionThrown":
                print("  page exception:", event["params"]["exceptionDetails"].get("exception", {})
                      .get("description"))
        return 1
    finally:
        page.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

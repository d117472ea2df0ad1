#!/usr/bin/env python3
"""The page's figures in headless Chromium (software rendering), beside the native engine's:

    web_bench.py WWW KORVANE DEMO_DIR WALK

- what a visitor loads, compressed as a server sends it;
- page load: from asking for the page on 127.0.0.1 to the engine's start prompt on its
  screen (the package fetched, the module compiled, the zone loaded), median of five;
- frame time: the walk played as fast as it goes (?fps=0&bench=1), against the same walk
  native and headless;
- paced: the walk's first 300 frames at the display's rate (?fps=60), the rate kept."""

import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import browser  # noqa: E402

BENCH = re.compile(r"Bench: (\d+) frames in ([0-9.]+) s")
PACED = re.compile(r"\(([0-9.]+) s of sleep for the frame rate left out\)")


def bench_line(text, where):
    found = BENCH.search(text)
    if not found:
        sys.exit("web_bench: no Bench line from " + where + ":\n" + text)
    return int(found.group(1)), float(found.group(2))


def page_run(page, server, query):
    page.navigate(server.url("index.html?" + query))
    page.wait_for("document.body && document.body.dataset.state === 'ended'", 300, "the run")
    return page.evaluate("document.getElementById('console').textContent")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    www, korvane, demo, walk = sys.argv[1:]
    chromium = browser.find_chromium()
    if chromium is None or not os.path.exists(os.path.join(www, "korvane.wasm")):
        print("web_bench: skipped (no Chromium, or no page: make web)")
        return 0

    total = 0
    for name in sorted(os.listdir(www)):
        with open(os.path.join(www, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    print("page: %d files, %.0f KB compressed" % (len(os.listdir(www)), total / 1024))

    work = tempfile.TemporaryDirectory(prefix="web-bench-")
    with open(walk) as f:
        text = f.read()
    with open(os.path.join(work.name, "walk.txt"), "w") as f:
        f.write(text)
    # The walk's first 300 frames, for the paced run.
    lines = [line for line in text.splitlines(True)
             if not line.split() or not line.split()[0].isdigit() or int(line.split()[0]) < 300]
    with open(os.path.join(work.name, "paced.txt"), "w") as f:
        f.writelines(lines + ["300 quit\n"])
    server = browser.Server(www, {"t/walk": work.name})
    page = browser.Browser(chromium)
    try:
        loads = []
        for _ in range(5):
            page.navigate("about:blank")
            page.call("Network.enable")
            page.call("Network.setCacheDisabled", cacheDisabled=True)
            began = time.monotonic()
            page.navigate(server.url("index.html"))
            page.wait_for("document.body && document.getElementById('console').textContent"
                          ".includes('memory available')", 60, "the prompt")
            loads.append(time.monotonic() - began)
        print("page load to the prompt: %.0f ms (median of 5, cache off, 127.0.0.1)"
              % (statistics.median(loads) * 1000))

        frames, seconds = bench_line(
            page_run(page, server, "script=t/walk/walk.txt&fps=0&bench=1"), "the page")
        native = subprocess.run([os.path.abspath(korvane), "--headless", "--script", os.path.abspath(walk),
                                 "--bench"], cwd=demo, capture_output=True, text=True)
        native_frames, native_seconds = bench_line(native.stdout, "the native run")
        browser_ms = seconds * 1000 / frames
        native_ms = native_seconds * 1000 / native_frames
        print("frame time: %.3f ms in the browser, %.3f ms native (%.1f x), %d frames"
              % (browser_ms, native_ms, browser_ms / native_ms, frames))

        frames, seconds = bench_line(
            page_run(page, server, "script=t/walk/paced.txt&fps=60&bench=1"), "the page")
        paced = PACED.search(page.evaluate("document.getElementById('console').textContent"))
        slept = float(paced.group(1)) if paced else 0.0
        print("paced at 60 frames a second: %d frames in %.2f s, %.1f frames/s (%.2f s of it "
              "drawing)" % (frames, seconds + slept, frames / (seconds + slept), seconds))

        # As a visitor walks the demo: smooth motion at the display's rate, for 5 s.
        page.navigate(server.url("index.html?bench=1"))
        page.wait_for("document.body && document.getElementById('console').textContent"
                      ".includes('memory available')", 60, "the prompt")
        page.key("Space", " ", True)
        page.key("Space", " ", False)
        page.wait_for("document.getElementById('screen').dataset.screen === '320x200'", 60,
                      "the walk")
        page.key("ArrowLeft", "ArrowLeft", True)
        time.sleep(5)
        page.key("ArrowLeft", "ArrowLeft", False)
        page.key("Escape", "Escape", True)
        page.key("Escape", "Escape", False)
        page.wait_for("document.body.dataset.state === 'ended'", 60, "the end")
        text = page.evaluate("document.getElementById('console').textContent")
        frames, seconds = bench_line(text, "the page")
        paced = PACED.search(text)
        slept = float(paced.group(1)) if paced else 0.0
        print("the demo as a visitor walks it (turning, smooth motion at the display's rate): "
              "%d steps in %.2f s, %.1f steps/s, drawing %.1f %% of the time"
              % (frames, seconds + slept, frames / (seconds + slept),
                 100 * seconds / (seconds + slept)))
    finally:
        page.close()
        server.close()
        work.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())

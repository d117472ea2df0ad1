# The two commands of the project: `make demo` and `make test`.
# Both first make sure the Debian packages the build needs are present.

PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev \
            libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick openbox x11-utils clang \
            emscripten node-acorn chromium python3 clang-format-14 dpkg-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build build-asan demo web serve bench-web test test-asan corpus bench bench-window fuzz fuzz-build \
        format format-check install package clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: $$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing </dev/null || exit 1; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y $$missing"; \
	    exit 1; \
	  fi; \
	fi

build: deps
	@[ -f build/build.ninja ] || cmake --preset release $(CMAKE_ARGS)
	cmake --build build -j $(JOBS)

build-asan: deps
	@[ -f build-asan/build.ninja ] || cmake --preset asan $(CMAKE_ARGS)
	cmake --build build-asan -j $(JOBS)

# The demo runs in build/demo, which holds only what the engine reads: the zone, its
# textures, the palette and the math table. ARGS go to korvane (ARGS=--headless ...).
demo: build
	cmake --build build --target demo-data -j $(JOBS)
	cd build/demo && ../bin/korvane $(ARGS)

# The page: the engine built with Emscripten in build-web/, with the demo's data from
# build/demo, into build-web/www/ (docs/web.md). `make serve` serves it on 127.0.0.1.
WEB_PORT ?= 8000
web: build
	cmake --build build --target demo-data -j $(JOBS)
	web/build.sh build build-web $(JOBS)
	@echo "The page is in build-web/www. Serve it with:"
	@echo "  python3 -m http.server -d build-web/www --bind 127.0.0.1 $(WEB_PORT)"
	@echo "and open http://127.0.0.1:$(WEB_PORT)/ (or: make serve)"

serve: web
	python3 -m http.server -d build-web/www --bind 127.0.0.1 $(WEB_PORT)

# The page's figures in headless Chromium beside the native engine's (docs/web.md).
bench-web: web
	python3 bench/web/web_bench.py build-web/www build/bin/korvane build/demo tests/corpus/demo_tour.walk

# The suite runs twice: as built for users, then under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), there without the window tests. Both halves
# run even when the first fails.
# No test reads the user's config files (~/.config/korvane): they get an empty directory.
TEST_CONFIG = XDG_CONFIG_HOME=$(CURDIR)/build/test-config
test: build build-asan
	@mkdir -p build/test-config; status=0; \
	(cd build && $(TEST_CONFIG) ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)) || status=1; \
	(cd build-asan && $(TEST_CONFIG) ctest --output-on-failure -j $(JOBS) -LE 'window|nosan' $(CTEST_ARGS)) || status=1; \
	exit $$status

test-asan: build-asan
	@mkdir -p build/test-config
	cd build-asan && $(TEST_CONFIG) ctest --output-on-failure -j $(JOBS) -LE nosan $(CTEST_ARGS)

# The frame corpus's checksums written again from the walks (docs/corpus.md): only on
# purpose, when frames are meant to change; the changed .crc files are then reviewed
# and committed with the reason.
corpus: build
	cmake --build build --target corpus

# The fuzz targets (clang, libFuzzer) in build-fuzz/, each run for FUZZ_SECONDS seconds;
# FUZZ_TARGETS picks some of them (docs/reliability.md).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The fuzz targets built and not run (CI builds them, so that none stops building unseen;
# their seeds are replayed by make test).
fuzz-build: deps
	@[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON -DKORVANE_BENCH=OFF $(CMAKE_ARGS)
	cmake --build build-fuzz --target fuzzers -j $(JOBS)

# The benchmarks: the renderer against its fill-rate baseline, whole-process start against an
# empty program's, int_sqrt on every input, KelGif against giflib (docs/engine.md, Speed),
# picbake's colour matching and flipreel's 32-frame build (docs/textures.md).
bench: build
	cmake --build build --target benchmarks -j $(JOBS)
	build/bin/render_bench
	build/bin/start_bench
	build/bin/sqrt_bench
	build/bin/hires_bench
	build/bin/gif_bench
	build/bin/texture_bench
	build/bin/flipreel_bench
	build/bin/reload_bench

# The window's processor time under Xvfb: smooth motion against --fps 60 (a minute or so).
bench-window: build
	bash bench/smooth/window_cpu.sh build/bin/korvane build/demo

# The programs, the demo, the docs, the manual pages and the desktop entry under PREFIX
# (bin/, share/korvane/, share/doc/korvane/, share/man/man1/, share/applications/);
# `make package` makes a .deb of the same in build/package/ (for /usr).
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix "$(PREFIX)"

package: build
	cd build && cpack --config CPackConfig.cmake
	@ls build/package/*.deb

# The tree follows .clang-format, as the pinned clang-format formats it; CI checks it.
CLANG_FORMAT := clang-format-14
format: deps
	git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) -i
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) --dry-run -Werror \
	  || { echo "make format-check: the files above differ from .clang-format (make format mends them)"; exit 1; }

clean:
	rm -rf build build-debug build-asan build-fuzz build-web

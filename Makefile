# Two entry points: `make run` builds and starts the calculator, `make test`
# builds and runs the whole test suite. Both first install what is missing.
# On a machine without make, ./run and ./test install it and do the same.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps clean screenshot sanitize fuzz soak install package web web-test

# Reliability: the whole suite under the sanitizers, the fuzz targets for a
# bounded time, and the soak. Each has a build directory of its own.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
SOAK_CLICKS ?= 1000000

# Quiet unless the build takes a while or fails (then its whole output).
run: deps
	@scripts/quiet-build $(BUILD) tabulon $(JOBS)
	@$(BUILD)/tabulon $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

# Regenerates the README's picture with the program's own screenshot command.
screenshot: build
	$(BUILD)/tabulon --script docs/readme-picture.script

sanitize: deps
	scripts/ci-sanitize.sh $(ASAN_BUILD) $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_FUZZ=ON -DTABULON_BENCH=OFF > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	scripts/ci-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# Memory is judged in the plain build (resident size) and sanitizer reports
# in the sanitizer build, with the same clicks.
soak: build
	cmake --build $(BUILD) -j $(JOBS) --target tabulon_soak
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON -DTABULON_BENCH=OFF > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tabulon_soak
	$(BUILD)/tabulon_soak --program calculator --clicks $(SOAK_CLICKS)
	$(BUILD)/tabulon_soak --program gallery --clicks $(SOAK_CLICKS)
	$(ASAN_BUILD)/tabulon_soak --program calculator --clicks $(SOAK_CLICKS)
	$(ASAN_BUILD)/tabulon_soak --program gallery --clicks $(SOAK_CLICKS)

# Installs the programs, their manual pages and the menu entry under PREFIX
# (below DESTDIR when given), as cmake --install does.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package $(BUILD)/tabulon_<version>_<architecture>.deb.
package: build
	@scripts/install-deps package
	cmake --build $(BUILD) --target package

# The browser page: $(WEB_BUILD)/tabulon.html and tabulon-gallery.html, each
# one self-contained file, built with Debian's emscripten (which needs
# Debian's Node modules when the system's node is another build).
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

web:
	@scripts/install-deps web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release > /dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target tabulon tabulon-gallery

# The pages in Debian's chromium through playwright-core and in firefox-esr
# through puppeteer-core (pinned in package-lock.json; no browser is
# downloaded), compared with the native build's screenshots.
web-test: web build
	@scripts/install-deps web-test
	PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund
	TABULON_WEB_BUILD=$(WEB_BUILD) TABULON_BUILD=$(BUILD) node --test tests/web/

clean:
	rm -rf $(BUILD) $(WEB_BUILD)

# Two entry points: `make run` builds and starts the calculator, `make test`
# builds and runs the whole test suite. Both first install what is missing:
# `make run` what building and running need, `make test` the test tools too.
# On a machine without make, ./run and ./test install it and do the same.
BUILD ?= build
JOBS ?= $(shell nproc)

# Reliability: the whole suite under the sanitizers, the fuzz targets for a
# bounded time, and the soak. Each has a build directory of its own.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
SOAK_CLICKS ?= 1000000
PREFIX ?= /usr/local
WEB_BUILD ?= build-web

# Every setting reaches the recipes as an environment variable, never as
# text pasted into a command line: a recipe says "$$BUILD", so that a value
# with blanks, quotes or a semicolon is one argument and runs nothing. A
# value given on make's command line or in the environment is taken as it
# stands, without make expanding what it holds either. ARGS is split at
# blanks (no quotes, no wildcards): an argument with a blank in it goes
# through ./run instead.
SETTINGS := BUILD JOBS ASAN_BUILD FUZZ_BUILD FUZZ_SECONDS SOAK_CLICKS PREFIX DESTDIR WEB_BUILD ARGS
define take_literally
ifneq ($$(filter command line environment,$$(origin $(1))),)
override $(1) := $$(value $(1))
endif
endef
$(foreach setting,$(SETTINGS),$(eval $(call take_literally,$(setting))))
export $(SETTINGS)

.PHONY: run test build deps test-deps clean screenshot sanitize fuzz soak install uninstall package web web-test web-bench

# Quiet unless the build takes a while or fails (then its whole output).
run: deps
	@scripts/quiet-build "$$BUILD" tabulon "$$JOBS"
	@set -f; exec "$$BUILD/tabulon" $$ARGS

# The tests, benchmarks and manual pages are required here: configuring
# fails when their tools are missing rather than leaving them out. The
# build's output goes to $(BUILD)/build.log and the passed tests' lines to
# $(BUILD)/ctest.log; a failure shows its whole output.
test: test-deps
	@scripts/quiet-build "$$BUILD" all "$$JOBS" -DTABULON_TESTS=ON
	@scripts/quiet-ctest "$$BUILD" "$$JOBS"

# What the machine has: the tests and benchmarks are configured when their
# packages are installed (./test installs them), else left out.
build: deps
	cmake -S . -B "$$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build "$$BUILD" -j "$$JOBS"

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps test

# Regenerates the README's picture with the program's own screenshot
# command; only the calculator is built for it.
screenshot: deps
	@scripts/quiet-build "$$BUILD" tabulon "$$JOBS"
	"$$BUILD/tabulon" --script docs/readme-picture.script

sanitize: test-deps
	scripts/ci-sanitize.sh "$$ASAN_BUILD" "$$JOBS"

fuzz: test-deps
	CC=clang CXX=clang++ cmake -S . -B "$$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_FUZZ=ON -DTABULON_TESTS=ON -DTABULON_BENCH=OFF > /dev/null
	cmake --build "$$FUZZ_BUILD" -j "$$JOBS" --target fuzzers
	scripts/ci-fuzz.sh "$$FUZZ_BUILD" "$$FUZZ_SECONDS" "$$JOBS"

# Memory is judged in the plain build (resident size) and sanitizer reports
# in the sanitizer build, with the same clicks.
soak: test-deps
	cmake -S . -B "$$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TESTS=ON
	cmake --build "$$BUILD" -j "$$JOBS" --target tabulon_soak
	cmake -S . -B "$$ASAN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON -DTABULON_TESTS=ON -DTABULON_BENCH=OFF > /dev/null
	cmake --build "$$ASAN_BUILD" -j "$$JOBS" --target tabulon_soak
	"$$BUILD/tabulon_soak" --program calculator --clicks "$$SOAK_CLICKS"
	"$$BUILD/tabulon_soak" --program gallery --clicks "$$SOAK_CLICKS"
	"$$ASAN_BUILD/tabulon_soak" --program calculator --clicks "$$SOAK_CLICKS"
	"$$ASAN_BUILD/tabulon_soak" --program gallery --clicks "$$SOAK_CLICKS"

# Installs the programs, their manual pages (where help2man is installed)
# and the menu entry under PREFIX (below DESTDIR when given), as cmake
# --install does. The list of what it installed, DESTDIR included, is kept
# as $(BUILD)/installed-files.txt for `make uninstall`: cmake's own list
# leaves DESTDIR out and is written again by every install from the build
# folder, the packaging test's too.
install: build
	cmake --install "$$BUILD" --prefix "$$PREFIX"
	@while IFS= read -r file || [ -n "$$file" ]; do printf '%s%s\n' "$$DESTDIR" "$$file"; done \
	  < "$$BUILD/install_manifest.txt" > "$$BUILD/installed-files.txt"

# Removes what the last `make install` from this build folder put in place,
# then the documents' folder when that is left empty.
uninstall:
	@test -f "$$BUILD/installed-files.txt" || { echo "$$BUILD/installed-files.txt is missing: nothing was installed from $$BUILD" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then echo "removing $$file"; rm -f -- "$$file" || exit; fi; \
	  case $$file in */share/doc/tabulon/*) rmdir -- "$${file%/*}" 2> /dev/null || true ;; esac; \
	done < "$$BUILD/installed-files.txt"
	@rm -f "$$BUILD/installed-files.txt"

# The Debian package $(BUILD)/tabulon_<version>_<architecture>.deb, with
# its manual pages.
package: deps
	@scripts/install-deps package
	cmake -S . -B "$$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_MAN_PAGES=ON
	cmake --build "$$BUILD" -j "$$JOBS"
	cmake --build "$$BUILD" --target package

# The browser page: $(WEB_BUILD)/tabulon.html and tabulon-gallery.html, each
# one self-contained file, built with Debian's emscripten (which needs
# Debian's Node modules when the system's node is another build), its script
# minified by the closure compiler from npm (pinned in package-lock.json,
# installed by npm ci with the browser drivers; no browser is downloaded).
# Beside them the web app's manifests, icons and service worker; the icons
# are cut from the native calculator's screenshot, built first.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
NPM_CI = PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund

web:
	@scripts/install-deps web
	@$(NPM_CI) > /dev/null
	@scripts/quiet-build "$$BUILD" tabulon_page_icons "$$JOBS"
	$(WEB_ENV) emcmake cmake -S . -B "$$WEB_BUILD" -DCMAKE_BUILD_TYPE=Release \
	  -DTABULON_PAGE_ICONS="$$(cd "$$BUILD" && pwd)/packaging/icon" > /dev/null
	$(WEB_ENV) cmake --build "$$WEB_BUILD" -j "$$JOBS" --target tabulon tabulon-gallery

# The pages in Debian's chromium through playwright-core and in firefox-esr
# through puppeteer-core, compared with the native build's screenshots; and
# the pages built with Asyncify's checks (in $(WEB_BUILD)/checked).
web-test: web build
	@scripts/install-deps web-test
	$(WEB_ENV) cmake --build "$$WEB_BUILD" -j "$$JOBS" --target tabulon-checked tabulon-gallery-checked
	TABULON_WEB_BUILD="$$WEB_BUILD" TABULON_BUILD="$$BUILD" node --test tests/web/

# The pages' figures (bench/web_bench.mjs): size, first frame, idle, clicks.
web-bench: web
	@scripts/install-deps web-test
	TABULON_WEB_BUILD="$$WEB_BUILD" node bench/web_bench.mjs

clean:
	rm -rf -- "$$BUILD" "$$WEB_BUILD"

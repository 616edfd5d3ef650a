# Builds with CMake into build/ (and build-sanitize/ for the checked run).
# make, make play and make install build the programs only: a C++ compiler,
# CMake and the C library are all they need (pages printed to a .pdf file
# are drawn when cairo and pango are installed). make check also builds and
# runs every test; what it needs beyond that is listed, and installed or
# asked for, by tools/check-deps.sh.
BUILD      ?= build
SANITIZE   ?= build-sanitize
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
WERROR     := $(if $(CI),-DKESIMO_WERROR=ON,)
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
FUZZ       ?= build-fuzz
# More options for every CMake configuration, e.g. -DCMAKE_CXX_COMPILER=clang++.
CMAKE_FLAGS ?=
PKG_CONFIG ?= pkg-config

# Whether cairo and pango are there to draw PDF pages. CMake looks for them
# when it configures; a stamp named after the answer makes it configure
# again once the answer changes (the packages installed after a first build).
PDF_LIBS := $(shell $(PKG_CONFIG) --exists pangocairo fontconfig 2>/dev/null && echo found || echo missing)
PDF_STAMP := $(BUILD)/pdf-$(PDF_LIBS).stamp
CONFIGURE = cmake -S . -B $(1) $(GENERATOR) $(WERROR) $(CMAKE_FLAGS)

.PHONY: all configure deps check package-test play clean test sanitize bench fuzz install deb web web-serve web-test bench-web

all: $(PDF_STAMP)
	cmake --build $(BUILD) -j $(JOBS) --target programs

configure: $(PDF_STAMP)

$(PDF_STAMP):
	$(call CONFIGURE,$(BUILD)) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	rm -f $(BUILD)/pdf-*.stamp
	touch $@

# What the tests need (tools/check-deps.sh --list shows the table). Each
# target that runs tests has it as a prerequisite, so it looks first, before
# anything is built.
deps:
	tools/check-deps.sh

# Every test, in the normal build and under the sanitizers, and the fuzz
# targets for a fixed amount of work, then the web edition in a browser. A
# test that skips itself fails here. The rest runs in a new make, which sees
# what the check installed.
check: deps
	$(MAKE) --no-print-directory test sanitize fuzz web-test package-test

# The Debian packages built as make deb builds them, checked with lintian
# (errors and warnings fail) and tried out (tests/build/package_test.sh).
package-test: deps
	tests/build/package_test.sh $(CURDIR) $(abspath $(DEB))

test: deps
	$(call CONFIGURE,$(BUILD)) -DKESIMO_TESTS=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	rm -f $(BUILD)/pdf-*.stamp
	touch $(PDF_STAMP)
	cmake --build $(BUILD) -j $(JOBS)
	tools/run-ctest.sh $(BUILD) -j $(JOBS)

sanitize: deps
	$(call CONFIGURE,$(SANITIZE)) -DKESIMO_SANITIZE=ON -DKESIMO_TESTS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(SANITIZE) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  tools/run-ctest.sh $(SANITIZE) -j $(JOBS)

# libFuzzer targets, built with clang in $(FUZZ)/ and run from their seed
# corpora (tests/fuzz/corpus/); FUZZ_RUNS=10 runs ten times as many inputs.
fuzz: deps
	tests/fuzz/run.sh $(FUZZ)

# Processor use while waiting, start-up, pauses, echo, memory and listing
# times of the real programs on pseudo-terminals; ARGS=--quick for a short run.
bench: $(PDF_STAMP)
	cmake --build $(BUILD) --target kesimo_bench -j $(JOBS)
	$(BUILD)/kesimo_bench --build $(BUILD) $(ARGS)

# A fresh play folder with the sample collections, then the game in it.
play: all
	rm -rf $(BUILD)/play
	mkdir -p $(BUILD)/play
	if [ -d samples ]; then cp -r samples/. $(BUILD)/play/; fi
	cd $(BUILD)/play && ../kesimo $(ARGS)

# The programs, the sample play folder, manual pages and README under
# $(DESTDIR)$(PREFIX): make install PREFIX=/usr DESTDIR=/tmp/stage
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian packages in $(DEB)/: kesimo (the game, the chooser, the samples)
# and kesimo-pdf (drawing PDF pages, the one that needs cairo and pango),
# the programs stripped, their debug information in $(DEB)/debug/. Built
# with Debian's hardening flags (dpkg-buildflags; fortified to level 3, as
# newer Debian builds by default, so that reads into buffers whose size is
# known only at run time are checked too), the programs in
# /usr/games; MAINTAINER="Name <address>" names who packaged them
# (cmake/package.cmake). Needs dpkg-dev.
DEB        ?= build-deb
MAINTAINER ?=
BUILDFLAGS  = DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CPPFLAGS_MAINT_APPEND='-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3' dpkg-buildflags
deb:
	@command -v dpkg-buildflags >/dev/null 2>&1 || { echo "make deb needs dpkg-dev: apt-get install dpkg-dev" >&2; exit 1; }
	$(call CONFIGURE,$(DEB)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DKESIMO_PROGRAM_DIR=games \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) --get CPPFLAGS) $$($(BUILDFLAGS) --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) --get LDFLAGS)" \
	  $(if $(MAINTAINER),-DKESIMO_MAINTAINER="$(MAINTAINER)",-UKESIMO_MAINTAINER) >/dev/null
	cmake --build $(DEB) -j $(JOBS) --target programs
	rm -rf $(DEB)/*.deb $(DEB)/debug
	cd $(DEB) && cpack -G DEB >/dev/null
	@ls $(DEB)/*.deb

# The web edition in $(WEB)/: the module (kesimo.js, .wasm, .data with the
# sample play folder) built with Debian's emscripten in $(WEBOBJ)/, the
# page's files from page/, and kesimo.html, all of it in one file.
WEB        ?= build-web
WEBOBJ     ?= build-web-obj
EMENV      := NODE_PATH=$${NODE_PATH:-/usr/share/nodejs}

$(WEBOBJ)/build.ninja $(WEBOBJ)/Makefile:
	@command -v emcmake >/dev/null 2>&1 || { echo "make web needs Emscripten: apt-get install emscripten" >&2; exit 1; }
	$(EMENV) emcmake cmake -S . -B $(WEBOBJ) $(GENERATOR) $(WERROR) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DKESIMO_WEB_OUTPUT=$(abspath $(WEB))

# The page's index.html, scripts (with the lean-qr package, npm, pinned in
# package-lock.json, that draws a link's QR code) and style sheets are
# bundled and minified by page/hosted/build.js with esbuild; build-page.sh
# bundles them again for kesimo.html.
web: $(WEBOBJ)/build.ninja node_modules/.package-lock.json
	mkdir -p $(WEB)
	$(EMENV) cmake --build $(WEBOBJ) -j $(JOBS)
	# The page's scripts and style sheets of an earlier build go first (a
	# file since removed would stay in the offline copy's list); kesimo.js is
	# the module's.
	find $(WEB) -maxdepth 1 \( -name '*.js' ! -name kesimo.js -o -name '*.css' \) -delete
	find page -mindepth 1 -maxdepth 1 ! -name '*.js' ! -name '*.css' ! -name index.html ! -name single-file ! -name hosted ! -name build-page.sh -exec cp -r {} $(WEB)/ \;
	node page/hosted/build.js $(WEB)
	sh page/build-page.sh $(WEB)

# The npm packages, pinned in package-lock.json: puppeteer-core for the
# browser tests (it drives the system's Chromium and downloads no browser),
# axe-core for their accessibility checks, lean-qr for the page and
# esbuild for bundling and minifying the page's scripts.
node_modules/.package-lock.json: package.json package-lock.json
	PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund

# The web edition served on 127.0.0.1:$(PORT) by a small static server
# (index.html with its Content-Security-Policy as a header as well).
PORT       ?= 8000
web-serve: web
	node tests/page/static-server.js $(WEB) $(PORT)

# The browser tests (tests/page/*.test.js): headless Chromium, a fresh profile
# per test, the page served from $(WEB)/ on 127.0.0.1; screenshots go to
# $(WEB)/screenshots/. WEBTESTS=tests/page/title.test.js runs one file.
CHROMIUM   ?= /usr/bin/chromium
WEBTESTS   ?= tests/page/*.test.js
web-test: deps
	$(MAKE) --no-print-directory web node_modules/.package-lock.json configure
	cmake --build $(BUILD) -j $(JOBS) --target programs kesimo-screen
	KESIMO_BUILD=$(abspath $(BUILD)) KESIMO_WEB=$(abspath $(WEB)) CHROMIUM=$(CHROMIUM) \
	  node --test $$(node -e 'process.exit(+process.versions.node.split(".")[0] >= 20 ? 0 : 1)' && echo --test-concurrency=3) $(WEBTESTS)

# Size, title time on a later visit, timers while waiting and heap of the
# web edition in headless Chromium; ARGS=--quick for a short run.
bench-web: web node_modules/.package-lock.json
	KESIMO_WEB=$(abspath $(WEB)) CHROMIUM=$(CHROMIUM) node tests/page/bench.js $(ARGS)

clean:
	rm -rf $(BUILD) $(SANITIZE) $(FUZZ) $(WEB) $(WEBOBJ) $(DEB)

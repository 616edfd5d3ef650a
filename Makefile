# Builds with CMake into build/ (and build-sanitize/ for the checked run).
BUILD      ?= build
SANITIZE   ?= build-sanitize
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
WERROR     := $(if $(CI),-DKESIMO_WERROR=ON,)
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

.PHONY: all check play clean test sanitize bench install

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/build.ninja $(BUILD)/Makefile:
	cmake -S . -B $(BUILD) $(GENERATOR) $(WERROR) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

$(SANITIZE)/build.ninja $(SANITIZE)/Makefile:
	cmake -S . -B $(SANITIZE) $(GENERATOR) $(WERROR) -DKESIMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: $(SANITIZE)/build.ninja
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Every test, in the normal build and under the sanitizers.
check: test sanitize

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

clean:
	rm -rf $(BUILD) $(SANITIZE)

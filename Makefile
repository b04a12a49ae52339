# SPDX-License-Identifier: GPL-3.0-or-later
# The two set-up commands are `make run` and `make test`; everything builds in build/.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
RUN_ARGS   ?=
PREFIX     ?= /usr/local
DESTDIR    ?=
VERSION    := $(shell sed -n '/^project/s/.*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The sanitizer trees: clang (it compiles them in two thirds of the time gcc takes) and Ninja.
CHECK_CMAKE = cmake -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++

.PHONY: all setup configure run test test-sanitize bench clean soak soak-ci soak-build fuzz fuzz-ci \
	install uninstall deb web serve-web test-web bench-web

all: configure
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(BUILD) --target data

setup:
	@scripts/setup

configure: setup
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

run: all
	cd $(BUILD)/data && ../ostrel $(RUN_ARGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-sanitize: setup
	@[ -f $(SAN_BUILD)/CMakeCache.txt ] || $(CHECK_CMAKE) -S . -B $(SAN_BUILD) -DOSTREL_SANITIZE=address
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cmake --build $(SAN_BUILD) --target data
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 600
	@[ -f $(TSAN_BUILD)/CMakeCache.txt ] || $(CHECK_CMAKE) -S . -B $(TSAN_BUILD) -DOSTREL_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tsan_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads --timeout 600

# The soak run on the sanitizer build of test-sanitize: a long flight and editor session on a
# seeded random input script (SOAK_SEED repeats one), then the save-kill test on a large world.
SOAK_PLAY_MINUTES   ?= 30
SOAK_EDITOR_MINUTES ?= 10
SOAK_SEED           ?=
SOAK_KILLS          ?= 300
SOAK_KILL_SHAPES    ?= 5000
SOAK_RUN = $(SAN_BUILD)/ostrel-soak $(SAN_BUILD)/ostrel $(SAN_BUILD)/data $(if $(SOAK_SEED),-seed=$(SOAK_SEED))

soak-build: setup
	@[ -f $(SAN_BUILD)/CMakeCache.txt ] || $(CHECK_CMAKE) -S . -B $(SAN_BUILD) -DOSTREL_SANITIZE=address
	cmake --build $(SAN_BUILD) -j $(JOBS) --target ostrel ostrel-soak test_landscape data

soak: soak-build
	$(SOAK_RUN) -play-minutes=$(SOAK_PLAY_MINUTES) -editor-minutes=$(SOAK_EDITOR_MINUTES)
	cd $(SAN_BUILD) && OSTREL_KILL_SAVES=$(SOAK_KILLS) OSTREL_KILL_SHAPES=$(SOAK_KILL_SHAPES) \
		./test_landscape --gtest_filter='WorldSaveKillTest.*'

# CI's short version: two minutes of flight and one in the editor.
soak-ci: soak-build
	$(SOAK_RUN) -play-minutes=2 -editor-minutes=1

# Installs below $(DESTDIR)$(PREFIX) (programs in games/, the data set in share/games/ostrel);
# uninstall removes what the last install wrote ($(BUILD)/installed-files.txt).
install: configure
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	cmake --build $(BUILD) --target uninstall

# The Debian packages (ostrel and ostrel-data), built in $(BUILD) (nothing is compiled again
# when it is up to date) and moved from the parent folder, where dpkg-buildpackage writes them,
# to $(BUILD)/deb/.
deb: configure
	dpkg-buildpackage -us -uc -b -j$(JOBS)
	mkdir -p $(BUILD)/deb
	mv ../ostrel_$(VERSION)_*.deb ../ostrel-data_$(VERSION)_all.deb ../ostrel_$(VERSION)_*.buildinfo \
		../ostrel_$(VERSION)_*.changes $(BUILD)/deb/
	@ls $(BUILD)/deb/*.deb

bench: all
	@scripts/setup --bench
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	cd $(BUILD) && bash bench/run-benchmarks

# Fuzzing (clang, libFuzzer, ASan+UBSan) in build-fuzz/: FUZZ_SECONDS per target; fuzz-ci replays
# each corpus and fuzzes a few seconds, with the data set of the main build.
FUZZ_SECONDS ?= 60
fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

fuzz-ci: all
	FUZZ_DATA=$(BUILD)/data JOBS=$(JOBS) scripts/fuzz --ci

# The browser build in build-web/ (the data set from the desktop build's generator), served on
# 127.0.0.1 with the headers that let it run threads, and tested and timed in headless chromium.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8067
# Emscripten finds its own JavaScript modules only with this path.
WEB_ENV    = NODE_PATH=/usr/share/nodejs

web: configure
	@WEB_BUILD=$(WEB_BUILD) scripts/setup --web
	cmake --build $(BUILD) -j $(JOBS) --target data
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DOSTREL_WEB_DATA=$(abspath $(BUILD))/data >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target ostrel page

serve-web: web
	python3 web/serve.py $(WEB_BUILD) --port $(WEB_PORT)

test-web: web
	web/test/run $(WEB_BUILD) $(BUILD)

bench-web: web
	cmake --build $(BUILD) -j $(JOBS) --target ostrel
	web/test/run --bench $(WEB_BUILD) $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(WEB_BUILD)

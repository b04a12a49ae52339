# The two set-up commands are `make run` and `make test`; everything builds in build/.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
RUN_ARGS   ?=

.PHONY: all setup configure run test test-sanitize bench clean fuzz fuzz-ci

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
	@[ -f $(SAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=address
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cmake --build $(SAN_BUILD) --target data
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 600
	@[ -f $(TSAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tsan_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L threads --timeout 600

bench: all
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	cd $(BUILD) && bash bench/run-benchmarks

# Fuzzing (clang, libFuzzer, ASan+UBSan) in build-fuzz/: FUZZ_SECONDS per target; fuzz-ci replays
# each corpus and fuzzes a few seconds, with the data set of the main build.
FUZZ_SECONDS ?= 60
fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

fuzz-ci: all
	FUZZ_DATA=$(BUILD)/data JOBS=$(JOBS) scripts/fuzz --ci

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)

# The commands a newcomer types: make run, make test, make bench.
BUILD      := build
ASAN_BUILD := build-asan
JOBS       := $(shell nproc 2>/dev/null || echo 2)
EXAMPLE    := examples/BRIDGE.RMK

FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps build build-asan run test bench fuzz-build fuzz fuzz-ci clean

all: build

deps:
	@scripts/install-deps

# The tree builds without warnings, and the make targets keep it so.
WERROR     ?= ON

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORA_WERROR=$(WERROR) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELORA_SANITIZE=ON -DPELORA_WERROR=$(WERROR) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	@scripts/run-example $(BUILD)/pelora $(EXAMPLE)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS) --target pelora_bench
	@cd $(BUILD)-bench && ./bench/pelora_bench

# The libFuzzer targets of fuzz/, built with clang: make fuzz runs each for
# FUZZ_SECONDS; make fuzz-ci (part of CI) replays the seeds and runs briefly.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DPELORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-ci: fuzz-build
	@scripts/run-fuzz $(FUZZ_BUILD) --ci

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BUILD)-bench $(FUZZ_BUILD)

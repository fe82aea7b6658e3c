# Entry points for people and CI. Every target installs what is missing first.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 30

.PHONY: all deps build play test bench fuzz asan goldens clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

# Plays the demo in a window when there is a display, otherwise headless
# with the frames written to out/demo/. Builds only the player and the
# demo; `make test` builds the rest.
play: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target lumora examples
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/lumora $(BUILD)/examples/demo.qmv; \
	else \
	  mkdir -p out/demo && $(BUILD)/lumora --headless --frames 60 --png out/demo $(BUILD)/examples/demo.qmv \
	  && echo "frames written to out/demo/"; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Records the golden PNG frames of tests/golden/ again; look at each one
# that changed before committing it.
goldens: build
	@BUILD=$(BUILD) scripts/update-goldens

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# libFuzzer targets, built with clang into build-fuzz/, each run briefly.
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DLUMORA_FUZZ=ON -DLUMORA_TESTS=OFF -DLUMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p build-fuzz/corpus/$$name; \
	  seeds=; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 build-fuzz/corpus/$$name $$seeds \
	    >build-fuzz/$$name.log 2>&1; status=$$?; \
	  tail -n 3 build-fuzz/$$name.log; [ $$status -eq 0 ] || exit 1; \
	done

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@cmake -S . -B build-asan -G Ninja -DLUMORA_SANITIZE=ON -DLUMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-fuzz build-asan out

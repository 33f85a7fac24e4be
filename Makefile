# The README's set-up commands: `make run` and `make test` (and `make bench`, `make fuzz`).
# Each installs the Debian packages the build needs when they are missing.

PACKAGES := build-essential cmake ninja-build pkg-config qt6-base-dev libicu-dev libpcre2-dev \
	libhunspell-dev hunspell-en-us hunspell-de-de hunspell libmd4c-dev libmd4c-html0-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev libgtest-dev \
	libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-liberation fonts-noto-core fonts-wqy-microhei \
	fonts-noto-color-emoji xvfb openbox xclip python3 x11-utils xdotool imagemagick libxcb1-dev libxcb-damage0-dev \
	poppler-utils unrtf pandoc dbus-daemon

# `make fuzz` only: libFuzzer comes with clang.
FUZZ_PACKAGES := clang llvm

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_ASAN := build/asan
BUILD_TSAN := build/tsan
BUILD_RELEASE := build/release
CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# The test builds compile each library's files in batches and keep only line tables: together
# they save about a quarter of `make test`'s CPU time, which two-core machines feel.
CMAKE_TEST_BUILD := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON -DWEXO_DEBUG_INFO=-g1
BENCH_DATA := build/bench-data
BUILD_FUZZ := build/fuzz
# Seconds each fuzz target runs, and the largest input each one gets.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := loader:4096 log_tail:2048 ini:2048 string_list:1024 decoder:1024 handover_frame:512 support_lists:2048 syntax:4096 scanner:2048 emmet:1024

export ASAN_OPTIONS := detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS := halt_on_error=1:second_deadlock_stack=1
export LSAN_OPTIONS := print_suppressions=0
export QT_QPA_PLATFORM := offscreen

.PHONY: all deps deps-fuzz test test-asan test-tsan run build-release bench fuzz clean

all: build-release

deps deps-fuzz:
	@missing=""; \
	for p in $(if $(filter deps-fuzz,$@),$(FUZZ_PACKAGES),$(PACKAGES)); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get install -y --no-install-recommends $$missing || \
	      { apt-get update && apt-get install -y --no-install-recommends $$missing; }; \
	  else \
	    echo "Missing packages. Run this once, then try again:"; \
	    echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
	    exit 1; \
	  fi; \
	fi

test: deps test-asan test-tsan

test-asan:
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_COMMON) $(CMAKE_TEST_BUILD) -DWEXO_SANITIZE=address,undefined
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS) --timeout 900

test-tsan:
	cmake -S . -B $(BUILD_TSAN) $(CMAKE_COMMON) $(CMAKE_TEST_BUILD) -DWEXO_SANITIZE=thread -DWEXO_THREAD_TESTS_ONLY=ON
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) --timeout 900 --no-tests=ignore

build-release:
	cmake -S . -B $(BUILD_RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DWEXO_BUILD_TESTS=OFF -DWEXO_BUILD_BENCH=ON
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

run: deps build-release
	@if [ -x $(BUILD_RELEASE)/bin/wexo ]; then \
	  env -u QT_QPA_PLATFORM $(BUILD_RELEASE)/bin/wexo $(ARGS); \
	else \
	  echo "Everything is built, but the editor program is not there yet: start-up is still to come."; \
	fi

# Benchmarks read the standard inputs from $(BENCH_DATA); they are generated once from a fixed seed.
bench: deps build-release
	@mkdir -p $(BENCH_DATA)
	@[ -f $(BENCH_DATA)/source_like_200mb.txt ] || python3 bench/gen_source_like.py $(BENCH_DATA)/source_like_200mb.txt
	@for b in $(BUILD_RELEASE)/bench/*_bench; do \
	  [ -x "$$b" ] || continue; \
	  echo "== $$b"; WEXO_BENCH_DATA=$(CURDIR)/$(BENCH_DATA) "$$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true || exit 1; \
	done

# Each fuzz target runs FUZZ_SECONDS from its seeds, its kept failures and what earlier runs found
# (build/fuzz/corpus). A failing input lands in build/fuzz/artifacts/<target>/: once the fault is
# fixed, keep it in tests/fuzz/regressions/<target>/ so that `make test` replays it from then on.
fuzz: deps deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DWEXO_SANITIZE=address,undefined -DWEXO_BUILD_FUZZ=ON -DWEXO_BUILD_TESTS=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target wexo_fuzzers
	@failed=""; \
	for entry in $(FUZZ_TARGETS); do \
	  name=$${entry%%:*}; length=$${entry##*:}; \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$name $(BUILD_FUZZ)/artifacts/$$name; \
	  echo "== $$name: $(FUZZ_SECONDS) s, inputs up to $$length bytes"; \
	  $(BUILD_FUZZ)/fuzzers/$${name}_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=$$length -timeout=30 \
	    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(BUILD_FUZZ)/artifacts/$$name/ \
	    $(BUILD_FUZZ)/corpus/$$name tests/fuzz/corpus/$$name tests/fuzz/regressions/$$name \
	    || failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then echo "Fuzz targets that failed:$$failed (inputs in $(BUILD_FUZZ)/artifacts/)"; exit 1; fi

clean:
	rm -rf build

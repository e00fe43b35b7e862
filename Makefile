# The two set-up commands of the README, plus the benchmarks.
#   make run    installs what is missing, builds, starts Velinto on the default notes folder
#   make test   installs what is missing, builds, runs every test
#   make bench  builds and runs the benchmarks
#   make fuzz   builds the fuzz targets with clang and libFuzzer, runs each FUZZ_SECONDS
#   make package builds the Debian package build/velinto_<version>_<arch>.deb
BUILD ?= build
# The shell's core and unit tests again, with AddressSanitizer and UBSan.
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Seconds of fuzzing per target; the eight targets take eight times that.
FUZZ_SECONDS ?= 90
# The clang whose C++ library support the shell's C++23 needs (Debian 12 ships it).
FUZZ_CXX ?= clang++-16
FUZZ_CC ?= clang-16

.PHONY: all deps web build run test test-shell test-sanitize typecheck test-web test-e2e bench fuzz package clean

all: build

deps:
	@bash scripts/install-deps.sh

web: deps
	npx vite build

build: web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Without a display the program runs inside a virtual one (Xvfb).
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./$(BUILD)/velinto; \
	else echo "no display found: starting under Xvfb"; xvfb-run -a ./$(BUILD)/velinto; fi

# A compiler warning fails the tests like a failing test does.
test: CMAKE_FLAGS += -DVELINTO_WERROR=ON
test: build
	$(MAKE) --no-print-directory test-shell test-sanitize typecheck test-web test-e2e

test-shell:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Only what the unit tests and the corpus replays need: no web build, no program. Warnings
# are not errors here: the plain build above checks the same sources, and under the
# sanitizers' instrumentation GCC 12 warns of faults that are not there (maybe-uninitialized
# in command_table.cpp, stringop-overflow in bundle_test.cpp).
test-sanitize: deps
	cmake -S . -B $(BUILD_ASAN) -DVELINTO_SANITIZE=ON -DVELINTO_WERROR=OFF
	cmake --build $(BUILD_ASAN) -j $(JOBS) --target shell_tests velinto_fuzz_targets
	ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)

# A type error fails the tests like a failing test does.
typecheck:
	npx tsc --noEmit -p .

test-web:
	npx vitest run

# The real program under a virtual display, driven through WebKitWebDriver.
test-e2e:
	VELINTO_BINARY=$(CURDIR)/$(BUILD)/velinto dbus-run-session -- xvfb-run -a npx vitest run --config vitest.e2e.config.ts

bench: build
	bash bench/run.sh $(BUILD)

# Prints each target's executions and coverage; FUZZ_TARGETS="url_parse settings" runs only
# those, FUZZ_MERGE=1 also folds the inputs that add coverage into fuzz/corpus.
fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) -DVELINTO_FUZZ=ON -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target velinto_fuzz_targets
	bash fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) web/dist

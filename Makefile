# The two set-up commands of the README, plus the benchmarks.
#   make run    installs what is missing, builds, starts Velinto on the default notes folder
#   make test   installs what is missing, builds, runs every test
#   make bench  builds and runs the benchmarks
#   make package builds the Debian package build/velinto_<version>_<arch>.deb
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps web build run test test-shell typecheck test-web test-e2e bench package clean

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

test: build
	$(MAKE) --no-print-directory test-shell typecheck test-web test-e2e

test-shell:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) web/dist

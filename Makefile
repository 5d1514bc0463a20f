# Two commands on a fresh Debian 12 machine:
#   make run    installs what is missing, builds and starts the viewer
#   make test   the same set-up, then every test
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Each end-to-end test runs a spinning viewer on its own X server; more of
# them at once than the machine has cores starves the window manager and the
# servers, so tests run two at a time.
TEST_JOBS ?= 2

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/viewer

# Every test of the build, then the unit, GL and platform suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWER_SANITIZE=ON \
		-DVIEWER_BUILD_BENCH=OFF -DVIEWER_BUILD_E2E=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target unit_tests gl_tests platform_sdl_tests
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(TEST_JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target bench_all

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

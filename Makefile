# Two commands on a fresh Debian 12 machine:
#   make run    installs what the viewer needs, builds it and starts it
#   make test   installs everything, builds every tree, runs every test
BUILD ?= build
WINDOWS_BUILD ?= build-windows
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_BUILD = cmake --build
# The toolchain is chosen once, when the Windows tree is first configured.
WINDOWS_TOOLCHAIN = $(if $(wildcard $(WINDOWS_BUILD)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake)
MAKEFLAGS += --no-print-directory
export CMAKE_BUILD_PARALLEL_LEVEL = $(JOBS)
# Each end-to-end test runs a spinning viewer on its own X server; more of
# them at once than the machine has cores starves the window manager and the
# servers. tests/e2e/displays.json lets two of them run at a time, and the
# tests that start no X server use the whole machine.

.PHONY: all run run-build test windows bench clean configure-run configure-test

all: run-build

# The viewer alone: no tests, no benchmarks, none of their packages. A tree
# that make test has configured keeps its tests.
RUN_OPTIONS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVIEWER_BUILD_TESTS=OFF -DVIEWER_BUILD_BENCH=OFF)
configure-run:
	@tools/setup.sh run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(RUN_OPTIONS) >/dev/null

run-build: configure-run
	@$(CMAKE_BUILD) $(BUILD) --target viewer

run: run-build
	./$(BUILD)/viewer

# viewer.exe, cross-built with mingw-w64. The model tables come from the
# generator built for this machine, inside the Windows tree.
windows:
	@tools/setup.sh windows
	@cmake -S . -B $(WINDOWS_BUILD) $(WINDOWS_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWER_BUILD_TESTS=OFF >/dev/null
	@$(CMAKE_BUILD) $(WINDOWS_BUILD) --target viewer

configure-test:
	@tools/setup.sh test
	@cmake -S . -B $(WINDOWS_BUILD) $(WINDOWS_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWER_BUILD_TESTS=ON >/dev/null
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVIEWER_BUILD_TESTS=ON -DVIEWER_BUILD_BENCH=ON \
		-DVIEWER_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) >/dev/null
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWER_SANITIZE=ON \
		-DVIEWER_BUILD_BENCH=OFF -DVIEWER_BUILD_E2E=OFF >/dev/null

# Every test: the Linux build (unit, GL, layer and end-to-end tests, those of
# viewer.exe under Wine among them), the unit tests cross-built and run under
# Wine, then the unit, GL and layer suites of a second tree built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: configure-test
	@$(CMAKE_BUILD) $(WINDOWS_BUILD)
	@$(CMAKE_BUILD) $(BUILD)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) \
		--resource-spec-file $(abspath tests/e2e/displays.json)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	@$(CMAKE_BUILD) $(SANITIZE_BUILD) --target unit_tests gl_tests platform_x11_tests platform_wayland_tests
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The program installed as quellmar-viewer with its desktop entry, icons,
# metainfo and manual page, under PREFIX, below DESTDIR when that is set.
# PREFIX and DESTDIR are taken exactly as written, whatever characters they
# hold ($ too), and reach the scripts through the environment, never pasted
# into a command.
#
# make install never overwrites a file that another program, or another
# record's install, put there: it names it and installs nothing. It records
# each file it writes, with what it wrote, and each folder it makes, in
# INSTALL_RECORD before writing it; make uninstall removes exactly those,
# each file only while it still holds what was written, also after an
# install that failed part-way. A user's record lives in the clone, not in a
# build tree, so make clean leaves it and make uninstall still works; root's
# lives in /var/lib/quellmar-viewer, since one in a user's clone could be
# changed by that user. A record that anyone but its writer could have
# changed is refused.
#
# Run by root (sudo make install), make install only installs: no packages,
# no configuring, no building, and it writes nothing into the clone, so the
# clone stays its owner's. Build first as yourself with make build-install.
# Run by anyone else, it first finds whether PREFIX can be written at all,
# then builds what the install needs. make install-built never builds.
PREFIX ?= /usr/local
INSTALL_BY_ROOT := $(filter 0,$(shell id -u))
ifeq ($(INSTALL_BY_ROOT),)
INSTALL_RECORD ?= installed-files
else
INSTALL_RECORD ?= /var/lib/quellmar-viewer/installed-files
endif

.PHONY: install install-built build-install uninstall package configure-install configure-package

configure-install:
	@tools/setup.sh install
	@$(MAKE) configure-run

# The viewer, its icons and its manual page, for make install.
build-install: configure-install
	@$(CMAKE_BUILD) $(BUILD)

install install-built uninstall: export VIEWER_BUILD := $(value BUILD)
install install-built uninstall: export VIEWER_PREFIX := $(value PREFIX)
install install-built uninstall: export VIEWER_DESTDIR := $(value DESTDIR)
install install-built uninstall: export VIEWER_INSTALL_RECORD := $(value INSTALL_RECORD)

INSTALL_COMMAND = DESTDIR="$$VIEWER_DESTDIR" sh packaging/install.sh "$$VIEWER_BUILD" "$$VIEWER_PREFIX" "$$VIEWER_INSTALL_RECORD"

install:
ifeq ($(INSTALL_BY_ROOT),)
	@$(INSTALL_COMMAND) check
	@$(MAKE) build-install
endif
	@$(INSTALL_COMMAND)

install-built:
	@$(INSTALL_COMMAND)

uninstall:
	@sh packaging/uninstall.sh "$$VIEWER_INSTALL_RECORD"

# The .deb, by CPack into $(BUILD), and the zip of viewer.exe, by CPack into
# $(WINDOWS_BUILD).
configure-package:
	@tools/setup.sh package
	@$(MAKE) configure-run

package: configure-package
	@$(CMAKE_BUILD) $(BUILD)
	@$(CMAKE_BUILD) $(BUILD) --target package
	@$(MAKE) windows
	@$(CMAKE_BUILD) $(WINDOWS_BUILD) --target package

bench: configure-test
	@$(CMAKE_BUILD) $(WINDOWS_BUILD) --target viewer
	@$(CMAKE_BUILD) $(BUILD) --target bench_all

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(SANITIZE_BUILD)

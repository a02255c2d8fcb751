# One-command set-up on a fresh Debian machine:
#   make run    install what building and running need, configure, build and start Quorrin
#   make test   install that and what the tests need, configure, build and run every test
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc)
ASAN_BUILD ?= build-asan
CLANG_SANITIZE_BUILD ?= build-clang-sanitize

.PHONY: all deps hooks desktop-check configure compile build run test test-orca test-sanitize test-sanitize-clang ci bench fuzz soak valgrind install package install-package format catalogue icons screenshots clean

all: build

# The package set of scripts/install-deps: run (building and running) for make deps alone
# and the targets that build and start, install or package the programs; test (the run set
# and what the tests need) for every other target. DEPS=test on the command line asks for
# the test set anywhere.
DEPS ?= run
run install package install-package catalogue icons: DEPS = run
all build test test-orca test-sanitize test-sanitize-clang bench fuzz soak valgrind screenshots: DEPS = test

# make deps says which set it checked, also when nothing was missing.
deps:
	@scripts/install-deps $(DEPS) $(if $(filter deps,$(MAKECMDGOALS)),--tell)

# In a git checkout, the repository's own hooks (.githooks: the commit subject's length)
# for this clone, unless it has a hooks folder of its own already.
hooks:
	@if git -C "$(CURDIR)" rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
		current=$$(git -C "$(CURDIR)" config --get core.hooksPath); \
		if [ -z "$$current" ]; then git -C "$(CURDIR)" config core.hooksPath .githooks; \
		elif [ "$$current" != .githooks ]; then \
			echo "make: core.hooksPath is $$current; the repository's hooks in .githooks are not used" >&2; fi; \
	fi

# With the run set alone the tests and benchmarks cannot be configured, so a first
# configure for it turns them off; one for the test set turns them on. A build tree
# configured before keeps its setting for the run set's targets.
TESTING_FLAG = $(if $(filter test,$(DEPS)),-DBUILD_TESTING=ON,$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF))

configure: deps hooks
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUORRIN_WERROR=$(WERROR) $(TESTING_FLAG) >/dev/null

compile: configure
	@cmake --build $(BUILD) -j $(JOBS)

build: compile

# Checked first, so that a machine without a desktop hears so before anything is installed.
run: desktop-check compile
	@$(BUILD)/bin/quorrin

desktop-check:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
		echo "Quorrin needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; \
		echo "Start it from a terminal of your desktop, or without one under a virtual X server:" >&2; \
		echo "  sudo apt-get install -y xvfb xauth && xvfb-run -a -s '-screen 0 1920x1080x24' make run" >&2; \
		exit 1; \
	fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The window heard through the Orca screen reader (also part of make test); its transcript
# is written to $(BUILD)/tests/orca-transcript.txt.
test-orca: build
	ctest --test-dir $(BUILD) --output-on-failure -L orca

SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built by
# GCC, then by clang with its further checks (test-sanitize-clang).
test-sanitize: deps hooks
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORRIN_SANITIZE=ON -DQUORRIN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE slow
	@$(MAKE) --no-print-directory test-sanitize-clang

# The suite built by clang under AddressSanitizer, UndefinedBehaviorSanitizer with
# float-cast-overflow, and the integer checks for the project's own code. Warnings are
# the GCC builds' to enforce: clang's differ, and this build is here for what runs.
test-sanitize-clang: deps hooks
	@cmake -S . -B $(CLANG_SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUORRIN_SANITIZE=ON -DQUORRIN_WERROR=OFF >/dev/null
	@cmake --build $(CLANG_SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(CLANG_SANITIZE_BUILD) --output-on-failure -j $(JOBS) -LE slow

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bench/run-benchmarks

# Fuzzes the workbook reader, the importers and the motor list, each for FUZZ_SECONDS
# (default 600); FUZZ_TARGETS picks some. Crash inputs land in fuzz/crashes/<target>/.
fuzz: deps hooks
	scripts/fuzz

# The keystroke soak and the Finder's at full length (the test suite runs shorter ones).
soak: build
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(BUILD)/xdg-runtime QUORRIN_SOAK_EVENTS=$${QUORRIN_SOAK_EVENTS:-100000} \
		QUORRIN_SOAK_FINDER_EDITS=$${QUORRIN_SOAK_FINDER_EDITS:-10000} \
		$(BUILD)/tests/tst_soak

# The test suite once under valgrind memcheck (memory errors and definite leaks fail it).
valgrind: build
	scripts/valgrind-tests $(BUILD)

install: compile
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The Debian package quorrin_VERSION_ARCH.deb, left in the checkout.
package: compile
	rm -rf $(BUILD)/package
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package
	mv -f $(BUILD)/package/quorrin_*.deb .

# The package installed by apt from a copy in a fresh folder under /tmp. apt reads a local
# package as its unprivileged user _apt, who cannot enter a home folder of Debian 12 (mode
# 0700); given the checkout's file it reads it as root instead, with a notice that reads
# like an error.
AS_ROOT = $(if $(filter 0,$(shell id -u)),,sudo)
install-package: package
	@deb=$$(ls -t quorrin_*.deb | head -n 1) && dir=$$(mktemp -d /tmp/quorrin-package.XXXXXX) && \
	chmod 0755 "$$dir" && install -m 0644 "$$deb" "$$dir/" && \
	status=0 && { $(AS_ROOT) apt install "$$dir/$$deb" || status=$$?; } && \
	rm -rf "$$dir" && exit $$status

# Regenerates the shipped catalogue workbook and the icons (never done by a plain build).
catalogue: compile
	$(BUILD)/tools/gen_catalogue src/gui/PROP_DATA.xlsx

icons: compile
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/make_icons src/gui/icons

# The README's screenshots of the window, dark and light, and of the Finder, taken on a
# private X server.
screenshots: build
	tools/take_screenshots.sh $(BUILD) docs

format:
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_SANITIZE_BUILD)

# One-command set-up on a fresh Debian machine:
#   make run    install what is missing, configure, build and start Quorrin
#   make test   install what is missing, configure, build and run every test
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc)
ASAN_BUILD ?= build-asan
CLANG_SANITIZE_BUILD ?= build-clang-sanitize

.PHONY: all deps desktop-check configure build run test test-orca test-sanitize test-sanitize-clang ci bench fuzz soak valgrind install package format catalogue icons screenshots clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUORRIN_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Checked first, so that a machine without a desktop hears so before anything is installed.
run: desktop-check build
	@$(BUILD)/bin/quorrin

desktop-check:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
		echo "Quorrin needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; \
		echo "Start it from a terminal of your desktop, or without one under a virtual X server:" >&2; \
		echo "  make deps && xvfb-run -a -s '-screen 0 1920x1080x24' make run" >&2; \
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
test-sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORRIN_SANITIZE=ON -DQUORRIN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE slow
	@$(MAKE) --no-print-directory test-sanitize-clang

# The suite built by clang under AddressSanitizer, UndefinedBehaviorSanitizer with
# float-cast-overflow, and the integer checks for the project's own code. Warnings are
# the GCC builds' to enforce: clang's differ, and this build is here for what runs.
test-sanitize-clang: deps
	@cmake -S . -B $(CLANG_SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUORRIN_SANITIZE=ON -DQUORRIN_WERROR=OFF >/dev/null
	@cmake --build $(CLANG_SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(CLANG_SANITIZE_BUILD) --output-on-failure -j $(JOBS) -LE slow

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	$(BUILD)/bench/run-benchmarks

# Fuzzes the workbook reader and the four importers, each for FUZZ_SECONDS (default 600);
# FUZZ_TARGETS picks some. Crash inputs land in fuzz/crashes/<target>/.
fuzz: deps
	scripts/fuzz

# The keystroke soak at full length (the test suite runs a shorter one).
soak: build
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(BUILD)/xdg-runtime QUORRIN_SOAK_EVENTS=$${QUORRIN_SOAK_EVENTS:-100000} \
		$(BUILD)/tests/tst_soak

# The test suite once under valgrind memcheck (memory errors and definite leaks fail it).
valgrind: build
	scripts/valgrind-tests $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The Debian package quorrin_VERSION_ARCH.deb, left in the checkout for
# `sudo apt install ./quorrin_*.deb`.
package: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package
	mv -f $(BUILD)/package/quorrin_*.deb .

# Regenerates the shipped catalogue workbook and the icons (never done by a plain build).
catalogue: build
	$(BUILD)/tools/gen_catalogue src/gui/PROP_DATA.xlsx

icons: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/make_icons src/gui/icons

format:
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_SANITIZE_BUILD)

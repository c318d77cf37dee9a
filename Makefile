# Vendrix: the commands a developer types. See README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
WINDOWS_I686_BUILD ?= build-windows-i686
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all deps configure build run test test-asan test-windows windows fuzz bench install uninstall deb clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	$(BUILD)/bin/vendrix

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-windows

# The unit and scenario tests again, under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVENDRIX_SANITIZE=ON -DVENDRIX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE e2e

# The native Windows programs, cross-built with mingw-w64 into WINDOWS_BUILD, and the 32-bit
# ones into WINDOWS_I686_BUILD where Debian's i686 compiler is installed; the Linux build draws
# the icon file of the MAINICON resource.
windows: deps build
	mkdir -p $(WINDOWS_BUILD)
	$(BUILD)/bin/vendrix-icon $(WINDOWS_BUILD)/vendrix.ico 16 24 32 48 64 256
	bash scripts/build-windows $(WINDOWS_BUILD) x86_64 $(CURDIR)/$(WINDOWS_BUILD)/vendrix.ico \
	  $(CURDIR)/$(BUILD) $(JOBS)
	@if command -v i686-w64-mingw32-g++-posix >/dev/null; then \
	  bash scripts/build-windows $(WINDOWS_I686_BUILD) i686 $(CURDIR)/$(WINDOWS_BUILD)/vendrix.ico \
	    $(CURDIR)/$(BUILD) $(JOBS); \
	else echo "windows: no i686 compiler (g++-mingw-w64-i686-posix), 32-bit programs not built"; fi

# The 64-bit and 32-bit Windows programs under Wine: a fresh prefix in WINDOWS_BUILD, Xvfb for
# the windows. Without the 32-bit build the run fails: its tests did not run.
test-windows: windows
	bash scripts/test-windows $(JOBS) $(CURDIR)/$(WINDOWS_BUILD) $(CURDIR)/$(WINDOWS_I686_BUILD)

# Runs each fuzz target for FUZZ_SECONDS (clang's libFuzzer, with the sanitizers): the parser,
# the points window's text, and message sequences through the window framework.
FUZZ_TARGETS ?= parser points framework

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVENDRIX_FUZZ=ON -DVENDRIX_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus-$$t && \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(FUZZ_BUILD)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	    $$( [ $$t != framework ] && echo -dict=fuzz/parser.dict ) \
	    $(FUZZ_BUILD)/corpus-$$t $$( [ -d fuzz/corpus-$$t ] && echo fuzz/corpus-$$t ) || exit 1; \
	done

bench: deps build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

# Installs into PREFIX (under DESTDIR when it is set); uninstall removes what the last install
# put in place, the folders it created included. The list is kept apart from CMake's own
# manifest, which `make deb` and the install test overwrite.
INSTALLED = $(BUILD)/installed_files.txt

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	cp $(BUILD)/install_manifest.txt $(INSTALLED)

uninstall:
	cmake -DMANIFEST=$(CURDIR)/$(INSTALLED) -P cmake/uninstall.cmake

# The Debian package, in $(BUILD)/package/.
deb: deps build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(WINDOWS_I686_BUILD)

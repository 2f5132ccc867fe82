# Drives CMake; the build tree is build/ and the program build/eulcp.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install: where, and under which staging root (for packagers).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps deps-windows build test windows test-windows demo bench format clean install package

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEULCP_WERROR=ON -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# Every test, then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DEULCP_WERROR=ON -DEULCP_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# build-windows/eulcp.exe and the zip that carries it, cross-built with MinGW-w64. The tests of
# test-windows share the build tree.
deps-windows:
	@scripts/install-deps.sh windows

windows: deps-windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DEULCP_WERROR=ON -DBUILD_TESTING=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target eulcp windows_zip

# The test programs cross-built and run under Wine, and the zip's program tried on its own.
test-windows: windows
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	@grep -h -B2 '^\[  SKIPPED \] [A-Za-z].* ms)$$' $(WINDOWS_BUILD)/Testing/Temporary/LastTest.log || true

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package $(BUILD)/eulcp_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

demo: build
	scripts/demo.sh $(BUILD)

bench: build
	bench/run.sh $(BUILD)
	bench/admin.sh $(BUILD)
	bench/sets.sh $(BUILD)
	bench/manifests.sh $(BUILD)
	bench/documents.sh $(BUILD)

format:
	clang-format -i $$(find src tests -name '*.h' -o -name '*.cc')

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD)

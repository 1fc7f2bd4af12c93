# Two commands set everything up: `make run` and `make test`.

BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir

.PHONY: run test build build-i386 build-win32 deps deps-i386 deps-win32 clean

run: build
	./build/nspr-largefile-check

test: build build-i386 build-win32
	$(CTEST) build
	$(CTEST) build-i386
	$(CTEST) build-win32

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build -j $(JOBS)

build-i386: deps-i386
	cmake -S . -B build-i386 -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
	cmake --build build-i386 -j $(JOBS)

# NSPR for Windows is built once from Debian's source package and cached
# outside the tree. The end-to-end tests run the Windows program under Wine
# from the native build's test runner.
build-win32: build deps-win32
	nspr=$$(scripts/build-nspr-win32) && \
	cmake -S . -B build-win32 -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/win32.cmake -DNSPR_PREFIX="$$nspr" \
	  -DHOST_CHECK_RUN_TESTS=$(CURDIR)/build/tests/check_run_tests
	cmake --build build-win32 -j $(JOBS)

deps:
	scripts/install-deps native

deps-i386:
	scripts/install-deps native i386

deps-win32:
	scripts/install-deps native win32

clean:
	rm -rf build build-i386 build-win32

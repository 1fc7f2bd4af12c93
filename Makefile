# Two commands set everything up: `make run` and `make test`.

BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir

.PHONY: run test build build-i386 deps deps-i386 clean

run: build
	./build/nspr-largefile-check

test: build build-i386
	$(CTEST) build
	$(CTEST) build-i386

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build -j $(JOBS)

build-i386: deps-i386
	cmake -S . -B build-i386 -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
	cmake --build build-i386 -j $(JOBS)

deps:
	scripts/install-deps native

deps-i386:
	scripts/install-deps native i386

clean:
	rm -rf build build-i386

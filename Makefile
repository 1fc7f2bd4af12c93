# Two commands set everything up: `make run` and `make test`.

BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps clean

run: build
	./build/nspr-largefile-check

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build -j $(JOBS)

deps:
	scripts/install-deps native

clean:
	rm -rf build

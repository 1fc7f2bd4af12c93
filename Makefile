# Two commands set everything up: `make run` and `make test`.

BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir
CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# Each target has its toolchain file, cmake/<target>.cmake, and its line in
# scripts/prepare-target; each builds into build-<target>.
TARGETS = clang asan i386 nolfs nolfs-i386 armhf arm64 s390x win32 win64 \
  musl musl-arm64
# The native build's test runner drives these: they run under an emulator,
# or an NSPR of theirs lacks large files and the runner checks its verdict.
HOST_RUNNER = nolfs nolfs-i386 armhf arm64 s390x win32 win64 musl musl-arm64

BUILDS = $(addprefix build-,$(TARGETS))
TESTS = $(addprefix test-,$(TARGETS))
RUNS = $(addprefix run-,$(TARGETS))

# Configures build-<target> for the target of the rule at hand: its toolchain
# file, and the NSPR that scripts/prepare-target gets for it (and, on its
# second line, NSPR as its sources build it there, where that differs).
CONFIGURE_TARGET = nspr=$$(scripts/prepare-target $*) && \
	$(CONFIGURE) -B build-$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$*.cmake \
	  -DTARGET_NAME=$* -DTARGET_NSPR_PREFIX="$$(echo "$$nspr" | sed -n 1p)" \
	  -DTARGET_NSPR_AS_BUILT="$$(echo "$$nspr" | sed -n 2p)"

.PHONY: run program check test build install deb test-deb test-filesystems \
  test-kernel-armhf dist test-dist clean $(BUILDS) $(TESTS) $(RUNS)

# DIR= names a directory for the test file, in place of TMPDIR's.
run: program
	./build/nspr-largefile-check $(DIR)

# The program alone: neither GoogleTest nor the tests are needed for it.
program:
	scripts/prepare-target program
	$(CONFIGURE) -B build -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS) --target nspr-largefile-check

# The quick loop: the native suite alone.
check: build
	$(CTEST) build

test: check $(TESTS) test-kernel-armhf test-deb test-dist test-filesystems

build:
	scripts/prepare-target native
	$(CONFIGURE) -B build -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)

$(BUILDS): build-%:
	$(CONFIGURE_TARGET) -DBUILD_TESTING=ON \
	  -DHOST_CHECK_RUN_TESTS=$(CURDIR)/build/tests/check_run_tests
	cmake --build $@ -j $(JOBS)

# The program alone for one target, run under its emulator as `make run`
# runs the native one.
$(RUNS): run-%:
	$(CONFIGURE_TARGET) -DBUILD_TESTING=OFF
	cmake --build build-$* -j $(JOBS) --target nspr-largefile-check
	sh build-$*/run-check $(DIR)

$(addprefix build-,$(HOST_RUNNER)): build

$(TESTS): test-%: build-%
	$(CTEST) build-$*

# The package is built without its tests: they write 5 GiB files.
deb:
	scripts/build-deb

test-deb:
	scripts/install-deps man-db
	tests/package_test.sh $$(scripts/build-deb)

# Release archives and their sums, into dist/.
dist:
	scripts/build-dist

# Each archive unpacked and run as a porter would.
test-dist: dist
	tests/dist_test.sh

# The native program on real file systems mounted from images, one at a time.
test-filesystems: build
	tests/filesystems_test.sh build/nspr-largefile-check build/tests/pattern_check

# The armhf program under a real 32-bit ARM kernel, in qemu-system-arm.
test-kernel-armhf: build build-armhf
	tests/kernel_armhf_test.sh build-armhf build

install: program
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build $(BUILDS) build-dist-* dist

# Two commands set everything up: `make run` and `make test`.

BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# How many suites of `make test` run side by side: each uses every core, and
# most wait on the disk or an emulator much of the time.
SUITE_JOBS ?= $(shell [ $(JOBS) -gt 8 ] && echo 6 || echo 4)
PREFIX ?= /usr/local
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir
export BUILD_TYPE

# Each target is a row of targets.txt, which names its toolchain, packages,
# emulator, NSPR and verdicts, and what it ships; each builds into
# build-<target>. These are those whose suite `make test` runs.
TARGETS := $(shell scripts/targets rows target suite=yes)

BUILDS = $(addprefix build-,$(TARGETS))
# Those run under Wine: a suite of theirs stopped stops its Wine server.
WINE_TARGETS := $(shell scripts/targets rows target arch=- suite=yes)
TESTS = $(addprefix test-,$(TARGETS))
RUNS = $(addprefix run-,$(TARGETS))

# Each real kernel is a row of kernels.txt, its suite test-kernel-<kernel>,
# which runs the programs of the targets its row names.
KERNELS := $(shell scripts/kernels rows kernel)
kernel_targets = $(shell scripts/kernels get $(1) runs | tr ' ' '\n' | \
  sed -e 's/^[^=]*=//' -e 's/,.*//' | grep -vx native | sort -u)
KERNEL_TESTS = $(addprefix test-kernel-,$(KERNELS))

# The suites of `make test` are CTest tests of the native build, labelled
# suite, their order fixtures made from targets.txt and kernels.txt
# (tests/suites/CMakeLists.txt); each runs its make target here.
SUITE_LIST = ctest --test-dir build -N -L suite | sed -n 's/^ *Test *\#[0-9]*: //p'

# Every other build's tests are driven by the native build's runner. Suites
# run side by side (tests/suites/run_suite.sh) set NATIVE= so that none of
# them builds it again, and DIST= so that those after test-dist take the
# archives and packages it built.
NATIVE ?= build
DIST ?= dist

# Each build's, root's and kernel's report of --quick --all, for the matrix.
REPORTS = build/reports

# A suite that builds on another takes what that one builds (test-dist's
# archives and packages, a target's suite its build), and builds it when it
# is run alone.
test-deb test-roots: $(DIST)
$(foreach k,$(KERNELS),$(eval test-kernel-$(k): $(addprefix build-,$(call kernel_targets,$(k)))))

.PHONY: run program check test room prepare build install deb dist clean test-nspr-fixes \
  test-dist test-deb test-roots test-matrix test-filesystems \
  $(BUILDS) $(RUNS) $(TESTS) $(KERNEL_TESTS)

# DIR= names a directory for the test file, in place of TMPDIR's.
run: program
	./build/nspr-largefile-check $(DIR)

# The programs alone (the check and the matrix of reports): neither
# GoogleTest nor the tests are needed for them.
program:
	scripts/configure program build -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS) --target nspr-largefile-check nspr-largefile-matrix

# The quick loop: the native build's unit tests alone.
check: $(NATIVE)
	$(CTEST) build -LE suite

# Every suite side by side through CTest, each with its log, as JUnit in
# build/suites.xml, and a table of how they went; first, that there is room
# for them.
test: room build
	rm -rf $(REPORTS) build/suite-logs
	start=$$(date +%s); ctest --output-on-failure -j $(SUITE_JOBS) --test-dir build -L suite \
	  --output-junit suites.xml; \
	  scripts/suite-table build/suite-logs $$(( $$(date +%s) - start )) $$($(SUITE_LIST))

room:
	scripts/check-room

# What every target needs, got one target at a time: they share dpkg's
# architectures and the NSPRs built from source.
prepare:
	for t in $(TARGETS); do scripts/prepare-target $$t >/dev/null || exit 1; done

build:
	scripts/configure native build -DBUILD_TESTING=ON -DREPORTS_DIR=$(CURDIR)/$(REPORTS)
	cmake --build build -j $(JOBS)

$(BUILDS): build-%: $(NATIVE)
	scripts/configure $* $@ -DBUILD_TESTING=ON \
	  -DHOST_CHECK_RUN_TESTS=$(CURDIR)/build/tests/check_run_tests \
	  -DREPORTS_DIR=$(CURDIR)/$(REPORTS)
	cmake --build $@ -j $(JOBS)

# The program alone for one target, run under its emulator as `make run`
# runs the native one.
$(RUNS): run-%:
	scripts/configure $* build-$* -DBUILD_TESTING=OFF
	cmake --build build-$* -j $(JOBS) --target nspr-largefile-check
	sh build-$*/run-check $(DIR)

# Wine on a loaded machine used to end a program at its start now and then,
# with nothing said; not seen since each build makes its prefix first and
# keeps one server up (doc/porting.md), but never reproduced either: a test
# under it still passes in one of two runs, and the log keeps the one that
# failed.
$(TESTS): test-%: build-%
	$(if $(filter $(WINE_TARGETS),$*),trap 'scripts/with-wine build-$*/wine wineserver -k; exit 143' INT TERM;) \
	  $(CTEST) build-$* $(if $(filter $(WINE_TARGETS),$*),--repeat until-pass:2)

# NSPR with the project's patches (nspr-patches/): every check passes.
test-nspr-fixes: test-fixed test-fixed-i386 test-fixed-win64

# The programs under a real kernel, in qemu-system.
$(KERNEL_TESTS): test-kernel-%: $(NATIVE)
	tests/suites/kernel_test.sh $* build $(REPORTS)

# The package is built without its tests: they write 5 GiB files. ARCH=
# names another architecture to cross-build it for.
deb:
	scripts/build-deb $(ARCH)

# Each package of dist/ installed, run and removed, and the native one's
# autopkgtest, in a throwaway root: the machine's packages stay as they are.
test-deb:
	tests/suites/package_test.sh dist/nspr-largefile-check_*.deb

# Release archives, the packages and their sums, into dist/; ARCH= names
# the Debian architectures whose archives and packages alone are built.
dist:
	scripts/build-dist $(ARCH)

# Each archive unpacked and run as a porter would.
test-dist: dist
	tests/suites/dist_test.sh

# The glibc archives in the minimal Debian roots that targets.txt names.
test-roots: $(NATIVE)
	tests/suites/roots_test.sh build $(REPORTS)

# The reports as one matrix: build/classes.html, .md, .txt and .pdf, the
# outcome classes, whose Markdown the README's table must be; and
# build/matrix.html and .md, every platform, whose Markdown doc/behaviour.md's
# must be.
test-matrix: $(NATIVE)
	tests/suites/project_matrix_test.sh build $(REPORTS)

# The native program on real file systems mounted from images, one at a time.
test-filesystems: $(NATIVE)
	tests/suites/filesystems_test.sh build/nspr-largefile-check build/tests/pattern_check

install: program
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build $(BUILDS) build-dist-* dist

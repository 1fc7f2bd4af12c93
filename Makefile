# Two commands set everything up: `make run` and `make test`.

BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CTEST = ctest --output-on-failure -j $(JOBS) --test-dir
export BUILD_TYPE

# Each target is a row of targets.txt, which names its toolchain, packages,
# emulator, NSPR and verdicts, and what it ships; each builds into
# build-<target>. These are those whose suite `make test` runs.
TARGETS := $(shell scripts/targets rows target suite=yes)

BUILDS = $(addprefix build-,$(TARGETS))
TESTS = $(addprefix test-,$(TARGETS))
RUNS = $(addprefix run-,$(TARGETS))

# Each real kernel is a row of kernels.txt, its suite test-kernel-<kernel>;
# it waits for the suites of the targets whose programs run there, which
# build them.
KERNELS := $(shell scripts/kernels rows kernel)
kernel_targets = $(shell scripts/kernels get $(1) runs | tr ' ' '\n' | \
  sed -e 's/^[^=]*=//' -e 's/,.*//' | grep -vx native | sort -u)
comma := ,
space := $(subst ,, )
KERNEL_TESTS = $(addprefix test-kernel-,$(KERNELS))
KERNEL_SUITES = $(foreach k,$(KERNELS),test-kernel-$(k)$(if $(call kernel_targets,$(k)),:$(subst \
  $(space),$(comma),$(addprefix test-,$(call kernel_targets,$(k))))))

# The suites of `make test`, run side by side once the native build is made,
# started in this order; a suite after a colon waits for those it builds on
# (the one place of their graph: the prerequisites below are made from it).
# The native suite and the file systems' (which writes its 5 GiB files one
# after another, the longest of all) need only the native build, and start
# with what every other suite waits for: prepare. Then the archives and the
# suites that use them, the longest chain.
after_prepare = $(if $(findstring :,$(1)),$(1),$(1):prepare)
SUITES = check test-filesystems prepare test-dist:prepare test-deb:test-dist \
  test-roots:test-dist $(addsuffix :prepare,$(TESTS)) \
  $(foreach s,$(KERNEL_SUITES),$(call after_prepare,$(s)))
# Last, the matrix of the reports the suites before it kept.
MATRIX_AFTER = check $(TESTS) test-roots $(KERNEL_TESTS)
SUITES += test-matrix:$(subst $(space),$(comma),$(strip $(MATRIX_AFTER)))
SUITE_NAMES = $(foreach s,$(SUITES),$(firstword $(subst :, ,$(s))))

# Every other build's tests are driven by the native build's runner. Suites
# run side by side set NATIVE= so that none of them builds it again, and
# DIST= so that those after test-dist take the archives and packages it built.
NATIVE ?= build
DIST ?= dist

# Each build's, root's and kernel's report of --quick --all, for the matrix.
REPORTS = build/reports

# The graph of SUITES gives the suites' prerequisites too: a suite that waits
# for another takes what that one builds (test-dist's archives and packages,
# a target's suite its build), and builds it when it is run alone.
# test-matrix takes the reports of those it waits for, not their builds.
built_by = $(if $(filter test-dist,$(1)),$(DIST),$(if $(filter $(TESTS),$(1)),$(1:test-%=build-%)))
$(foreach w,$(filter-out test-matrix:%,$(SUITES)),$(if $(findstring :,$(w)),$(eval \
  $(firstword $(subst :, ,$(w))): $(foreach a,$(subst $(comma), ,$(word 2,$(subst :, ,$(w)))),$(call built_by,$(a))))))

.PHONY: run program check test room prepare build install deb dist clean test-nspr-fixes \
  $(BUILDS) $(RUNS) $(SUITE_NAMES) $(KERNEL_TESTS)

# DIR= names a directory for the test file, in place of TMPDIR's.
run: program
	./build/nspr-largefile-check $(DIR)

# The programs alone (the check and the matrix of reports): neither
# GoogleTest nor the tests are needed for them.
program:
	scripts/configure program build -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS) --target nspr-largefile-check nspr-largefile-matrix

# The quick loop: the native suite alone.
check: $(NATIVE)
	$(CTEST) build

# Every suite, each with its log, and a table of how they went; first, that
# there is room for them.
test: room build
	rm -rf $(REPORTS)
	scripts/run-suites build/suite-logs $(SUITES)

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
	$(CTEST) build-$* $(if $(filter win%,$*),--repeat until-pass:2)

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

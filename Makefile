# The two commands of the README, and a few more.
#   make demo    install what is missing, build, run the bundled examples
#   make test    install what is missing, build every target, run every test
#   make bench   the speed benchmark of "bang"
SHELL := /bin/sh
HOSTRUN := build/bin/hostrun

.PHONY: demo test deps deps-linux build build-asan test-linux test-asan bench clean \
	build-windows test-windows build-macos test-macos package fuzz test-memcheck

deps-linux:
	@scripts/install-deps.sh linux

deps:
	@scripts/install-deps.sh all

build: deps-linux
	cmake --preset default
	cmake --build --preset default

build-asan: deps-linux
	cmake --preset asan
	cmake --build --preset asan

demo: build
	@echo "== a horizontal ring of five loudspeakers (examples/ring5.txt)"
	$(HOSTRUN) -f examples/ring5.txt rig_layout
	@echo "== a cubic Bezier path (examples/bezier.txt)"
	$(HOSTRUN) -f examples/bezier.txt pathpointQX
	@echo "== a 4+7+0 layout of ITU-R BS.2051 (examples/bs2051-4+7+0.txt), its picture in build/layout-demo.svg"
	$(HOSTRUN) --svg build/layout-demo.svg --report -f examples/bs2051-4+7+0.txt rig_layout

test-linux: build
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

# The Wine tests compare with the Linux hostrun of build/.
build-windows: build
	cmake --preset windows
	cmake --build --preset windows

test-windows: build-windows
	ctest --preset windows

build-macos: deps
	cmake --preset macos
	cmake --build --preset macos

test-macos: build-macos
	ctest --preset macos

# libFuzzer over both objects (clang, ASan/UBSan) for FUZZ_SECONDS seconds,
# then over hostrun's two readers for FUZZ_READER_SECONDS each (default a
# third of FUZZ_SECONDS); the corpora grow in build-fuzz/corpus*, findings
# land in build-fuzz/findings.
FUZZ_SECONDS ?= 600
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

# The whole suite under valgrind memcheck: a memory error or a definite or
# indirect leak fails the test (the stand-in host's lifelong tables are only
# "still reachable" and not counted).
MEMCHECK_OPTIONS = --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
	--errors-for-leak-kinds=definite,indirect --trace-children=yes
test-memcheck: build
	ctest --test-dir build -j8 --output-on-failure -T memcheck \
	  --overwrite MemoryCheckCommand=$$(command -v valgrind) \
	  --overwrite "MemoryCheckCommandOptions=$(MEMCHECK_OPTIONS)"

test: deps
	$(MAKE) test-linux
	$(MAKE) test-asan
	$(MAKE) test-memcheck
	$(MAKE) test-windows
	$(MAKE) test-macos
	$(MAKE) fuzz FUZZ_SECONDS=60

# dist/rig-tools/ in the host's package layout, and dist/rig-tools.zip.
# dist/rig-tools-pd/ (the Pd externals and help patches), and dist/rig-tools-pd.zip.
package: build-windows build-macos
	scripts/package.sh

bench: build
	build/bench/bang_bench --benchmark_repetitions=9 --benchmark_min_time=0.1 \
		--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

clean:
	rm -rf build build-asan build-win build-mac build-fuzz dist

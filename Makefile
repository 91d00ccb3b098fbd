# The two commands of the README, and a few more.
#   make demo    install what is missing, build, run the bundled examples
#   make test    install what is missing, build every target, run every test
#   make bench   the speed benchmarks of "bang", of rig_check and of rig_pan
#   make test-math  the objects' sine, cosine and arc cosine against MPFR for every float they use
SHELL := /bin/sh
HOSTRUN := build/bin/hostrun

.PHONY: demo test deps deps-linux build build-asan build-tsan test-linux test-asan test-tsan bench clean \
	build-windows test-windows build-macos test-macos build-arm64 test-arm64 \
	package package-pd test-package fuzz test-memcheck test-math format format-check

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
	@echo "== the ring of five panned by rig_pan: a source at 15 degrees, then at 100 and 40 degrees wide"
	($(HOSTRUN) -f examples/ring5.txt rig_layout; printf 'list 15\nspread 40\nlist 100\n') | $(HOSTRUN) rig_pan

test-linux: build
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

# The objects and the stand-in host under ThreadSanitizer: two threads
# against one instance of each object.
build-tsan: deps-linux
	cmake --preset tsan
	cmake --build --preset tsan

test-tsan: build-tsan
	ctest --preset tsan

# The Wine tests compare with the Linux hostrun of build/.
build-windows: build
	cmake --preset windows
	cmake --build --preset windows

test-windows: build-windows
	ctest --preset windows

# The Linux arm64 tree: the Pd externals, tested in the arm64 Pd under qemu
# against the Linux hostrun of build/.
build-arm64: deps build
	cmake --preset arm64
	cmake --build --preset arm64

test-arm64: build-arm64
	ctest --preset arm64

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
# The arithmetic sample against MPFR is left out (minutes under valgrind),
# and so are the two-thread tests: valgrind runs one thread at a time, so
# they find nothing there (ThreadSanitizer and ASan run them) and can
# outlast their timeout.
test-memcheck: build
	ctest --test-dir build -j8 --output-on-failure -T memcheck --label-exclude 'arithmetic|threads' \
	  --overwrite MemoryCheckCommand=$$(command -v valgrind) \
	  --overwrite "MemoryCheckCommandOptions=$(MEMCHECK_OPTIONS)"

# The long run: the objects' sine and cosine for every float up to 4 turns
# (8 pi) and the arc cosine for every float of [-1, 1], against MPFR, with
# MATH_THREADS threads (16 minutes with 4 on a shared 2026 x86_64 machine).
# Rewrites tests/math/hard_cases.txt, the inputs that `make test` repeats.
MATH_THREADS ?= 4
test-math: build
	build/bin/exhaustive_check tests/math/hard_cases.txt $(MATH_THREADS)

# The C++ files against .clang-format: format-check names every file that
# differs (make test runs it first), format rewrites them.
format-check: deps-linux
	scripts/format.sh check

format: deps-linux
	scripts/format.sh fix

test: deps
	$(MAKE) format-check
	$(MAKE) test-linux
	$(MAKE) test-asan
	$(MAKE) test-tsan
	$(MAKE) test-memcheck
	$(MAKE) test-windows
	$(MAKE) test-macos
	$(MAKE) test-arm64
	$(MAKE) test-package
	$(MAKE) fuzz FUZZ_SECONDS=60

# dist/rig-tools/ in the host's package layout, and dist/rig-tools.zip;
# dist/rig-tools-pd/ (the Pd externals of every platform, help patches, meta
# file) and its deken archive dist/rig-tools-pd[vVERSION](...).dek.
# package-pd: the Pd package alone, without the Max-only steps (no Wine).
package: build-windows build-macos build-arm64
	scripts/package.sh all

package-pd:
	@scripts/install-deps.sh pd
	cmake --preset default
	cmake --build --preset default --target rig_layout_pd pathpointQX_pd rig_check_pd rig_pan_pd
	cmake --preset windows
	cmake --build --preset windows --target rig_layout_pd pathpointQX_pd rig_check_pd rig_pan_pd
	cmake --preset macos
	cmake --build --preset macos --target rig_layout_pd pathpointQX_pd rig_check_pd rig_pan_pd
	cmake --preset arm64
	cmake --build --preset arm64 --target rig_layout_pd pathpointQX_pd rig_check_pd rig_pan_pd
	scripts/package.sh pd

# The packages as a user installs them: the Pd package unpacked from its
# .dek into a fresh home's Pd folder, both objects created in the real Pd.
test-package: package
	python3 tests/pd/check_pd_package.py --dist dist --pd-arm64 /opt/puredata-arm64/usr/bin/puredata \
	  --emulator qemu-aarch64

bench: build
	build/bench/bang_bench --benchmark_repetitions=9 --benchmark_min_time=0.1 \
		--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	build/bench/check_bench --benchmark_repetitions=9 --benchmark_min_time=0.1 \
		--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
	build/bench/pan_bench --benchmark_repetitions=9 --benchmark_min_time=0.1 \
		--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

clean:
	rm -rf build build-asan build-tsan build-win build-mac build-arm64 build-fuzz dist

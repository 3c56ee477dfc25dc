# The two commands: `make run` and `make test`. Both install what is missing,
# configure and build first, and start a virtual display when there is none.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
# Each end-to-end script brings a screen and folder of its own, and what
# measures time is kept apart and ahead of the rest in processor priority
# (tests/CMakeLists.txt), so three run side by side. The sanitizer run holds no
# end-to-end script: its tests run side by side too.
TEST_JOBS ?= 3
SANITIZER_TEST_JOBS ?= 3

.PHONY: all setup configure build run test demo bench format clean

all: build

setup:
	tools/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: setup $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

# On a build whose search host is a placeholder (the default), against the
# sample search service, as `make demo`; else the plain program.
run: build
	tools/with-display tools/run $(BUILD_DIR)

# Then the unit and display tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own. That build goes on
# beside the first run, at the lowest processor priority, in the time the
# scripts' waits leave over; its output is shown if it fails.
SANITIZE_DIR = $(BUILD_DIR)-sanitize
test: build
	@sanitize_log=$(BUILD_DIR)/sanitize-build.log; \
	{ { test -f $(SANITIZE_DIR)/build.ninja || nice -n 19 cmake -S . -B $(SANITIZE_DIR) -G Ninja \
	    -DCMAKE_BUILD_TYPE=Debug -DTAVIK_SANITIZE=ON -DTAVIK_IN_PROCESS_TESTS_ONLY=ON $(CMAKE_FLAGS); } && \
	  nice -n 19 cmake --build $(SANITIZE_DIR) --target unit_tests display_tests; } >"$$sanitize_log" 2>&1 & \
	sanitize_build=$$!; \
	status=0; \
	tools/with-display ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(TEST_JOBS) || status=$$?; \
	if ! wait $$sanitize_build; then cat "$$sanitize_log"; echo "the sanitizer build failed" >&2; exit 1; fi; \
	tools/with-display ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(SANITIZER_TEST_JOBS) || status=$$?; \
	exit $$status

# The program against the sample search service, on this machine only.
demo: build
	tools/with-display tools/demo $(BUILD_DIR)

# Start-up, search, memory and video playback against two browsers; writes
# bench/results.md. BENCH_ARGS picks a part, e.g. the long film's soak:
# make bench BENCH_ARGS="--sections soak".
BENCH_ARGS ?=
bench: build
	BUILD_DIR=$(BUILD_DIR) bench/run $(BENCH_ARGS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR)

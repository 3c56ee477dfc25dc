# The two commands: `make run` and `make test`. Both install what is missing,
# configure and build first, and start a virtual display when there is none.
# Each step is a call of a preset of CMakePresets.json, which `cmake --preset`,
# `cmake --build --preset`, `ctest --preset` and `cmake --workflow --preset`
# use alike; what is here is only what presets cannot say (the set-up, the
# virtual display, the sanitizer build beside the tests).
CMAKE_FLAGS ?=
# The presets `make build` and `make test` use; .ci/run picks the CI ones,
# which fail on a warning.
PRESET ?= default
SANITIZE_PRESET ?= sanitize
# Each end-to-end script brings a screen and folder of its own, and what
# measures time is kept apart and ahead of the rest in processor priority
# (tests/CMakeLists.txt), so three run side by side. More do not make the run
# shorter on two processors: measured (vmstat), three keep them 95% busy, two
# fifths of it in the kernel starting processes, and four side by side only
# starved pages past their bounds. The sanitizer
# run holds no end-to-end script: its tests run side by side too.
TEST_JOBS ?= 3
SANITIZER_TEST_JOBS ?= 3

# A preset's build folder, as CMakePresets.json names it: build/ for the
# default one, build-<preset>/ for the others.
folder = $(if $(filter default,$(1)),build,build-$(1))
# Configures with a preset where its folder is not configured yet (later
# changes to the CMake files reconfigure in the build itself).
configure_preset = test -f $(call folder,$(1))/build.ninja || $(2) cmake --preset $(1) $(CMAKE_FLAGS)

.PHONY: all setup setup-run configure build run test demo bench format clean

all: build

setup:
	tools/install-deps

# What running the program needs (packaging/debian-packages.txt), not the tests' tools.
setup-run:
	tools/install-deps --sections build,run,run-optional,display

configure: setup
	$(call configure_preset,$(PRESET))

build: configure
	cmake --build --preset $(PRESET)

# What it runs alone: the program, its engine module, the sample search
# service with its clips and players (the build preset "run"). On a build whose
# search host is a placeholder (the default), against the sample search
# service, as `make demo`; else the plain program.
run: setup-run
	$(call configure_preset,default)
	cmake --build --preset run
	tools/with-display tools/run build

# Every test through tools/run-tests (which runs a few that failed beside
# others once more alone, and names them). Then the unit and display tests
# again, built with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own. That build goes on beside the first run, at the lowest
# processor priority, in the time the scripts' waits leave over; its output
# is shown if it fails.
test: build
	@sanitize_log=$$(mktemp); \
	{ { $(call configure_preset,$(SANITIZE_PRESET),nice -n 19); } && \
	  nice -n 19 cmake --build --preset $(SANITIZE_PRESET); } >"$$sanitize_log" 2>&1 & \
	sanitize_build=$$!; \
	status=0; \
	tools/with-display tools/run-tests $(PRESET) $(TEST_JOBS) || status=$$?; \
	if ! wait $$sanitize_build; then cat "$$sanitize_log"; rm -f "$$sanitize_log"; echo "the sanitizer build failed" >&2; exit 1; fi; \
	rm -f "$$sanitize_log"; \
	tools/with-display tools/run-tests $(SANITIZE_PRESET) $(SANITIZER_TEST_JOBS) || status=$$?; \
	exit $$status

# The program against the sample search service, on this machine only.
demo: setup-run
	$(call configure_preset,default)
	cmake --build --preset run
	tools/with-display tools/demo build

# Start-up, search, memory and video playback against two browsers; writes
# bench/results.md. BENCH_ARGS picks a part, e.g. the long film's soak:
# make bench BENCH_ARGS="--sections soak".
BENCH_ARGS ?=
bench: build
	BUILD_DIR=build bench/run $(BENCH_ARGS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-package build-ci build-ci-sanitize

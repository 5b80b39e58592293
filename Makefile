# The two commands for users: `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# Every Debian package the build and the tests need, in one place: `make
# packages` installs the missing ones (as root), .ci/run calls it.
PACKAGES := cmake g++ libgtest-dev dosbox tmux mtools dosfstools qemu-system-x86 clang \
            libclang-rt-14-dev clang-format strace

.PHONY: all build dos run dos-run test packages format-check bench clean fuzz fuzz-build fuzz-short test-sanitize

all: build

# Configures the build folder, then builds the targets named (all without).
build_targets = @cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null && \
  cmake --build $(BUILD) -j $(JOBS) $(if $(1),--target $(1))

build:
	$(call build_targets)

dos:
	$(call build_targets,CERTMENU_COM)
	@ls -l $(BUILD)/dos/CERTMENU.COM

# A fresh copy of the sample master directory, and the menu in this terminal.
# Builds only certmenu and what it needs (the stand-in COMMAND.COM it runs,
# and CERTMENU.COM, whose image size the host's arena takes), not the tests.
run:
	$(call build_targets,certmenu)
	@rm -rf $(BUILD)/run && cp -r examples/master $(BUILD)/run
	@cd $(BUILD)/run && ../certmenu

# CERTMENU.COM in a DOSBox window, on a fresh copy of the sample master
# directory as drive C: (the program itself on D:). Builds CERTMENU.COM only.
dos-run:
	$(call build_targets,CERTMENU_COM)
	@rm -rf $(BUILD)/dos-run && cp -r examples/master $(BUILD)/dos-run
	@dosbox -c "mount c $(BUILD)/dos-run" -c "mount d $(BUILD)/dos" -c "c:" -c "d:certmenu"

# Installs the missing packages when running as root; elsewhere it names
# them, and the tests that need them are skipped (but fail under CI=true).
packages:
	@missing=""; for package in $(PACKAGES); do \
	  dpkg -s $$package >/dev/null 2>&1 || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "Missing packages:$$missing; the tests that need them will be skipped"; \
	  fi; \
	fi

# Every source file as .clang-format wants it.
format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Every test of both builds, then the host tests again under the sanitizers,
# then a short run of each fuzz target from its saved corpus. After each
# ctest run, tests/list_skipped.sh names every skipped test and its reason.
test: packages build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  $(CURDIR)/tests/list_skipped.sh .; exit $$status
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory fuzz-short

# Figures, not tests: copy throughput, the size of CERTMENU.COM, the memory it
# keeps while a child runs (DOSBox, FreeDOS), a whole run of entry 2 on
# FreeDOS against COPY, and on the host against a shell script.
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(BUILD)/tests/bench/copy_bench
	@cat $(BUILD)/dos/CERTMENU.COM.size
	@$(BUILD)/tests/bench/dos_memory_bench
	@$(BUILD)/tests/bench/dos_run_bench
	@tests/bench/entry_run_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# --- Robustness: the fuzz targets and the sanitizer build ---
# Each in a build folder of its own; clang++ builds the fuzz targets.
FUZZ_BUILD     ?= $(BUILD)/fuzz
SANITIZE_BUILD ?= $(BUILD)/sanitize
# Long runs: each target until it has run FUZZ_RUNS inputs, or at most
# FUZZ_SECONDS; short runs (CI): FUZZ_SHORT_SECONDS each, from the corpus.
FUZZ_RUNS          ?= 10000000
FUZZ_SECONDS       ?= 3600
FUZZ_SHORT_SECONDS ?= 5

# Without clang++ the fuzz targets are skipped, except under CI=true.
fuzz-build:
	@if ! command -v clang++ >/dev/null; then \
	  echo "clang++ is missing (install clang): the fuzz targets cannot be built"; \
	  [ "$$CI" != true ] || exit 1; \
	else \
	  cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCERTMENU_DOS=OFF \
	    -DCERTMENU_FUZZ=ON $(CMAKE_ARGS) >/dev/null && \
	  cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets; \
	fi

fuzz: fuzz-build
	@if [ -d $(FUZZ_BUILD)/fuzz ]; then \
	  tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_RUNS) $(JOBS) keep; \
	fi

fuzz-short: fuzz-build
	@if [ -d $(FUZZ_BUILD)/fuzz ]; then \
	  tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SHORT_SECONDS) -1 $(JOBS) fresh; \
	fi

# Every host test again, built with AddressSanitizer and UBSan.
test-sanitize: packages
	@cmake -S . -B $(SANITIZE_BUILD) -DCERTMENU_SANITIZE=ON -DCERTMENU_DOS=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  $(CURDIR)/tests/list_skipped.sh .; exit $$status

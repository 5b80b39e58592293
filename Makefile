# The two commands for users: `make run` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
PREFIX     ?= /usr/local
# Every Debian package the build and the tests need, in one place: `make
# packages` installs the missing ones (as root), .ci/run calls it. Without
# one of BUILD_PACKAGES nothing builds; without one of the others the tests
# that need it are skipped (make dist needs zip, dpkg-dev and debhelper).
BUILD_PACKAGES := cmake g++ libgtest-dev
PACKAGES := $(BUILD_PACKAGES) dosbox tmux mtools dosfstools qemu-system-x86 clang \
            libclang-rt-14-dev clang-format zip unzip dpkg-dev debhelper lintian man-db strace

.PHONY: all build dos run dos-run test packages format-check bench clean fuzz fuzz-build fuzz-short \
        test-sanitize dist install uninstall

all: build

# Quiet builds: no make's "Entering directory" lines (here and in the makes
# that cmake starts, which take MAKEFLAGS from the environment), and no
# "Built target" line for each target that was up to date; what is compiled
# and every warning and error still show.
MAKEFLAGS += --no-print-directory
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

# Configures the build folder, then builds the targets named (all without).
build_targets = @cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null && \
  cmake --build $(BUILD) -j $(JOBS) $(if $(1),--target $(1)) | \
  { grep --line-buffered -v '^\[ *[0-9]*%\] Built target ' || true; }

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

# CERTMENU.COM on a fresh copy of the sample master directory, then that
# folder's files: with a display in a DOSBox window (the folder as drive
# C:, the program on D:); without one (no DISPLAY or WAYLAND_DISPLAY: a
# server, an SSH session) on FreeDOS under qemu in this terminal
# (tools/dos_run_terminal.sh). Builds CERTMENU.COM only.
dos-run:
	$(call build_targets,CERTMENU_COM)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  rm -rf $(BUILD)/dos-run && cp -r examples/master $(BUILD)/dos-run && \
	  dosbox -c "mount c $(BUILD)/dos-run" -c "mount d $(BUILD)/dos" -c "c:" -c "d:certmenu" \
	    >/dev/null && ls -l $(BUILD)/dos-run; \
	else \
	  tools/dos_run_terminal.sh $(BUILD); \
	fi

# Installs the missing packages when running as root; elsewhere it names
# them and the command that installs them: without a build package the
# build stops, without another one the tests that need it are skipped (but
# fail under CI=true).
packages:
	@missing=""; stopping=""; skipping=""; for package in $(PACKAGES); do \
	  dpkg -s $$package >/dev/null 2>&1 && continue; \
	  missing="$$missing $$package"; \
	  case " $(BUILD_PACKAGES) " in \
	    *" $$package "*) stopping="$$stopping $$package";; \
	    *) skipping="$$skipping $$package";; \
	  esac; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "Missing packages:$$missing. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; \
	    [ -z "$$stopping" ] || echo "Without$$stopping nothing can be built: the build stops."; \
	    [ -z "$$skipping" ] || echo "Without$$skipping the tests that need them are skipped (make test names them)."; \
	  fi; \
	fi

# The release's packages in $(BUILD)/dist/ (packaging/dist.sh): the Debian
# package, the DOS zip CERTMENU.ZIP and the source archive.
dist:
	$(call build_targets,certmenu CERTMENU_COM)
	@packaging/dist.sh $(BUILD)

# The stripped program, its manual page, the README and the samples under
# $(PREFIX) (cmake --install; DESTDIR is honoured). `make uninstall` removes
# what the last install put in place.
install:
	$(call build_targets,certmenu)
	@cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@if [ -f $(BUILD)/install_manifest.txt ]; then \
	  xargs -d '\n' rm -fv < $(BUILD)/install_manifest.txt; \
	  sed -n 's|\(.*/doc/certmenu\)/.*|\1|p' $(BUILD)/install_manifest.txt | sort -u | \
	    xargs -r -d '\n' -I{} find {} -depth -type d -empty -delete; \
	else \
	  echo "Nothing installed from $(BUILD) (no install_manifest.txt)"; \
	fi

# Every source file as .clang-format wants it.
format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Every test of both builds, then the host tests again under the sanitizers,
# then a short run of each fuzz target from its saved corpus: each part's
# output goes to a log in $(TEST_LOGS), and the run ends with one summary
# block (tests/test_summary.sh): each ctest run's totals and failures, the
# skipped tests with their reasons, the fuzz runs. Every part runs even when
# one before it failed; the status is a failure when any part failed.
TEST_LOGS ?= $(BUILD)/test-logs
test: packages build
	@mkdir -p $(TEST_LOGS); status=0; \
	echo "Testing: the main build's ctest run ($(TEST_LOGS)/main.log)"; \
	(cd $(BUILD) && ctest --output-on-failure -j $(JOBS)) >$(TEST_LOGS)/main.log 2>&1 || status=1; \
	echo "Testing: the sanitizer build and its ctest run ($(TEST_LOGS)/sanitize.log)"; \
	$(MAKE) test-sanitize >$(TEST_LOGS)/sanitize.log 2>&1 || status=1; \
	echo "Testing: the fuzz runs ($(TEST_LOGS)/fuzz.log)"; \
	$(MAKE) fuzz-short >$(TEST_LOGS)/fuzz.log 2>&1 || status=1; \
	tests/test_summary.sh $(BUILD) $(SANITIZE_BUILD) $(TEST_LOGS); exit $$status

# Figures, not tests: copy throughput, the size of CERTMENU.COM and of the
# installed certmenu, the memory CERTMENU.COM keeps while a child runs
# (DOSBox, FreeDOS), a whole run of entry 2 on FreeDOS against COPY, and on
# the host against a shell script.
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(BUILD)/tests/bench/copy_bench
	@cat $(BUILD)/dos/CERTMENU.COM.size
	@strip -o $(BUILD)/certmenu.stripped $(BUILD)/certmenu && \
	  echo "certmenu as installed (stripped, static): $$(stat -c %s $(BUILD)/certmenu.stripped) bytes" && \
	  rm -f $(BUILD)/certmenu.stripped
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
